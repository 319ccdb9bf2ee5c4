// Kwendel against its peers, each pair measured side by side in one run.
// Names are "<what>/<who>"; scripts/bench.sh turns them into a table of ratios.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <boost/algorithm/hex.hpp>
#include <boost/crc.hpp>

#include "convert/crc16.h"
#include "kwendel.h"

namespace {

// Times the library's checksum, hex, calendar and delay functions against Boost, the C library and
// plain loops, and hands the results to Google Benchmark as byte rates, times per call or
// counters. Data inputs come from fixed seeds and are built before the timed loops, so the rows of
// a group convert the same values. The delay rows take their own clock readings instead, since
// their result is how late a wait returns, not how fast it runs.
std::vector<std::uint8_t> random_bytes(std::size_t n) {
  std::mt19937 rng(1);
  std::vector<std::uint8_t> v(n);
  for (auto &b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

constexpr std::size_t kMiB = 1 << 20, kBlock = 32767;

// ---- CRC-16/X-25 --------------------------------------------------------------

// The library's own bit-by-bit reference: the CRC as its definition gives it.
std::uint16_t crc_bit_loop(const std::uint8_t *p, std::size_t n) {
  // update_bitwise runs from the start value 0xFFFF, and the complement here is the final XOR. The
  // ~ widens to int and sets the upper bits, so the cast cuts the result back to 16.
  return static_cast<std::uint16_t>(~kw::crc::update_bitwise(0xFFFF, p, n));
}

void Crc_Kwendel(benchmark::State &state) {
  const auto data = random_bytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(KW_CRC16_Get8(data.data(), static_cast<int32_t>(data.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
void Crc_BitLoop(benchmark::State &state) {
  const auto data = random_bytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crc_bit_loop(data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
void Crc_Boost(benchmark::State &state) {
  const auto data = random_bytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Boost takes the polynomial unreflected, then start value, final XOR and the two reflection
    // flags. A new object each round starts again from 0xFFFF; a reused one would carry on from
    // the last block.
    boost::crc_optimal<16, 0x1021, 0xFFFF, 0xFFFF, true, true> crc;
    crc.process_bytes(data.data(), data.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Crc_Kwendel)->Arg(kMiB)->Arg(kBlock);
BENCHMARK(Crc_BitLoop)->Arg(kMiB)->Arg(kBlock);
BENCHMARK(Crc_Boost)->Arg(kMiB)->Arg(kBlock);

// ---- hex text ------------------------------------------------------------------
// Hex2Char converts at most 32,767 bytes a call, so 1 MiB is 33 calls.

void HexEncode_Kwendel(benchmark::State &state) {
  const auto data = random_bytes(static_cast<std::size_t>(state.range(0)));
  std::vector<char> out(2 * data.size() + 1);
  for (auto _ : state) {
    for (std::size_t off = 0; off < data.size(); off += kBlock) {
      // At 1 MiB the first 32 calls take 1,048,544 bytes and the last gets the remaining 32. Each
      // byte makes two digits, so the second block's text starts at 65,534.
      const std::size_t n = std::min(kBlock, data.size() - off);
      Hex2Char(data.data() + off, out.data() + 2 * off, static_cast<int32_t>(n));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
void HexEncode_Sprintf(benchmark::State &state) {
  const auto data = random_bytes(static_cast<std::size_t>(state.range(0)));
  // sprintf ends each pair with a zero that the next pair overwrites. The extra element takes the
  // last one; without it the final call would write past the end.
  std::vector<char> out(2 * data.size() + 1);
  for (auto _ : state) {
    for (std::size_t i = 0; i < data.size(); ++i) std::sprintf(&out[2 * i], "%02X", data[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
void HexEncode_Boost(benchmark::State &state) {
  const auto data = random_bytes(static_cast<std::size_t>(state.range(0)));
  std::vector<char> out(2 * data.size() + 1);
  for (auto _ : state) {
    boost::algorithm::hex(data.begin(), data.end(), out.begin());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HexEncode_Kwendel)->Arg(kMiB)->Arg(kBlock);
BENCHMARK(HexEncode_Sprintf)->Arg(kMiB)->Arg(kBlock);
BENCHMARK(HexEncode_Boost)->Arg(kMiB)->Arg(kBlock);

std::string hex_of(const std::vector<std::uint8_t> &data) {
  std::string text;
  boost::algorithm::hex(data.begin(), data.end(), std::back_inserter(text));
  return text;
}

void HexDecode_Kwendel(benchmark::State &state) {
  const std::string text = hex_of(random_bytes(static_cast<std::size_t>(state.range(0))));
  std::vector<std::uint8_t> out(text.size() / 2);
  // The largest even count that fits: an odd one would split a digit pair between two calls and
  // make off / 2 inexact. A 32,767-byte block has 65,534 characters, so it takes three calls of
  // 32,766, 32,766 and 2.
  constexpr std::size_t kChars = 32766;  // the signed 16-bit count of one call
  for (auto _ : state) {
    for (std::size_t off = 0; off < text.size(); off += kChars) {
      const std::size_t n = std::min(kChars, text.size() - off);
      Str2Hex(text.data() + off, out.data() + off / 2, static_cast<int16_t>(n));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
void HexDecode_Boost(benchmark::State &state) {
  const std::string text = hex_of(random_bytes(static_cast<std::size_t>(state.range(0))));
  std::vector<std::uint8_t> out(text.size() / 2);
  for (auto _ : state) {
    boost::algorithm::unhex(text.begin(), text.end(), out.begin());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HexDecode_Kwendel)->Arg(kMiB)->Arg(kBlock);
BENCHMARK(HexDecode_Boost)->Arg(kMiB)->Arg(kBlock);

// ---- UTC second count ------------------------------------------------------------

std::vector<std::uint32_t> random_counts() {
  std::mt19937 rng(2);
  // 4096 is a power of two, so the loops can wrap their index with & 4095; another size needs
  // another mask.
  std::vector<std::uint32_t> v(4096);
  for (auto &c : v) c = rng();
  return v;
}
constexpr std::int64_t k2020 = 1577836800;  // 2020-01-01 00:00:00 UTC in Unix seconds

void CountToRecord_Kwendel(benchmark::State &state) {
  const auto counts = random_counts();
  std::size_t i = 0;
  SYSTEMTIME st;
  for (auto _ : state) {
    KW_utc_Second2Systemtime(&st, counts[i++ & 4095]);
    benchmark::DoNotOptimize(st);
  }
}
void CountToRecord_GmtimeR(benchmark::State &state) {
  const auto counts = random_counts();
  std::size_t i = 0;
  struct tm t;
  for (auto _ : state) {
    // The sum runs up to 5,872,804,095, in the year 2156, and doesn't fit 32 bits, so k2020 is
    // 64-bit.
    const time_t s = static_cast<time_t>(k2020 + counts[i++ & 4095]);
    gmtime_r(&s, &t);
    benchmark::DoNotOptimize(t);
  }
}
void RecordToCount_Kwendel(benchmark::State &state) {
  const auto counts = random_counts();
  std::vector<SYSTEMTIME> records(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k) KW_utc_Second2Systemtime(&records[k], counts[k]);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(KW_utc_Systemtime2Second(records[i++ & 4095]));
}
void RecordToCount_Timegm(benchmark::State &state) {
  const auto counts = random_counts();
  std::vector<struct tm> records(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const time_t s = static_cast<time_t>(k2020 + counts[k]);
    gmtime_r(&s, &records[k]);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // timegm may rewrite the fields it is given, so it works on a copy and the records stay as
    // they were; the copy is part of the measured time.
    struct tm t = records[i++ & 4095];
    benchmark::DoNotOptimize(timegm(&t));
  }
}
BENCHMARK(CountToRecord_Kwendel);
BENCHMARK(CountToRecord_GmtimeR);
BENCHMARK(RecordToCount_Kwendel);
BENCHMARK(RecordToCount_Timegm);

// ---- delay precision --------------------------------------------------------------
// Reported as counters: overshoot past the asked delay, median and 99th percentile,
// and the processor time a delay takes (user and system, this thread).

double now_us() {
  struct timespec ts;
  // A monotonic clock, so a change of the wall clock during a delay can't distort the difference.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double cpu_now_us() {
  struct rusage u;
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

template <typename Wait>
void measure_overshoot(benchmark::State &state, Wait wait) {
  const double ms = static_cast<double>(state.range(0)) / 1000.0;  // argument in microseconds
  // Fewer calls for long delays bound the run: 100 of 100 ms take about ten seconds, 400 of 1 ms
  // about 0.4 s.
  const int calls = ms >= 10 ? 100 : 400;
  std::vector<double> over;
  double cpu_us = 0;
  for (auto _ : state) {
    over.clear();
    const double cpu_start = cpu_now_us();
    for (int c = 0; c < calls; ++c) {
      const double start = now_us();
      wait(ms);
      // Asked for 500 us and back after 620, a wait adds 120; one that returns early adds a
      // negative value. The clock is read before push_back, so growth of the vector stays out of
      // the figure.
      over.push_back(now_us() - start - ms * 1000.0);
    }
    cpu_us = cpu_now_us() - cpu_start;
  }
  std::sort(over.begin(), over.end());
  state.counters["median_us"] = over[over.size() / 2];
  // Of 400 sorted values this is index 396; of 100 it is index 99, the largest.
  state.counters["p99_us"] = over[over.size() * 99 / 100];
  state.counters["cpu_ms"] = cpu_us / calls / 1000.0;  // a delay's share
}
void Delay_Kwendel(benchmark::State &state) {
  measure_overshoot(state, [](double ms) { KW_AccurateDelayMs(ms); });
}
void Delay_Nanosleep(benchmark::State &state) {
  measure_overshoot(state, [](double ms) {
    // fmod keeps the nanoseconds below one second, as nanosleep demands: 50 us arrives as 0.05 ms
    // and becomes 0 s and 50,000 ns.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(std::fmod(ms, 1000.0) * 1e6)};
    nanosleep(&ts, nullptr);
  });
}
// One iteration each: measure_overshoot repeats the delay and reports the spread.
void delay_lengths(benchmark::internal::Benchmark *b) {
  for (int us : {50, 500, 1000, 10000, 100000}) b->Arg(us);
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(Delay_Kwendel)->Apply(delay_lengths);
BENCHMARK(Delay_Nanosleep)->Apply(delay_lengths);

}  // namespace

BENCHMARK_MAIN();
