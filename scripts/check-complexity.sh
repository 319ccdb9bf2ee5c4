#!/usr/bin/env bash
# The size of what a reader must hold at once: no function in src/ or tools/
# above clang-tidy's readability-function-cognitive-complexity threshold (its
# default, 25), and no source file (.c, .cpp, .h) there over 350 lines.
#
#   scripts/check-complexity.sh NATIVE_BUILD_DIR
#
# NATIVE_BUILD_DIR is a native build configured with
# -DCMAKE_EXPORT_COMPILE_COMMANDS=ON (test.sh's build-test/native). The
# Windows-only sources (src/platform/win32/, dll_entry.cpp, host_win32.cpp) are
# not in it: they go through a MinGW compile database configured here (never
# built) in NATIVE_BUILD_DIR-mingw, parsed by clang as x86_64-w64-mingw32. A
# source in neither database fails the check rather than going unchecked.
set -uo pipefail
native=$(realpath -m "${1:?usage: check-complexity.sh NATIVE_BUILD_DIR}")
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${KW_JOBS:-$(nproc 2>/dev/null || echo 2)}
limit=350
status=0

echo "--- files over $limit lines"
long=$(git ls-files -z 'src/*.c' 'src/*.cpp' 'src/*.h' 'tools/*.c' 'tools/*.cpp' 'tools/*.h' |
  xargs -0 wc -l | awk -v limit=$limit '$2 != "total" && $1 > limit {print "  " $2 ": " $1 " lines"}')
if [ -n "$long" ]; then
  echo "$long"
  status=1
fi

tidy=(clang-tidy-14 --quiet --checks='-*,readability-function-cognitive-complexity'
      --warnings-as-errors='*' --header-filter="^$root/(src|tools)/")
in_db() { grep -qF "\"$root/$2\"" "$1/compile_commands.json"; }

if [ ! -f "$native/compile_commands.json" ]; then
  echo "no $native/compile_commands.json: configure it with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
  exit 1
fi
native_src=() windows_src=()
while IFS= read -r f; do
  if in_db "$native" "$f"; then native_src+=("$f"); else windows_src+=("$f"); fi
done < <(git ls-files 'src/*.cpp' 'tools/*.cpp')

# The MinGW database: clang takes the MinGW C++ headers, not GCC's own
# intrinsics, and not the one GCC flag it does not know.
mingw_args=()
if [ ${#windows_src[@]} -gt 0 ]; then
  mingw=$native-mingw
  mkdir -p "$mingw"
  if command -v x86_64-w64-mingw32-g++ >/dev/null &&
     cmake -S "$root" -B "$mingw" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
       -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DKWENDEL_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
       >"$mingw/configure.log" 2>&1; then
    sed -i 's/ -fno-keep-inline-dllexport//g' "$mingw/compile_commands.json"
    mingw_args=(-p "$mingw" --extra-arg=--target=x86_64-w64-mingw32)
    while IFS= read -r d; do
      d=$(realpath -m "$d")
      case $d in */lib/gcc/*/include | */lib/gcc/*/include-fixed) ;;
        *) mingw_args+=("--extra-arg=-isystem$d") ;; esac
    done < <(x86_64-w64-mingw32-g++ -xc++ -E -v /dev/null 2>&1 |
             sed -n '/search starts here/,/End of search/p' | sed -n 's/^ //p')
    for f in "${windows_src[@]}"; do
      in_db "$mingw" "$f" || { echo "  $f: in no compile database, not checked"; status=1; }
    done
  else
    echo "  no MinGW compile database (x86_64-w64-mingw32-g++ missing or configure failed):"
    printf '    %s not checked\n' "${windows_src[@]}"
    status=1
    windows_src=()
  fi
fi

echo "--- functions above cognitive complexity 25 (clang-tidy-14)"
findings=$(
  {
    printf '%s\0' "${native_src[@]}" | xargs -0 -P "$jobs" -n 4 "${tidy[@]}" -p "$native" 2>&1
    if [ ${#windows_src[@]} -gt 0 ]; then
      printf '%s\0' "${windows_src[@]}" | xargs -0 -P "$jobs" -n 4 "${tidy[@]}" "${mingw_args[@]}" 2>&1
    fi
  } | grep -E ': (error|warning): ' | sed "s|^$root/||" | sort -u)
if [ -n "$findings" ]; then
  while IFS= read -r line; do echo "  $line"; done <<<"$findings"
  status=1
fi
checked=$((${#native_src[@]} + ${#windows_src[@]}))
if [ $status = 0 ]; then
  echo "PASS: $checked sources, no function above 25, no file over $limit lines"
else
  echo "FAIL ($checked sources checked)"
fi
exit $status
