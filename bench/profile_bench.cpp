// The profile store and the Linux INI engine against inih and SimpleIni from
// Debian's packages, on settings files of 10 to 100,000 keys (100 keys to a
// section, about 92 bytes a key: 100,000 keys make 9.2 MB).
//
// Rows: a cached read (and one stat of the same path beside it), the first
// read after a change, a write of one key, reads in the window after a change,
// the memory of four cached 9.2 MB files, and the parse of lines with and
// without "=".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ini.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

// The Debian library holds the 8-bit, case-sensitive instance without conversion.
#define SI_NO_CONVERSION 1
#include <SimpleIni.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kwendel.h"
#include "platform/posix/ini/document.h"
#include "platform/posix/ini_engine.h"
#include "platform/posix/posix_io.h"

namespace {

std::string exe_dir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  return p.substr(0, p.find_last_of('/'));
}

std::string file_name(const char *tag, long keys) {
  return "bench_" + std::string(tag) + "_" + std::to_string(keys) + ".ini";
}
std::string path_of(const std::string &name) { return exe_dir() + "/" + name; }

void write_file(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A settings file as hosts keep them: written once, read many times later.
void date_back(const std::string &path) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// `keys` keys, 100 to a section. A variant other than 0 adds that many
// characters to the last line, so that the size changes.
std::string settings_text(long keys, int variant = 0) {
  std::string text;
  text.reserve(static_cast<std::size_t>(keys) * 93 + 64);
  char line[128];
  for (long k = 0; k < keys; ++k) {
    if (k % 100 == 0) {
      std::snprintf(line, sizeof line, "[Section%04ld]\r\n", k / 100);
      text += line;
    }
    std::snprintf(
        line, sizeof line,
        "key%03ld=value-%07ld-of this setting, with enough words to fill a line of a file\r\n",
        k % 100, k);
    text += line;
  }
  text += "; end" + std::string(static_cast<std::size_t>(variant), '.') + "\r\n";
  return text;
}

// The key every read asks for: the middle key of the middle section.
struct Target {
  std::string section, key;
  explicit Target(long keys) {
    char s[32], k[32];
    std::snprintf(s, sizeof s, "Section%04ld", keys / 200);
    std::snprintf(k, sizeof k, "key%03ld", keys < 100 ? keys / 2 : 50L);
    section = s;
    key = k;
  }
};

// Files whose times have settled (change time included), made once per size.
const std::string &settled_file(long keys) {
  static std::map<long, std::string> made;
  auto it = made.find(keys);
  if (it == made.end()) {
    const std::string path = path_of(file_name("read", keys));
    write_file(path, settings_text(keys));
    date_back(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    it = made.emplace(keys, path).first;
  }
  return it->second;
}

void apply_sizes(benchmark::internal::Benchmark *b) {
  b->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000);
}

// ---- cached read of one key -------------------------------------------------------

void CachedRead_Kwendel(benchmark::State &state) {  // the export: path resolution included
  const long keys = state.range(0);
  settled_file(keys);
  const Target t(keys);
  const std::string section = file_name("read", keys) + "|" + t.section;
  char buf[256];
  for (auto _ : state) {
    KW_ReadIniString_Ex(section.c_str(), t.key.c_str(), buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
  }
}
void CachedRead_Engine(benchmark::State &state) {  // the engine's front alone
  const long keys = state.range(0);
  const std::string &path = settled_file(keys);
  const Target t(keys);
  char buf[256];
  for (auto _ : state) {
    kw::ini::get_string(t.section.c_str(), t.key.c_str(), nullptr, buf, sizeof buf, path.c_str());
    benchmark::DoNotOptimize(buf);
  }
}
int store_handler(void *user, const char *section, const char *name, const char *value) {
  static_cast<std::map<std::string, std::string> *>(user)->emplace(
      std::string(section) + "\n" + name, value);
  return 1;
}
void CachedRead_InihParsedOnce(benchmark::State &state) {
  const long keys = state.range(0);
  const Target t(keys);
  std::map<std::string, std::string> all;
  ini_parse(settled_file(keys).c_str(), store_handler, &all);
  const std::string wanted = t.section + "\n" + t.key;
  for (auto _ : state) benchmark::DoNotOptimize(all.find(wanted));
}
// One stat of the same full path: the floor of a read that must look at the file.
void CachedRead_Stat(benchmark::State &state) {
  const std::string &path = settled_file(state.range(0));
  struct stat st;
  for (auto _ : state) {
    stat(path.c_str(), &st);
    benchmark::DoNotOptimize(st);
  }
}
BENCHMARK(CachedRead_Kwendel)->Apply(apply_sizes);
BENCHMARK(CachedRead_Stat)->Apply(apply_sizes);

// The same two side by side: blocks of each in turn, so that whatever else
// the machine does falls on both alike, and the medians of the blocks.
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
void SideBySide_CachedReadAndStat(benchmark::State &state) {
  const long keys = state.range(0);
  const std::string &path = settled_file(keys);
  const Target t(keys);
  const std::string section = file_name("read", keys) + "|" + t.section;
  constexpr int kBlock = 200;
  char buf[256];
  struct stat st;
  std::vector<double> ours, stats;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) {
      KW_ReadIniString_Ex(section.c_str(), t.key.c_str(), buf, sizeof buf);
      benchmark::DoNotOptimize(buf);
    }
    const auto between = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) {
      stat(path.c_str(), &st);
      benchmark::DoNotOptimize(st);
    }
    const auto end = std::chrono::steady_clock::now();
    ours.push_back(std::chrono::duration<double, std::nano>(between - start).count() / kBlock);
    stats.push_back(std::chrono::duration<double, std::nano>(end - between).count() / kBlock);
  }
  state.counters["read_ns"] = median_of(ours);
  state.counters["stat_ns"] = median_of(stats);
  state.counters["ratio"] = median_of(ours) / median_of(stats);
}
BENCHMARK(SideBySide_CachedReadAndStat)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(CachedRead_Engine)->Apply(apply_sizes);
BENCHMARK(CachedRead_InihParsedOnce)->Apply(apply_sizes);

// ---- first read after a change --------------------------------------------------------

// Each round the file gets the other of two texts of different sizes, so the
// read parses it afresh.
class Alternating {
 public:
  Alternating(const char *tag, long keys) : path_(path_of(file_name(tag, keys))) {
    texts_[0] = settings_text(keys, 1);
    texts_[1] = settings_text(keys, 2);
  }
  Alternating(const std::string &name, std::string a, std::string b) : path_(path_of(name)) {
    texts_[0] = std::move(a);
    texts_[1] = std::move(b);
  }
  void next() {
    write_file(path_, texts_[round_++ & 1]);
    date_back(path_);
  }
  const std::string &path() const { return path_; }
  ~Alternating() { std::remove(path_.c_str()); }

 private:
  std::string path_, texts_[2];
  unsigned round_ = 0;
};

void FirstRead_Kwendel(benchmark::State &state) {
  const long keys = state.range(0);
  Alternating file("first", keys);
  const Target t(keys);
  const std::string section = file_name("first", keys) + "|" + t.section;
  char buf[256];
  for (auto _ : state) {
    state.PauseTiming();
    file.next();
    state.ResumeTiming();
    KW_ReadIniString_Ex(section.c_str(), t.key.c_str(), buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
  }
}
struct Lookup {
  const char *section, *key;
  std::string value;
};
int find_handler(void *user, const char *section, const char *name, const char *value) {
  auto *l = static_cast<Lookup *>(user);
  if (strcasecmp(section, l->section) == 0 && strcasecmp(name, l->key) == 0 && l->value.empty())
    l->value = value;
  return 1;
}
void FirstRead_Inih(benchmark::State &state) {
  const long keys = state.range(0);
  Alternating file("first", keys);
  const Target t(keys);
  for (auto _ : state) {
    state.PauseTiming();
    file.next();
    state.ResumeTiming();
    Lookup l{t.section.c_str(), t.key.c_str(), {}};
    ini_parse(file.path().c_str(), find_handler, &l);
    benchmark::DoNotOptimize(l.value);
  }
}
BENCHMARK(FirstRead_Kwendel)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstRead_Inih)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);

// ---- a write of one key ----------------------------------------------------------------

void Write_Kwendel(benchmark::State &state) {  // lock, temporary file, fsync, rename, folder fsync
  const long keys = state.range(0);
  const std::string name = file_name("write", keys);
  write_file(path_of(name), settings_text(keys));
  const Target t(keys);
  const std::string section = name + "|" + t.section;
  int i = 0;
  for (auto _ : state)
    KW_WriteIniString_Ex(section.c_str(), t.key.c_str(), (i++ & 1) ? "one" : "two");
  std::remove(path_of(name).c_str());
}
// SimpleIni made as safe as our write: fsync and rename, and with `sync_folder`
// also the fsync of the folder that our write makes after its rename.
void simple_ini_write_once(const std::string &path, const std::string &temporary, const Target &t,
                           const char *value, bool sync_folder) {
  CSimpleIniCaseA ini;
  ini.LoadFile(path.c_str());
  ini.SetValue(t.section.c_str(), t.key.c_str(), value);
  FILE *out = std::fopen(temporary.c_str(), "wb");
  ini.SaveFile(out);
  std::fflush(out);
  fsync(fileno(out));
  std::fclose(out);
  std::rename(temporary.c_str(), path.c_str());
  if (sync_folder) {
    const int folder = open(exe_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(folder);
    close(folder);
  }
}
void simple_ini_write(benchmark::State &state, bool sync_folder) {
  const long keys = state.range(0);
  const std::string path = path_of(file_name("write_si", keys)), temporary = path + ".new";
  write_file(path, settings_text(keys));
  const Target t(keys);
  int i = 0;
  for (auto _ : state)
    simple_ini_write_once(path, temporary, t, (i++ & 1) ? "one" : "two", sync_folder);
  std::remove(path.c_str());
}
void Write_SimpleIniFsyncRename(benchmark::State &state) { simple_ini_write(state, false); }
void Write_SimpleIniFsyncRenameFolderSync(benchmark::State &state) {
  simple_ini_write(state, true);
}
// Our write and the peer's with the folder fsync in turns, the first of each
// round changing, so that the machine's drift over the run falls on both alike.
void WriteSideBySide(benchmark::State &state) {
  const long keys = state.range(0);
  const std::string name = file_name("write", keys);
  const std::string peer_path = path_of(file_name("write_si", keys)),
                    temporary = peer_path + ".new";
  write_file(path_of(name), settings_text(keys));
  write_file(peer_path, settings_text(keys));
  const Target t(keys);
  const std::string section = name + "|" + t.section;
  std::vector<double> ours, peer;
  int i = 0;
  for (auto _ : state) {
    const bool ours_first = (i++ & 1) == 0;
    const char *value = ours_first ? "two" : "one";
    for (int turn = 0; turn < 2; ++turn) {
      const bool ours_turn = (turn == 0) == ours_first;
      const auto start = std::chrono::steady_clock::now();
      if (ours_turn) KW_WriteIniString_Ex(section.c_str(), t.key.c_str(), value);
      else simple_ini_write_once(peer_path, temporary, t, value, true);
      (ours_turn ? ours : peer)
          .push_back(
              std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                  .count());
    }
  }
  state.counters["ours_us"] = median_of(ours);
  state.counters["peer_us"] = median_of(peer);
  state.counters["peer_per_ours"] = median_of(peer) / median_of(ours);
  std::remove(path_of(name).c_str());
  std::remove(peer_path.c_str());
}
BENCHMARK(Write_Kwendel)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_SimpleIniFsyncRename)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_SimpleIniFsyncRenameFolderSync)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteSideBySide)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);

// ---- a read in the window after a change ---------------------------------------------------

// A host writes one value, then reads others within the two seconds a file of
// whole-second stamps needs to settle. On stamps finer than a second the
// file is trusted again after the short settle time (tens of milliseconds):
// the rows of reads after it, through the export, and of reads just after a
// change (a touch renews both times), which compare the file's bytes.
void Window_Kwendel(benchmark::State &state) {  // after the short settle time
  const long keys = state.range(0);
  const std::string name = file_name("window", keys);
  write_file(path_of(name), settings_text(keys));
  const Target t(keys);
  const std::string section = name + "|" + t.section;
  char buf[256];
  auto changed = std::chrono::steady_clock::now() - std::chrono::hours(1);
  int i = 0;
  for (auto _ : state) {
    if (std::chrono::steady_clock::now() - changed > std::chrono::milliseconds(1500)) {
      state.PauseTiming();
      KW_WriteIniString_Ex(section.c_str(), "written", (i++ & 1) ? "one" : "two");
      changed = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past the short settle time
      state.ResumeTiming();
    }
    KW_ReadIniString_Ex(section.c_str(), t.key.c_str(), buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
  }
  std::remove(path_of(name).c_str());
}
void Window_InsideShortSettle(benchmark::State &state) {  // just after a change
  const long keys = state.range(0);
  const std::string name = file_name("window_inside", keys);
  write_file(path_of(name), settings_text(keys));
  const std::string path = path_of(name);
  const Target t(keys);
  const std::string section = name + "|" + t.section;
  char buf[256];
  for (auto _ : state) {
    utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // a touch, not timed
    const auto start = std::chrono::steady_clock::now();
    KW_ReadIniString_Ex(section.c_str(), t.key.c_str(), buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::remove(path.c_str());
}
// What a read in that window costs a reader without a kept text: read the
// file, parse and look up.
void Window_Reparse(benchmark::State &state) {
  const long keys = state.range(0);
  const std::string path = path_of(file_name("window_rp", keys));
  write_file(path, settings_text(keys));
  const Target t(keys);
  for (auto _ : state) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    kw::posix::read_all(fd, text);
    close(fd);
    const kw::ini::Document doc(std::move(text));
    doc.build_index();
    std::string_view value;
    benchmark::DoNotOptimize(doc.find_value(t.section, t.key, value));
  }
  std::remove(path.c_str());
}
BENCHMARK(Window_Kwendel)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(Window_InsideShortSettle)
    ->Apply(apply_sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Window_Reparse)->Apply(apply_sizes)->Unit(benchmark::kMicrosecond);

// ---- the parse is linear: lines without "=" against lines with "=" ----------------------------

std::string lines_text(bool with_equals, int variant) {
  const std::string line =
      with_equals ? "a line of some words=with an equals sign in it, as entries have\r\n"
                  : "a line of some words without an equals sign, as notes may have\r\n";
  std::string text = "[notes]\r\n";
  while (text.size() < 2700000) text += line;
  return text + std::string(static_cast<std::size_t>(variant), ';') + "\r\n";
}
// The first read of the 2.7 MB file, rewritten between reads so every read parses.
void parse_lines(benchmark::State &state, bool with_equals) {
  Alternating file(with_equals ? "parse_eq.ini" : "parse_noeq.ini", lines_text(with_equals, 1),
                   lines_text(with_equals, 2));
  char buf[64];
  for (auto _ : state) {
    state.PauseTiming();
    file.next();
    state.ResumeTiming();
    kw::ini::get_string("notes", "missing", nullptr, buf, sizeof buf, file.path().c_str());
  }
}
void Parse_WithEquals(benchmark::State &state) { parse_lines(state, true); }
void Parse_WithoutEquals(benchmark::State &state) { parse_lines(state, false); }
BENCHMARK(Parse_WithEquals)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_WithoutEquals)->Unit(benchmark::kMillisecond);

// ---- memory of four cached 9.2 MB files ---------------------------------------------------------

std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small blocks and mapped ones
}
void Memory_Kwendel(benchmark::State &state) {
  std::vector<std::string> big, small;
  for (int i = 0; i < 4; ++i) {
    big.push_back(path_of(file_name(("memory" + std::to_string(i)).c_str(), 100000)));
    small.push_back(path_of(file_name(("memory_small" + std::to_string(i)).c_str(), 10)));
    write_file(big.back(), settings_text(100000));
    write_file(small.back(), settings_text(10));
  }
  const Target t(100000);
  char buf[256];
  std::size_t held = 0;
  for (auto _ : state) {
    // Small files first, so that the cache's four places hold nothing large.
    for (const std::string &p : small)
      kw::ini::get_string("a", "b", nullptr, buf, sizeof buf, p.c_str());
    const std::size_t before = heap_in_use();
    for (const std::string &p : big)
      kw::ini::get_string(t.section.c_str(), t.key.c_str(), nullptr, buf, sizeof buf, p.c_str());
    held = heap_in_use() - before;
  }
  const double file_bytes = 4.0 * static_cast<double>(settings_text(100000).size());
  state.counters["MiB"] = static_cast<double>(held) / (1 << 20);
  state.counters["of_size"] = static_cast<double>(held) / file_bytes;
  for (const std::string &p : big) std::remove(p.c_str());
  for (const std::string &p : small) std::remove(p.c_str());
}
BENCHMARK(Memory_Kwendel)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- lists: cached against the first (uncached) call, on a file of 11,000 keys
// ---------------------

std::string list_text(int variant) {
  std::string text = settings_text(10000, variant) + "[Big]\r\n";
  char line[64];
  for (int k = 0; k < 1000; ++k) {
    std::snprintf(line, sizeof line, "item%04d=%d\r\n", k, k * 7);
    text += line;
  }
  return text;
}
const std::string &list_file() {  // settled, for the cached calls
  static const std::string name = [] {
    const std::string n = "bench_lists.ini";
    write_file(path_of(n), list_text(0));
    date_back(path_of(n));
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    return n;
  }();
  return name;
}
Alternating &changing_list_file() {  // for the first calls
  static Alternating file("bench_lists_first.ini", list_text(1), list_text(2));
  return file;
}
std::vector<char> g_slots(100 * 200), g_records(150 * 1000);
void Sections_Kwendel(benchmark::State &state) {
  const std::string arg = list_file();
  for (auto _ : state)
    benchmark::DoNotOptimize(KW_GetSections_Ex2(arg.c_str(), g_slots.data(), ""));
}
void Sections_FirstCall(benchmark::State &state) {
  const std::string arg = "bench_lists_first.ini";
  for (auto _ : state) {
    state.PauseTiming();
    changing_list_file().next();
    state.ResumeTiming();
    benchmark::DoNotOptimize(KW_GetSections_Ex2(arg.c_str(), g_slots.data(), ""));
  }
}
void Keys_Kwendel(benchmark::State &state) {
  const std::string arg = list_file() + "|Big";
  for (auto _ : state)
    benchmark::DoNotOptimize(KW_GetAllKeys_Ex(arg.c_str(), g_records.data(), 1000));
}
void Keys_FirstCall(benchmark::State &state) {
  const std::string arg = "bench_lists_first.ini|Big";
  for (auto _ : state) {
    state.PauseTiming();
    changing_list_file().next();
    state.ResumeTiming();
    benchmark::DoNotOptimize(KW_GetAllKeys_Ex(arg.c_str(), g_records.data(), 1000));
  }
}
void GetLong_Kwendel(benchmark::State &state) {
  const std::string arg = list_file() + "|Big";
  for (auto _ : state) benchmark::DoNotOptimize(KW_Ini_GetLong_Ex(arg.c_str(), "item0500"));
}
BENCHMARK(Sections_Kwendel)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sections_FirstCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(Keys_Kwendel)->Unit(benchmark::kMicrosecond);
BENCHMARK(Keys_FirstCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(GetLong_Kwendel);

}  // namespace
