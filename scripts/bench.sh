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
# Three runs: the CSV form wants the same counters in every row, and only the
# delay and memory benchmarks report counters.
bench=build-bench/bench/kwendel_bench
csv=build-bench/results.csv csv_delay=build-bench/results-delay.csv csv_memory=build-bench/results-memory.csv
"$bench" --benchmark_format=csv --benchmark_filter="${KW_BENCH_FILTER:--Delay|Memory}" "$@" 2>/dev/null >"$csv"
if [ -z "${KW_BENCH_FILTER:-}" ]; then
  "$bench" --benchmark_format=csv --benchmark_filter=Delay "$@" 2>/dev/null >"$csv_delay"
  "$bench" --benchmark_format=csv --benchmark_filter=Memory "$@" 2>/dev/null >"$csv_memory"
else
  : >"$csv_delay"
  : >"$csv_memory"
fi
awk -F, '
  function ns(t, unit) { return unit == "ms" ? t * 1e6 : unit == "us" ? t * 1e3 : unit == "s" ? t * 1e9 : t }
  FNR == 1 { delete col; for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
  {
    name = $1; gsub(/"/, "", name)
    if ("of_size" in col && $col["of_size"] != "") { mem_mib = $col["MiB"]; mem_ratio = $col["of_size"]; next }
    split(name, parts, "/"); head = parts[1]; arg = (2 in parts) ? parts[2] : ""
    sub(/\/iterations:.*/, "", arg)
    group = head; who = head; sub(/_.*/, "", group); sub(/^[^_]*_/, "", who)
    key = group (arg == "" ? "" : "/" arg)
    if (!(key in seen)) { order[++n] = key; seen[key] = 1 }
    t[key, who] = ns($col["real_time"], $col["time_unit"])
    if ("median_us" in col && $col["median_us"] != "") { med[key, who] = $col["median_us"]; p99[key, who] = $col["p99_us"] }
    whos[key] = whos[key] " " who
  }
  END {
    printf "%-24s %-12s %14s %12s\n", "benchmark", "who", "time", "peer/ours"
    for (k = 1; k <= n; k++) {
      key = order[k]; m = split(whos[key], list, " ")
      for (j = 1; j <= m; j++) {
        who = list[j]
        if ((key, who) in med) {
          printf "%-24s %-12s %9.3f us med %9.3f us p99\n", key, who, med[key, who], p99[key, who]
          continue
        }
        # "Engine" is ours too: the INI engine called without the export around it.
        ratio = ""
        if ((key, "Kwendel") in t && who != "Kwendel" && who != "Engine") {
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
  }' "$csv" "$csv_delay" "$csv_memory"
