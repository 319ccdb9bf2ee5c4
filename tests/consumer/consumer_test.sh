#!/usr/bin/env bash
# Installs the built library into a scratch prefix and builds a host against
# it: through find_package and pkg-config natively, and for Windows from the
# CPack zip, loading Kwendel.dll under Wine.
# Usage: consumer_test.sh BUILD_DIR SOURCE_DIR native|windows
set -euo pipefail
build=$1 src=$2 kind=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$kind" = native ]; then
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  cmake -S "$src/tests/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$work/cmake" >/dev/null
  LD_LIBRARY_PATH="$work/prefix/lib" "$work/cmake/consumer"
  export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
  # shellcheck disable=SC2046
  cc "$src/tests/consumer/consumer.c" -o "$work/pc-consumer" $(pkg-config --cflags --libs kwendel) \
    -Wl,-rpath,"$work/prefix/lib"
  "$work/pc-consumer"
  "$work/prefix/bin/kwendel" crc16 - < <(printf 123456789) | grep -qx 0x906E
  echo "installed kwendel runs"
else
  (cd "$build" && cpack -G ZIP -B "$work/pkg" >/dev/null)
  zip=$(ls "$work"/pkg/Kwendel-*.zip)
  listing=$(cmake -E tar tf "$zip")
  for want in bin/Kwendel.dll bin/kwendel.exe lib/libKwendel.dll.a lib/Kwendel.lib lib/Kwendel.def \
              include/kwendel.h README.md; do
    grep -q "/$want\$" <<<"$listing" || { echo "zip lacks $want"; exit 1; }
  done
  (cd "$work" && cmake -E tar xf "$zip")
  root=$(ls -d "$work"/Kwendel-*/ | head -1)
  i686-w64-mingw32-gcc -O1 -static "$src/tests/consumer/consumer_win.c" -o "$root/bin/consumer.exe"
  i686-w64-mingw32-gcc -O1 -static "$src/tests/consumer/consumer.c" -I"$root/include" \
    -L"$root/lib" -lKwendel -o "$root/bin/linked.exe"
  cd "$root/bin"
  "$src/scripts/wine-run.sh" consumer.exe "$src/exports/kwendel.exports" | tr -d '\r'
  "$src/scripts/wine-run.sh" linked.exe | tr -d '\r'
fi
