#!/usr/bin/env bash
# Builds hosts against the packaged library, as its users would:
#   native   installs into a scratch prefix; find_package, pkg-config, the installed kwendel
#   deb      (a build configured with -DCMAKE_INSTALL_PREFIX=/usr) makes the Debian
#            packages, holds them to lintian and unpacks them into a scratch root;
#            find_package and pkg-config from there
#   windows  unpacks the CPack zips; a host loading Kwendel.dll at run time, a MinGW host
#            linked through libKwendel.dll.a and kwendel.pc, and a host without C runtime
#            linked by lld-link through Kwendel.lib, each run under Wine
# A build made with a Linux cross toolchain file (cmake/linux-*.cmake) gets hosts
# built by the same cross compiler, run through scripts/qemu-run.sh.
# Usage: consumer_test.sh BUILD_DIR SOURCE_DIR native|deb|windows
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd) kind=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
cc=cc gcc=gcc objdump=objdump run=() toolchain='' cross=''
if [ "$kind" != windows ]; then
  # The binutils of a cross build carry the target's name: aarch64-linux-gnu-objdump.
  tools=$(basename "$(cached CMAKE_OBJDUMP)")
  [ "$tools" = objdump ] || cross=${tools%-objdump}
fi
if [ -n "$cross" ]; then
  cc=$cross-gcc gcc=$cross-gcc objdump=$cross-objdump run=("$src/scripts/qemu-run.sh")
  toolchain=$(cached CMAKE_TOOLCHAIN_FILE)
  [[ $toolchain = /* ]] || toolchain=$src/$toolchain  # as given to cmake, from the source folder
  echo "hosts for $cross, built with $cc"
fi
# The objects a program loads, as ldd lists them (ldd runs no foreign program).
loaded_objects() {  # library folder, program
  case "$cross" in
    aarch64* | arm*)
      QEMU_SET_ENV="LD_TRACE_LOADED_OBJECTS=1,LD_LIBRARY_PATH=$1" "${run[@]}" "$2" ;;
    *) LD_TRACE_LOADED_OBJECTS=1 LD_LIBRARY_PATH="$1" "$2" ;;
  esac
}
# A host project built against the Kwendel CMake package in PREFIX.
cmake_host() {  # prefix, library folder
  # The toolchain file keeps find_package in the target's root: the package is named.
  local cross_args=()
  [ -z "$cross" ] || cross_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKwendel_DIR="$2/cmake/Kwendel")
  cmake -S "$src/tests/consumer" -B "$work/cmake" "${cross_args[@]}" -DCMAKE_PREFIX_PATH="$1" >/dev/null
  cmake --build "$work/cmake" >/dev/null
  LD_LIBRARY_PATH="$2" "${run[@]}" "$work/cmake/consumer"
}

# A C host built with gcc alone runs, and loads no C++ runtime with the library.
c_host_alone() {  # library folder, gcc arguments...
  local libdir=$1
  shift
  "$gcc" -std=c99 "$src/tests/consumer/consumer.c" -o "$work/c-host" "$@"
  LD_LIBRARY_PATH="$libdir" "${run[@]}" "$work/c-host"
  local loaded
  loaded=$(loaded_objects "$libdir" "$work/c-host")
  ! grep -qE 'libstdc\+\+|libgcc_s' <<<"$loaded" || fail "a C host loads the C++ runtime: $loaded"
  echo "a C host built with gcc loads only: $(awk '{print $1}' <<<"$loaded" | tr '\n' ' ')"
}

# Neither the build folder nor the source folder may appear in a shipped file, as
# written or as GNU dlltool spells it in member names (each other character as _).
no_build_paths() {  # folder
  local dir found
  for dir in "$build" "$src"; do
    found=$(grep -rlaF -e "$dir" -e "$(sed 's/[^A-Za-z0-9]/_/g' <<<"$dir")" "$1" || true)
    [ -z "$found" ] || fail "files carry the path $dir: $found"
  done
  echo "no file carries a path of this machine"
}

if [ "$kind" = native ]; then
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  cmake_host "$work/prefix" "$work/prefix/lib"
  export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
  [ -z "$cross" ] || export PKG_CONFIG_LIBDIR="$PKG_CONFIG_PATH"  # none of the build machine's
  # shellcheck disable=SC2046
  "$cc" "$src/tests/consumer/consumer.c" -o "$work/pc-consumer" $(pkg-config --cflags --libs kwendel) \
    -Wl,-rpath,"$work/prefix/lib"
  "${run[@]}" "$work/pc-consumer"
  # shellcheck disable=SC2046
  c_host_alone "$work/prefix/lib" $(pkg-config --cflags --libs kwendel)
  "${run[@]}" "$work/prefix/bin/kwendel" crc16 - < <(printf 123456789) | grep -qx 0x906E
  echo "installed kwendel runs"

elif [ "$kind" = deb ]; then
  (cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
  arch=$(dpkg-deb -f "$(ls "$work"/pkg/kwendel_*.deb)" Architecture)
  multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  echo "packages for $arch ($multiarch)"
  libdir=/usr/lib/$multiarch
  major=$(sed -n 's/^#define KWENDEL_VERSION_MAJOR \([0-9]*\)$/\1/p' "$src/src/shared/kwendel.h")
  # The library, its development files, the program and the Python module, each a package.
  holds() {  # package, paths it must hold...
    local deb listing want
    deb=$(ls "$work"/pkg/"$1"_*.deb) || fail "no $1 package"
    listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
    shift
    for want in "$@"; do
      grep -q "^\.$want\$" <<<"$listing" || fail "$(basename "$deb") lacks $want"
    done
  }
  holds "libkwendel$major" "$libdir/libkwendel.so.$major" "/usr/share/doc/libkwendel$major/copyright" \
    "/usr/share/doc/libkwendel$major/changelog.gz"
  holds libkwendel-dev "$libdir/libkwendel.so" /usr/include/kwendel.h "$libdir/pkgconfig/kwendel.pc" \
    "$libdir/cmake/Kwendel/KwendelConfig.cmake" /usr/share/doc/libkwendel-dev/copyright
  holds kwendel /usr/bin/kwendel /usr/share/man/man1/kwendel.1.gz \
    /usr/share/bash-completion/completions/kwendel /usr/share/doc/kwendel/copyright
  holds python3-kwendel /usr/lib/python3/dist-packages/kwendel/__init__.py \
    /usr/lib/python3/dist-packages/kwendel/py.typed /usr/share/doc/python3-kwendel/copyright
  ls "$work"/pkg/libkwendel"$major"-dbgsym_*.ddeb "$work"/pkg/kwendel-dbgsym_*.ddeb >/dev/null ||
    fail "no -dbgsym packages"
  dpkg-deb -c "$work"/pkg/libkwendel"$major"_*.deb | grep -q 'libkwendel\.so$' &&
    fail "the library package holds the link libkwendel.so, which belongs to libkwendel-dev"
  # Debian's checks: no error, no warning.
  command -v lintian >/dev/null || fail "lintian is not installed (Debian package lintian)"
  if ! lint=$(lintian --fail-on error,warning "$work"/pkg/*.deb "$work"/pkg/*.ddeb 2>&1); then
    echo "$lint"
    fail "lintian finds errors or warnings (above)"
  fi
  packages=("$work"/pkg/*.deb "$work"/pkg/*.ddeb)
  echo "lintian: no error or warning in ${#packages[@]} packages"
  depends() { dpkg-deb -f "$work"/pkg/"$1"_*.deb Depends; }
  depends "libkwendel$major" | grep -q libc6 || fail "libkwendel$major names no dependency on libc6"
  ! depends "libkwendel$major" | grep -qE 'libstdc|libgcc' || fail "libkwendel$major depends on the C++ runtime"
  depends libkwendel-dev | grep -q "libkwendel$major (= " || fail "libkwendel-dev does not depend on libkwendel$major"
  depends kwendel | grep -q "libkwendel$major (= " || fail "kwendel does not depend on libkwendel$major"
  depends python3-kwendel | grep -q "libkwendel$major (= " || fail "python3-kwendel does not depend on libkwendel$major"
  root="$work/root"
  for deb in "$work"/pkg/*.deb; do dpkg -x "$deb" "$root"; done
  so=$(ls "$root$libdir/libkwendel.so.$major".*)
  soname=$("$objdump" -p "$so" | awk '$1 == "SONAME" {print $2}')
  [ "$soname" = "libkwendel.so.$major" ] || fail "SONAME is '$soname'"
  # Every export in the version node, as the symbols file lists it.
  # Read once: grep -q ending a pipe early would fail it under pipefail.
  dynamic=$("$objdump" -T "$so")
  nodes=$(awk '$2 == "g" && $4 != "*UND*" && $NF != "KWENDEL_'"$major"'" {print $(NF-1)}' <<<"$dynamic" | sort -u)
  [ "$nodes" = "KWENDEL_$major" ] || fail "exports in the version nodes: $nodes"
  while read -r name; do
    grep -qE " KWENDEL_$major +$name\$" <<<"$dynamic" || fail "$name is not in KWENDEL_$major"
  done < <(grep -E '^[A-Za-z_]' "$src/exports/kwendel.exports")
  dpkg-deb --ctrl-tarfile "$work"/pkg/libkwendel"$major"_*.deb | tar -xO ./symbols | grep -q "^ KW_CRC16_Get8@KWENDEL_$major " ||
    fail "the symbols file does not list KW_CRC16_Get8@KWENDEL_$major"
  echo "every export in KWENDEL_$major"
  needed=$(readelf -d "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  for dep in $needed; do
    case "$dep" in libc.so.*|libm.so.*|ld-linux*) ;; *) fail "the library needs $dep" ;; esac
  done
  echo "the library needs: $needed"
  ! readelf -d "$root/usr/bin/kwendel" | grep -qE 'RUNPATH|RPATH' || fail "/usr/bin/kwendel has a RUNPATH"
  for bin in "$so" "$root/usr/bin/kwendel"; do
    ! readelf -S "$bin" | grep -q '\.debug_info' || fail "$bin is not stripped"
  done
  no_build_paths "$root"
  # pkg-config sees the files where the package puts them, /usr and the multiarch folder.
  export PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$root$libdir/pkgconfig"
  export PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1
  for pair in "prefix=/usr" "libdir=$libdir" "includedir=/usr/include"; do
    got=$(PKG_CONFIG_SYSROOT_DIR= pkg-config --variable="${pair%%=*}" kwendel)
    [ "$got" = "${pair#*=}" ] || fail "kwendel.pc: ${pair%%=*} is $got, not ${pair#*=}"
  done
  # shellcheck disable=SC2046
  "$cc" "$src/tests/consumer/consumer.c" -o "$work/pc-consumer" $(pkg-config --cflags --libs kwendel)
  LD_LIBRARY_PATH="$root$libdir" "${run[@]}" "$work/pc-consumer"
  # shellcheck disable=SC2046
  c_host_alone "$root$libdir" $(pkg-config --cflags --libs kwendel)
  cmake_host "$root/usr" "$root$libdir"
  LD_LIBRARY_PATH="$root$libdir" "${run[@]}" "$root/usr/bin/kwendel" crc16 - < <(printf 123456789) | grep -qx 0x906E
  echo "packaged kwendel runs"

else
  (cd "$build" && cpack -G ZIP -B "$work/pkg" >/dev/null)
  zip=$(ls "$work"/pkg/Kwendel-*.zip | grep -v -- '-dbg\.zip$')
  dbg_zip=${zip%.zip}-dbg.zip
  [ -f "$dbg_zip" ] || fail "no zip of debug files"
  listing=$(cmake -E tar tf "$zip")
  for want in bin/Kwendel.dll lib/libKwendel.dll.a lib/Kwendel.lib lib/Kwendel.def \
              lib/pkgconfig/kwendel.pc lib/cmake/Kwendel/KwendelConfig.cmake include/kwendel.h README.md; do
    grep -q "/$want\$" <<<"$listing" || fail "zip lacks $want"
  done
  cmake -E tar tf "$dbg_zip" | grep -q '/bin/Kwendel.dll.debug$' || fail "debug zip lacks Kwendel.dll.debug"
  (cd "$work" && cmake -E tar xf "$zip" && cmake -E tar xf "$dbg_zip")
  root=$(ls -d "$work"/Kwendel-*/ | head -1)
  root=${root%/}
  no_build_paths "$root"
  if file -b "$root/bin/Kwendel.dll" | grep -q '^PE32+ '; then arch=x86_64; else arch=i686; fi
  tools=$arch-w64-mingw32
  sections=$("$tools-objdump" -h "$root/bin/Kwendel.dll")
  ! grep -q '\.debug_info' <<<"$sections" || fail "the zip's Kwendel.dll is not stripped"
  grep -q '\.gnu_debuglink' <<<"$sections" || fail "the zip's Kwendel.dll does not name its .debug file"
  "$tools-objdump" -h "$root/bin/Kwendel.dll.debug" | grep -q '\.debug_info' || fail "no debug information"
  stdcall=$(grep -cF 'this Kwendel.dll: stdcall' "$root/include/kwendel.h" || true)
  if [ "$stdcall" = 0 ]; then
    # The header of a cdecl DLL refuses a host that asks for stdcall.
    ! echo '#include "kwendel.h"' | "$tools-gcc" -DKWENDEL_STDCALL -I"$root/include" -fsyntax-only -x c - \
      2>/dev/null || fail "the cdecl header takes KWENDEL_STDCALL"
  fi
  echo "zip for $arch, $([ "$stdcall" = 1 ] && echo stdcall || echo cdecl)"
  # MinGW: loaded at run time, and linked with the flags kwendel.pc gives.
  "$tools-gcc" -O1 -static "$src/tests/consumer/consumer_win.c" -I"$root/include" -o "$root/bin/consumer.exe"
  # shellcheck disable=SC2046
  "$tools-gcc" -O1 -static "$src/tests/consumer/consumer.c" -o "$root/bin/linked.exe" \
    $(PKG_CONFIG_PATH="$root/lib/pkgconfig" pkg-config --cflags --libs kwendel)
  # MSVC-style: lld-link, no C runtime, every export through Kwendel.lib.
  grep -E '^[A-Za-z_]' "$src/exports/kwendel.exports" | sed 's/.*/  (AnyFunction)&,/' >"$work/export_refs.h"
  clang-14 --target="$arch-w64-windows-gnu" -O1 -c "$src/tests/consumer/consumer_nocrt.c" \
    -I"$root/include" -I"$work" -o "$work/nocrt.obj"
  lld-link /nologo /nodefaultlib /entry:host_entry /subsystem:console /out:"$root/bin/nocrt.exe" \
    "$work/nocrt.obj" "$root/lib/Kwendel.lib"
  cd "$root/bin"
  "$src/scripts/wine-run.sh" consumer.exe "$src/exports/kwendel.exports" | tr -d '\r'
  "$src/scripts/wine-run.sh" linked.exe | tr -d '\r'
  status=0
  "$src/scripts/wine-run.sh" nocrt.exe || status=$?
  [ "$status" = 0 ] || fail "lld-link host: wrong results (bits $status)"
  echo "lld-link host: 79 names resolved, results right"
fi
