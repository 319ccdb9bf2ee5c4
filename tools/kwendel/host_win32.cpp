// The host's system services on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "cli.h"

namespace host {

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
  char buf[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof buf, buf, nullptr);
  return n == 0 || n >= sizeof buf ? "" : std::string(buf, n);
}

std::string relative_to(const std::string &base, const std::string &target) {
  auto backslashed = [](std::string s) {
    for (char &c : s)
      if (c == '/') c = '\\';
    return s;
  };
  const std::string b = backslashed(base), t = backslashed(target);
  if (b.size() < 2 || t.size() < 2 || tolower(b[0]) != tolower(t[0]) || b[1] != t[1]) return "";  // other drive
  return cli::relative_path(b, t, '\\', true);
}

std::string make_temp_dir() {
  char base[MAX_PATH];
  if (!GetTempPathA(sizeof base, base)) return "";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string dir = std::string(base) + "kwendel-demo-" +
                            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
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
      if (name == "." || name == "..") continue;
      const std::string path = dir + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

double seconds_now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace host
