// The host's system services on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"

namespace host {

// Answers the host calls with the Windows API and the C runtime's descriptors. Failures come back
// as values, such as an empty string, a negative number, kMissing or a size of 0. hold_signals
// installs a console handler that merely notes an interrupt, and release_signals removes it and
// acts on the note, so the two belong in a pair around a write. Standard input and output go
// binary here, as text mode would change line ends in raw bytes.
void binary_stdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}
bool stderr_is_terminal() { return _isatty(2) != 0; }
char separator() { return '\\'; }

std::string executable_dir() {
  char buf[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  std::string p(buf, n);
  return p.substr(0, p.find_last_of('\\'));
}

std::string absolute(const std::string &path) {
  // Through the wide call, which takes paths past MAX_PATH: a long path is
  // then refused as too long for the profile store rather than as missing.
  const int wide_len = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  // The length of -1 makes the count include the terminator, so 0 can only mean failure.
  if (wide_len <= 0) return "";
  std::vector<wchar_t> wide(static_cast<std::size_t>(wide_len));
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), wide_len);
  std::vector<wchar_t> full(32768);
  const DWORD n =
      GetFullPathNameW(wide.data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // On success n leaves out the terminator. A buffer that is too small gives the size needed
  // instead, which is why n >= full.size() is refused.
  if (n == 0 || n >= full.size()) return "";
  // The first call measures and the second fills. As n has no terminator in it, out gets the
  // characters alone.
  const int len = WideCharToMultiByte(CP_ACP, 0, full.data(), static_cast<int>(n), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<std::size_t>(len > 0 ? len : 0), '\0');
  if (len > 0)
    WideCharToMultiByte(CP_ACP, 0, full.data(), static_cast<int>(n), &out[0], len, nullptr,
                        nullptr);
  return out;
}

std::string relative_to(const std::string &base, const std::string &target) {
  // Either slash may come in; one form is needed before the paths are compared.
  auto backslashed = [](std::string s) {
    for (char &c : s)
      if (c == '/') c = '\\';
    return s;
  };
  const std::string b = backslashed(base), t = backslashed(target);
  // Drive letters compare without regard to case: C: and c: go on, while C: and D: have no
  // relative path between them.
  if (b.size() < 2 || t.size() < 2 || tolower(b[0]) != tolower(t[0]) || b[1] != t[1])
    return "";  // other drive
  return cli::relative_path(b, t, '\\', true);
}

// Without _O_BINARY the runtime would turn CR LF into LF and stop at Ctrl+Z.
int open_read(const std::string &path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }

long read_some(int fd, void *buf, std::size_t n) {
  // _read returns an int, so one call asks for at most 1 GiB; a caller wanting more has to loop.
  return _read(fd, buf, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
}

void close_fd(int fd) { _close(fd); }

Kind kind(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::kMissing;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::kFolder : Kind::kFile;
}

std::uint64_t file_size(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  // The size comes in two 32-bit halves: 5 GiB is high 1 and low 0x40000000.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string write_problem(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A file that does not exist yet is no problem, so the attribute is tested only when there are
  // any.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return "read-only file";
  return "";
}

std::string make_temp_dir(const std::string &parent) {
  char base[MAX_PATH];
  // GetTempPathA ends its path in a backslash, so one is added to parent to match.
  if (!parent.empty()) std::snprintf(base, sizeof base, "%s\\", parent.c_str());
  else if (!GetTempPathA(sizeof base, base)) return "";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string dir = std::string(base) + "kwendel-demo-" +
                            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    // Fails when the name is taken, so a folder that exists is never handed out; the next number
    // is tried, up to 99.
    if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
  }
  return "";
}

void remove_tree(const std::string &dir) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // These name the folder itself and its parent, and following them would leave the tree.
      // continue still runs the loop's condition, so the search moves on.
      if (name == "." || name == "..") continue;
      const std::string path = dir + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &found));
    // Closed before the folder is removed, as an open search keeps a handle on it.
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

namespace {
// Windows runs the handler on a thread of its own, hence the interlocked access.
volatile LONG g_interrupted = 0;
BOOL WINAPI defer_interrupt(DWORD) {
  InterlockedExchange(&g_interrupted, 1);
  // TRUE marks the event as handled, so the default handler does not end the process.
  return TRUE;
}
}  // namespace

// Ctrl+C or Ctrl+Break during a write is kept, and ends the program after it.
void hold_signals() { SetConsoleCtrlHandler(defer_interrupt, TRUE); }

void release_signals() {
  SetConsoleCtrlHandler(defer_interrupt, FALSE);
  // Swapping 0 for 0 only reads the flag. 130 is the shell's usual code for an interrupt, 128 + 2.
  if (InterlockedCompareExchange(&g_interrupted, 0, 0)) ExitProcess(130);
}

double seconds_now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  // Ticks over ticks per second; only the difference between two calls is of use.
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace host
