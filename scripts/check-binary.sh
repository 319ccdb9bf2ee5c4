#!/usr/bin/env bash
# Holds a built library to the export table: exactly the listed names, undecorated;
# only system DLLs imported (Windows, i686 or x86-64); on Linux every name in one
# version node KWENDEL_<major> and no library needed but libc, libm and the loader;
# no static initialiser of our own.
set -euo pipefail
lib=$1 table=$2 objdump=$3 nm=$4
want=$(grep -E '^[A-Za-z_]' "$table" | sort)
fail=0
kind=$(file -b "$lib")
if [[ $kind == PE32* ]]; then
  case "$kind" in
    "PE32 "*"Intel 80386"*|"PE32+ "*"x86-64"*) ;;
    *) echo "neither an i686 nor an x86-64 DLL: $kind"; fail=1 ;;
  esac
  got=$("$objdump" -p "$lib" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        awk 'NF >= 2 && $0 !~ /Table/ {print $NF}' | sort)
  imports=$("$objdump" -p "$lib" | awk '/DLL Name:/ {print toupper($3)}' | sort -u)
  for dll in $imports; do
    case "$dll" in
      KERNEL32.DLL|USER32.DLL|MSVCRT.DLL|API-MS-WIN-*|UCRTBASE.DLL) ;;
      *) echo "imports a non-system DLL: $dll"; fail=1 ;;
    esac
  done
  echo "imports: $(echo $imports)"
else
  symbols=$("$nm" -D --defined-only "$lib" | awk '$2 ~ /^[TDBRW]$/ {print $3}')
  got=$(sed 's/@.*//' <<<"$symbols" | sort)
  nodes=$(sed -n 's/^[^@]*@@\{0,1\}//p' <<<"$symbols" | sort -u)
  unversioned=$(grep -v '@' <<<"$symbols" || true)
  if [ -n "$unversioned" ] || [ "$(wc -l <<<"$nodes")" != 1 ] || [[ ! $nodes =~ ^KWENDEL_[0-9]+$ ]]; then
    echo "every export must be in one version node KWENDEL_<major>; nodes: $(echo $nodes)," \
         "unversioned: $(echo $unversioned)"
    fail=1
  else
    echo "version node: $nodes"
  fi
  needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  # A sanitized build keeps the shared C++ runtime its interceptors expect.
  if ! grep -qE '^lib(asan|tsan|ubsan)' <<<"$needed"; then
    for dep in $needed; do
      case "$dep" in
        libc.so.*|libm.so.*|ld-linux*.so.*) ;;
        *) echo "needs $dep: a C host would load it (only libc, libm and the loader)"; fail=1 ;;
      esac
    done
    echo "needs: $(echo $needed)"
  fi
fi
if [ "$got" != "$want" ]; then
  echo "export set differs from $table:"; diff <(echo "$want") <(echo "$got") || true; fail=1
fi
# The C++ runtime linked into the .so brings two of its own, which run as they
# would in libstdc++.so: the exception emergency pool and the error categories.
runtime_init='_GLOBAL__sub_I_(eh_alloc|system_error)\.cc$'
if "$nm" "$lib" 2>/dev/null | grep '_GLOBAL__sub_I' | grep -qvE "$runtime_init"; then
  echo "static initialiser found:"; "$nm" "$lib" | grep '_GLOBAL__sub_I' | grep -vE "$runtime_init"; fail=1
fi
# A thread library inside the DLL (winpthreads, pulled in by a guarded local
# static) brings TLS callbacks that run code of ours when a thread starts.
case "$lib" in
  *.dll)
    if "$nm" "$lib" 2>/dev/null | grep -qE ' _?pthread_create$'; then
      echo "the DLL carries a thread library (pthread_create found)"; fail=1
    fi ;;
esac
echo "exports: $(echo "$got" | wc -l) names"
exit $fail
