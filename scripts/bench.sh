#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs them once, and prints one table:
# every Kwendel figure beside its peers', with the peer's time over ours.
# KW_BENCH_FILTER=Crc picks benchmarks; extra arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kw_install_deps bench
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKWENDEL_BENCH=ON -DKWENDEL_TESTS=OFF >/dev/null
cmake --build build-bench -j"$jobs" --target kwendel_bench >/dev/null
# The library against its peers (KW_BENCH_FILTER=Cli or Python skips it).
if [ "${KW_BENCH_FILTER:-}" != Cli ] && [ "${KW_BENCH_FILTER:-}" != Python ]; then
  # Three runs: the CSV form wants the same counters in every row, and only the
  # delay and memory benchmarks report counters.
  bench=build-bench/bench/kwendel_bench
  csv=build-bench/results.csv csv_delay=build-bench/results-delay.csv csv_memory=build-bench/results-memory.csv
  csv_side=build-bench/results-side.csv csv_write_side=build-bench/results-write-side.csv
  "$bench" --benchmark_format=csv --benchmark_filter="${KW_BENCH_FILTER:--Delay|Memory|SideBySide}" "$@" 2>/dev/null >"$csv"
  if [ -z "${KW_BENCH_FILTER:-}" ]; then
    "$bench" --benchmark_format=csv --benchmark_filter=Delay "$@" 2>/dev/null >"$csv_delay"
    "$bench" --benchmark_format=csv --benchmark_filter=Memory "$@" 2>/dev/null >"$csv_memory"
    "$bench" --benchmark_format=csv --benchmark_filter=SideBySide_CachedRead "$@" 2>/dev/null >"$csv_side"
    "$bench" --benchmark_format=csv --benchmark_filter=WriteSideBySide "$@" 2>/dev/null >"$csv_write_side"
  else
    : >"$csv_delay"
    : >"$csv_memory"
    : >"$csv_side"
    : >"$csv_write_side"
  fi
  # The profile files live beside the benchmark program: their file system
  # decides the settle time (whole seconds, or finer).
  bench_dir=$(dirname "$bench")
  fs=$(findmnt -n -o FSTYPE --target "$bench_dir" 2>/dev/null || stat -f -c %T "$bench_dir")
  probe=$(mktemp "$bench_dir/.stamp-probe.XXXXXX")
  case "$(stat -c %z "$probe")" in
    *.000000000*) stamps="whole-second stamps: settle time 2.1 s" ;;
    *) stamps="stamps finer than a second: short settle time" ;;
  esac
  rm -f "$probe"
awk -F, -v fs="$fs" -v stamps="$stamps" -v dir="$bench_dir" '
  function ns(t, unit) { return unit == "ms" ? t * 1e6 : unit == "us" ? t * 1e3 : unit == "s" ? t * 1e9 : t }
  FNR == 1 { delete col; for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
  {
    name = $1; gsub(/"/, "", name)
    if ("of_size" in col && $col["of_size"] != "") { mem_mib = $col["MiB"]; mem_ratio = $col["of_size"]; next }
    if ("peer_per_ours" in col && $col["peer_per_ours"] != "") {
      split(name, parts, "/"); turns[parts[2]] = $col["peer_per_ours"]
      turns_ours[parts[2]] = $col["ours_us"]; turns_peer[parts[2]] = $col["peer_us"]
      next
    }
    if ("stat_ns" in col && $col["stat_ns"] != "") {
      split(name, parts, "/"); side[++sides] = parts[2]
      side_read[parts[2]] = $col["read_ns"]; side_stat[parts[2]] = $col["stat_ns"]; side_ratio[parts[2]] = $col["ratio"]
      next
    }
    split(name, parts, "/"); head = parts[1]; arg = (2 in parts) ? parts[2] : ""
    sub(/\/iterations:.*/, "", arg)
    group = head; who = head; sub(/_.*/, "", group); sub(/^[^_]*_/, "", who)
    key = group (arg == "" ? "" : "/" arg)
    if (!(key in seen)) { order[++n] = key; seen[key] = 1 }
    t[key, who] = ns($col["real_time"], $col["time_unit"])
    if ("median_us" in col && $col["median_us"] != "") {
      med[key, who] = $col["median_us"]; p99[key, who] = $col["p99_us"]; cpu[key, who] = $col["cpu_ms"]
    }
    whos[key] = whos[key] " " who
  }
  END {
    # Ours too, not peers: the engine without the export, the floor of one stat,
    # reads just after a change.
    ours["Engine"] = ours["Stat"] = ours["InsideShortSettle"] = 1
    printf "%-24s %-12s %14s %12s\n", "benchmark", "who", "time", "peer/ours"
    for (k = 1; k <= n; k++) {
      key = order[k]; m = split(whos[key], list, " ")
      for (j = 1; j <= m; j++) {
        who = list[j]
        if ((key, who) in med) {
          printf "%-24s %-12s %9.3f us med %9.3f us p99 %8.3f ms cpu\n", key, who, med[key, who], p99[key, who], cpu[key, who]
          continue
        }
        # "Engine" is ours too: the INI engine called without the export around it.
        ratio = ""
        if ((key, "Kwendel") in t && who != "Kwendel" && !(who in ours)) {
          r = t[key, who] / t[key, "Kwendel"]
          ratio = sprintf(r < 0.1 ? "%.3fx" : "%.1fx", r)
        }
        v = t[key, who]; u = "ns"
        if (v >= 1e6) { v /= 1e6; u = "ms" } else if (v >= 1e3) { v /= 1e3; u = "us" }
        printf "%-24s %-12s %11.2f %s %12s\n", key, who, v, u, ratio
      }
    }
    if (("Parse", "WithEquals") in t && ("Parse", "WithoutEquals") in t)
      printf "\nparse of 2.7 MB: lines without \"=\" take %.2fx the time of lines with \"=\" (linear: within 2x)\n",
             t["Parse", "WithoutEquals"] / t["Parse", "WithEquals"]
    if (mem_mib != "")
      printf "memory of four cached 9.2 MB files: %.1f MiB, %.2fx their size\n", mem_mib, mem_ratio
    split("10 1000 10000 100000", sizes, " ")
    header = 0
    for (i = 1; i <= 4; i++) {
      k = sizes[i]
      if (!(("Window/" k, "Kwendel") in t) || !(("CachedRead/" k, "Kwendel") in t)) continue
      if (!header++)
        printf "\nread in the window after a change, on %s (%s, %s):\n", dir, fs, stamps
      printf "  %6s keys: past the short settle time %9.2f us, %.2fx a settled cached read (%.2f us; target 1.5x)", \
             k, t["Window/" k, "Kwendel"] / 1e3, t["Window/" k, "Kwendel"] / t["CachedRead/" k, "Kwendel"], t["CachedRead/" k, "Kwendel"] / 1e3
      if (("Window/" k, "InsideShortSettle") in t) printf "; inside it %.2f us", t["Window/" k, "InsideShortSettle"] / 1e3
      printf "\n"
    }
    if (sides) printf "\ncached read through KW_ReadIniString_Ex against one stat of the same path, side by side (target 1.1x):\n"
    for (i = 1; i <= sides; i++)
      printf "  %6s keys: read %7.0f ns, stat %7.0f ns: %.3fx\n", side[i], side_read[side[i]], side_stat[side[i]], side_ratio[side[i]]
    header = 0
    for (i = 1; i <= 4; i++) {
      k = "Write/" sizes[i]
      if (!((k, "Kwendel") in t) || !((k, "SimpleIniFsyncRenameFolderSync") in t)) continue
      if (!header++) printf "\nwrite of one key against SimpleIni with temporary file, fsync and rename (target 1.0x with the folder fsync):\n"
      printf "  %6s keys: peer/ours %.2fx with the folder fsync, %.2fx without", sizes[i], \
             t[k, "SimpleIniFsyncRenameFolderSync"] / t[k, "Kwendel"], t[k, "SimpleIniFsyncRename"] / t[k, "Kwendel"]
      if (sizes[i] in turns)
        printf "; in turns with the folder fsync %.2fx (ours %.0f us, peer %.0f us)", turns[sizes[i]], turns_ours[sizes[i]], turns_peer[sizes[i]]
      printf "\n"
    }
  }' "$csv" "$csv_delay" "$csv_memory" "$csv_side" "$csv_write_side"
fi

# The Python package against configparser, crcmod and bytes.hex(), with Debian's
# Python over the release library. KW_BENCH_FILTER=Python runs only this part.
if [ -z "${KW_BENCH_FILTER:-}" ] || [ "${KW_BENCH_FILTER}" = Python ]; then
  cmake --build build-bench -j"$jobs" --target kwendel >/dev/null
  echo
  KWENDEL_LIBRARY="$(pwd)/build-bench/libkwendel.so.2" PYTHONPATH="$(pwd)/python" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 bench/python_bench.py
fi

# The kwendel program against the command-line tools people reach for: the
# batch form against date(1), the streamed hex decode against xxd -r -p, the
# hex dump against xxd.
# KW_BENCH_FILTER=Cli runs only this part.
if [ -z "${KW_BENCH_FILTER:-}" ] || [[ Cli =~ ${KW_BENCH_FILTER} ]]; then
  cmake --build build-bench -j"$jobs" --target kwendel_cli >/dev/null
  kw=$(pwd)/build-bench/kwendel
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  export TZ=UTC0
  best_ms() {  # the best wall time in ms of 5 runs of the command (stdin from $input)
    local best="" start end i us
    for i in 1 2 3 4 5; do
      start=${EPOCHREALTIME/[.,]/}  # microseconds, without starting a process
      "$@" <"$input" >/dev/null
      end=${EPOCHREALTIME/[.,]/}
      us=$((end - start))
      if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.2f", us / 1000 }'
  }
  max_rss() {  # KiB, or "-" without GNU time
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -f %M -o "$tmp/rss" "$@" <"$input" >/dev/null && tail -1 "$tmp/rss"
    else
      echo -
    fi
  }
  per_line_date() { while IFS= read -r d; do date -d "$d" +%s; done; }
  row() {  # benchmark, who, time in ms, max RSS, our time in ms
    local ratio=""
    [ "$2" != Kwendel ] && ratio=$(awk -v p="$3" -v o="$5" 'BEGIN { printf "%.1fx", p / o }')
    printf "%-24s %-16s %9s ms %9s KiB %10s\n" "$1" "$2" "$3" "$4" "$ratio"
  }
  echo
  printf "%-24s %-16s %12s %13s %10s\n" "command line" "who" "time" "max RSS" "peer/ours"

  for i in $(seq 0 999); do
    date -d "@$((1577836800 + i * 604793))" '+%Y-%m-%d %H:%M:%S'
  done >"$tmp/dates.txt"
  input=$tmp/dates.txt
  ours=$(best_ms "$kw" time to-utc -)
  row "batch/1000 dates" Kwendel "$ours" "$(max_rss "$kw" time to-utc -)" "$ours"
  row "batch/1000 dates" "date -f" "$(best_ms date -f - +%s)" "$(max_rss date -f - +%s)" "$ours"
  row "batch/1000 dates" "date -d a line" "$(best_ms per_line_date)" "-" "$ours"

  if command -v xxd >/dev/null; then
    head -c 100M /dev/urandom | "$kw" hex encode - >"$tmp/200MB.hex"
    input=$tmp/200MB.hex
    ours=$(best_ms "$kw" hex decode -)
    row "decode/200 MB hex" Kwendel "$ours" "$(max_rss "$kw" hex decode -)" "$ours"
    row "decode/200 MB hex" "xxd -r -p" "$(best_ms xxd -r -p)" "$(max_rss xxd -r -p)" "$ours"
  else
    echo "decode/200 MB hex: xxd is not installed (Debian package xxd)"
  fi

  # A hex dump of 100 MB, 16 bytes a line, against xxd's (target: 3x faster).
  if command -v xxd >/dev/null; then
    head -c 100M /dev/urandom >"$tmp/100MB.bin"
    input=$tmp/100MB.bin
    ours=$(best_ms "$kw" dump -)
    row "dump/100 MB" Kwendel "$ours" "$(max_rss "$kw" dump -)" "$ours"
    row "dump/100 MB" "xxd" "$(best_ms xxd)" "$(max_rss xxd)" "$ours"
  else
    echo "dump/100 MB: xxd is not installed (Debian package xxd)"
  fi
fi
