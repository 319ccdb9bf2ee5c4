#!/usr/bin/env bash
# Builds every libFuzzer target through CMake (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds on
# a copy of its seeds in fuzz/corpus/<target>/.
# Usage: scripts/fuzz.sh [SECONDS]   (default 20; CMAKE_BUILD_PARALLEL_LEVEL sets the build jobs,
# KW_WERROR=ON makes warnings errors)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cc=$(command -v clang || command -v clang-14 || true)
cxx=$(command -v clang++ || command -v clang++-14 || true)
[ -n "$cc" ] && [ -n "$cxx" ] ||
  { echo "fuzz: clang is missing (apt-get install clang-14 libfuzzer-14-dev libclang-rt-14-dev)"; exit 1; }
out=build-fuzz
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$out"
if ! cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" \
       -DCMAKE_CXX_COMPILER="$cxx" -DKWENDEL_FUZZ=ON -DKWENDEL_TESTS=OFF \
       -DKWENDEL_WERROR="${KW_WERROR:-OFF}" >"$out/configure.log" 2>&1 ||
   ! cmake --build "$out" --target fuzzers -j"$jobs" >"$out/build.log" 2>&1; then
  echo "fuzz: the targets do not build"
  tail -30 "$out/configure.log" "$out/build.log" 2>/dev/null
  exit 1
fi
mapfile -t targets <"$out/fuzz/targets.txt"
status=0
for target in "${targets[@]}"; do
  name=fuzz_$target
  corpus="$out/corpus/$target"
  rm -rf "$corpus" && mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  if "$out/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
       -artifact_prefix="$out/$name-" "$corpus" >"$out/$name.run.log" 2>&1; then
    echo "fuzz: $name $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.run.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $name FOUND A FAULT"; grep -E 'ERROR|SUMMARY|runtime error|deadly' "$out/$name.run.log" | head -5
    status=1
  fi
done
exit $status
