#!/usr/bin/env bash
# The main job: builds libkwendel.so and the kwendel program and runs
# `kwendel demo`; then builds the 32-bit and 64-bit Kwendel.dll and shows their
# exports and version.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kw_install_deps demo
jobs=${KW_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build-demo/native -DCMAKE_BUILD_TYPE=Release -DKWENDEL_TESTS=OFF >/dev/null
cmake --build build-demo/native -j"$jobs" >/dev/null
build-demo/native/kwendel demo
echo
echo "libkwendel.so: $(readlink -f build-demo/native/libkwendel.so)," \
  "$(nm -D --defined-only build-demo/native/libkwendel.so | awk '$2=="T"' | wc -l) functions"
if kw_have_windows_tools; then
  builds="win32:i686"
  kw_have_win64_tools && builds="$builds win64:x86_64"
  for pair in $builds; do
    name=${pair%%:*} arch=${pair#*:}
    cmake -S . -B build-demo/$name -DCMAKE_BUILD_TYPE=Release -DKWENDEL_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-$arch.cmake" >/dev/null
    cmake --build build-demo/$name -j"$jobs" >/dev/null
    dll=build-demo/$name/Kwendel.dll
    echo
    echo "$dll: $(file -b "$dll")"
    scripts/check-binary.sh "$dll" exports/kwendel.exports $arch-w64-mingw32-objdump $arch-w64-mingw32-nm
    echo "version resource:"
    for field in FileVersion ProductVersion ProductName InternalName; do
      printf '  %-15s %s\n' "$field" "$(strings -el "$dll" | grep -A1 -x "$field" | sed -n 2p)"
    done
  done
fi
