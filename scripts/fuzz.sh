#!/usr/bin/env bash
# Builds every libFuzzer target (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds on a copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cxx=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$cxx" ] || { echo "fuzz: clang++ is missing (apt-get install clang-14 libfuzzer-14-dev)"; exit 1; }
out=build-fuzz
mkdir -p "$out"
defs="-DKW_SCRAMBLE1_XOR=0xC5 -DKW_SCRAMBLE1_ADD=0x2E -DKW_SCRAMBLE2_XOR=0xA7 -DKW_SCRAMBLE2_ADD=0xB3
      -DKW_DIGIT_XOR=0x0B -DKW_DIGIT_STEP=0x11 -DKW_DIGIT_OFFSET=0x20"
flags="-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Isrc/shared -Isrc/platform -Isrc -Ifuzz $defs"
lib_sources=$(ls src/shared/*.cpp src/profile/*.cpp src/caltime/*.cpp src/convert/*.cpp src/dumpsys/*.cpp \
              src/platform/*.cpp src/platform/posix/*.cpp src/platform/posix/ini/*.cpp | grep -v dll_entry)
status=0
for target in fuzz/fuzz_*.cpp; do
  name=$(basename "$target" .cpp)
  # shellcheck disable=SC2086
  "$cxx" $flags "$target" $lib_sources -o "$out/$name" 2>"$out/$name.log" ||
    { echo "fuzz: $name does not build"; tail -20 "$out/$name.log"; status=1; continue; }
  corpus="$out/$name.corpus"
  rm -rf "$corpus" && mkdir -p "$corpus"
  cp fuzz/corpus/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  if "$out/$name" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
       -artifact_prefix="$out/$name-" "$corpus" >"$out/$name.run.log" 2>&1; then
    echo "fuzz: $name $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.run.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $name FOUND A FAULT"; grep -E 'ERROR|SUMMARY|runtime error|deadly' "$out/$name.run.log" | head -5
    status=1
  fi
done
exit $status
