// The profile store on a file of 11,000 keys (100 sections of 100 keys and one
// of 1,000), against inih and SimpleIni from Debian's packages.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

// The Debian library holds the 8-bit, case-sensitive instance without conversion.
#define SI_NO_CONVERSION 1
#include <SimpleIni.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kwendel.h"

namespace {

std::string ExeDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  return p.substr(0, p.find_last_of('/'));
}

const std::string &FilePath() {
  static const std::string path = ExeDir() + "/bench_profile.ini";
  return path;
}

// A settings file as hosts keep them: written once, read many times later.
void DateBack(const std::string &path) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void MakeFile() {
  static bool made = false;
  if (!made) {
    std::ofstream f(FilePath(), std::ios::binary | std::ios::trunc);
    char line[64];
    for (int s = 0; s < 100; ++s) {
      f << "[Section" << s << "]\r\n";
      for (int k = 0; k < 100; ++k) {
        std::snprintf(line, sizeof line, "key%03d=value-%05d-abcdef\r\n", k, s * 100 + k);
        f << line;
      }
    }
    f << "[Big]\r\n";
    for (int k = 0; k < 1000; ++k) {
      std::snprintf(line, sizeof line, "item%04d=%d\r\n", k, k * 7);
      f << line;
    }
    made = true;
    KW_SetIniPath_Ex("bench_profile.ini");
  }
  DateBack(FilePath());
}

// ---- repeated read of one key ---------------------------------------------------

void ReadKey_Kwendel(benchmark::State &state) {
  MakeFile();
  char buf[256];
  for (auto _ : state) {
    KW_ReadIniString_Ex("Section50", "key050", buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
  }
}

struct Lookup {
  const char *section, *key;
  std::string value;
};
int FindHandler(void *user, const char *section, const char *name, const char *value) {
  auto *l = static_cast<Lookup *>(user);
  if (strcasecmp(section, l->section) == 0 && strcasecmp(name, l->key) == 0 && l->value.empty())
    l->value = value;
  return 1;
}
void ReadKey_InihEachTime(benchmark::State &state) {
  MakeFile();
  for (auto _ : state) {
    Lookup l{"Section50", "key050", {}};
    ini_parse(FilePath().c_str(), FindHandler, &l);
    benchmark::DoNotOptimize(l.value);
  }
}
int StoreHandler(void *user, const char *section, const char *name, const char *value) {
  static_cast<std::map<std::string, std::string> *>(user)->emplace(std::string(section) + "\n" + name, value);
  return 1;
}
void ReadKey_InihParsedOnce(benchmark::State &state) {
  MakeFile();
  std::map<std::string, std::string> all;
  ini_parse(FilePath().c_str(), StoreHandler, &all);
  for (auto _ : state) benchmark::DoNotOptimize(all.find("Section50\nkey050"));
}
void ReadKey_SimpleIniEachTime(benchmark::State &state) {
  MakeFile();
  for (auto _ : state) {
    CSimpleIniCaseA ini;
    ini.LoadFile(FilePath().c_str());
    benchmark::DoNotOptimize(ini.GetValue("Section50", "key050"));
  }
}
BENCHMARK(ReadKey_Kwendel);
BENCHMARK(ReadKey_InihEachTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadKey_InihParsedOnce);
BENCHMARK(ReadKey_SimpleIniEachTime)->Unit(benchmark::kMicrosecond);

void GetLong_Kwendel(benchmark::State &state) {
  MakeFile();
  for (auto _ : state) benchmark::DoNotOptimize(KW_Ini_GetLong_Ex("Big", "item0500"));
}
BENCHMARK(GetLong_Kwendel);

// ---- lists: cached against the first (uncached) call ---------------------------------

// Touching the file makes the next call parse it again, as a first call does.
void Touch() {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[0].tv_nsec = (times[0].tv_nsec + 1) % 1000000000;
  times[1] = times[0];
  utimensat(AT_FDCWD, FilePath().c_str(), times, 0);
}
std::vector<char> g_slots(100 * 200), g_records(150 * 1000);
void Sections_Kwendel(benchmark::State &state) {
  MakeFile();
  for (auto _ : state) benchmark::DoNotOptimize(KW_GetSections_Ex(g_slots.data(), ""));
}
void Sections_FirstCall(benchmark::State &state) {
  MakeFile();
  for (auto _ : state) {
    state.PauseTiming();
    Touch();
    state.ResumeTiming();
    benchmark::DoNotOptimize(KW_GetSections_Ex(g_slots.data(), ""));
  }
}
void Keys_Kwendel(benchmark::State &state) {
  MakeFile();
  for (auto _ : state) benchmark::DoNotOptimize(KW_GetAllKeys_Ex("Big", g_records.data(), 1000));
}
void Keys_FirstCall(benchmark::State &state) {
  MakeFile();
  for (auto _ : state) {
    state.PauseTiming();
    Touch();
    state.ResumeTiming();
    benchmark::DoNotOptimize(KW_GetAllKeys_Ex("Big", g_records.data(), 1000));
  }
}
BENCHMARK(Sections_Kwendel)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sections_FirstCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(Keys_Kwendel)->Unit(benchmark::kMicrosecond);
BENCHMARK(Keys_FirstCall)->Unit(benchmark::kMicrosecond);

// ---- a write of one key: atomic replace and lock included --------------------------------

void WriteKey_Kwendel(benchmark::State &state) {
  MakeFile();
  int i = 0;
  for (auto _ : state) KW_WriteIniString_Ex("Section50", "key050", (i++ & 1) ? "one" : "two");
  DateBack(FilePath());
}
void WriteKey_SimpleIni(benchmark::State &state) {
  MakeFile();
  const std::string copy = FilePath() + ".simpleini";
  int i = 0;
  for (auto _ : state) {
    CSimpleIniCaseA ini;
    ini.LoadFile(FilePath().c_str());
    ini.SetValue("Section50", "key050", (i++ & 1) ? "one" : "two");
    ini.SaveFile(copy.c_str());
  }
  std::remove(copy.c_str());
}
BENCHMARK(WriteKey_Kwendel)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteKey_SimpleIni)->Unit(benchmark::kMicrosecond);

}  // namespace
