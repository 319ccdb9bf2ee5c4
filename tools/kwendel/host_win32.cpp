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
  auto lower = [](std::string s) {
    for (char &c : s) c = static_cast<char>(c == '/' ? '\\' : tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string b = lower(base), t = lower(target);
  if (b.size() < 2 || t.size() < 2 || b.compare(0, 2, t, 0, 2) != 0) return "";  // other drive
  std::size_t common = 0;
  for (std::size_t i = 0; i <= b.size() && i < t.size(); ++i) {
    if (i == b.size() || b[i] != t[i]) {
      if (i == b.size() && t[i] == '\\') common = i;
      break;
    }
    if (b[i] == '\\') common = i;
  }
  std::string up;
  for (std::size_t i = common; i < b.size(); ++i)
    if (b[i] == '\\') up += "..\\";
  if (common == b.size()) up.clear();
  return up + target.substr(common + 1);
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
