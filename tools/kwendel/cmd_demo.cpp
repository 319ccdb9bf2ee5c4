// kwendel demo: one pass over every family, each line saying what it shows.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

// Removes the folder on each way out of demo, also when fail throws. An empty `dir` means there is
// nothing to remove.
struct TempFolder {
  std::string dir;
  ~TempFolder() {
    if (!dir.empty()) host::remove_tree(dir);
  }
};

void demo() {
  // The library takes the file relative to the program's folder: a temporary
  // folder on another drive (Windows) gives way to one in the current folder.
  TempFolder temp;
  std::string ini, relative;
  // "" asks for the system's temporary folder, "." for one in the current folder. The first from
  // which a relative path can be formed is kept.
  for (const char *parent : {"", "."}) {
    temp.dir = host::make_temp_dir(parent);
    if (temp.dir.empty()) continue;
    ini = host::absolute(temp.dir + host::separator() + "demo.ini");
    relative = ini.empty() ? "" : host::relative_to(host::executable_dir(), ini);
    if (!relative.empty()) break;
    // An unusable folder is removed at once and its name cleared, so the destructor does not
    // remove it again and the check after the loop sees that none was found.
    host::remove_tree(temp.dir);
    temp.dir.clear();
  }
  if (temp.dir.empty()) fail("no temporary folder that the library can reach");
  // Must come before the profile calls below, which name only a section and a key and so depend on
  // this path.
  if (!KW_SetIniPath_Ex(relative.c_str())) fail("cannot use " + ini);

  std::printf("Profile store (file %s)\n", ini.c_str());
  KW_WriteIniString_Ex("Device", "name", "pump-7");
  KW_Ini_WriteInt_Ex("Device", "port", 5020);
  char text[64] = {};
  KW_ReadIniString_Ex("Device", "name", text, sizeof text);
  std::printf("  %-44s %s\n", "text value written and read back:", text);
  std::printf("  %-44s %d\n", "number value:", KW_Ini_GetInt_Ex("Device", "port"));
  const std::uint8_t secret[] = {0xDE, 0xAD, 0xBE, 0xEF};
  KW_WriteIniEnc_ExB3A7("Licence", "blob", secret, 4);
  // Read as a plain string on purpose, to show the stored form; the KW_ReadIniEnc_ExB3A7 call
  // below turns the same entry back into bytes.
  KW_ReadIniString_Ex("Licence", "blob", text, sizeof text);
  std::printf("  %-44s %s\n", "DEADBEEF stored scrambled, as in the file:", text);
  std::uint8_t back[4] = {};
  KW_ReadIniEnc_ExB3A7("Licence", "blob", back, 4);
  std::printf("  %-44s %02X%02X%02X%02X\n", "read back through the scrambler:", back[0], back[1],
              back[2], back[3]);
  // Names lie 100 bytes apart, so this holds eight; the demo has written two sections, Device and
  // Licence.
  std::vector<char> slots(100 * 8);
  const uint16_t sections = KW_GetSections_Ex(slots.data(), "");
  std::printf("  %-44s", "sections of the file:");
  for (uint16_t k = 0; k < sections; ++k) std::printf(" %s", &slots[100 * k]);
  std::printf("\n\nCalendar time\n");
  // 2^31 seconds after the start of 1970, the first second a signed 32-bit Unix time cannot hold.
  const char *date = "2038-01-19 03:14:08";
  const uint32_t count = KW_utc_string2Second(date);
  std::printf("  %-44s %u\n", "2038-01-19 03:14:08 as seconds since 2020:", count);
  std::printf("  %-44s %s\n", "and back to text:", KW_utc_Second2String_ret(nullptr, count));
  std::printf("  %-44s %s\n", "the last second the count can hold:",
              KW_utc_Second2String_ret(nullptr, 0xFFFFFFFFu));

  std::printf("\nBytes, hex and numbers\n");
  // The customary check input for CRCs; for CRC-16/X-25 the result is 0x906E.
  const auto *check = reinterpret_cast<const std::uint8_t *>("123456789");
  std::printf("  %-44s 0x%04X\n", "CRC-16/X-25 of \"123456789\":", KW_CRC16_Get8(check, 9));
  std::printf("  %-44s %s\n", "its bytes as hex text:", Hex2Char_ret(check, nullptr, 9));
  // By the sizing used in the dump command, 9 bytes with a one-character separator need at most 54
  // characters, plus the prefix, "0x" and the terminator, well within 128.
  char line[128];
  KW_sprintfHex(line, "dump: ", check, 9, nullptr, " ", 4);
  std::printf("  %-44s %s\n", "a hex dump line (groups of 4):", line);
  std::printf("  %-44s %s\n", "192.168.001.010 without leading zeros:", [] {
    // KW_TrimZero edits the text in place, so it needs a writable array rather than a literal;
    // static keeps it alive after the lambda returns its address.
    static char ip[100] = "192.168.001.010";
    KW_TrimZero(ip);
    return ip;
  }());
  std::string cstr = KW_sprintfToCstr(nullptr, secret, 4);
  // Joins the lines into one for the table. Each replacement removes a CR LF pair and adds none,
  // so the loop ends.
  for (std::size_t p; (p = cstr.find("\r\n")) != std::string::npos;) cstr.replace(p, 2, " ");
  std::printf("  %-44s %s\n", "the scrambled block's bytes as C array text:", cstr.c_str());
}

}  // namespace

void add_demo(CLI::App &app) {
  app.add_subcommand("demo", "a tour of the library in a temporary folder")->callback(demo);
}

}  // namespace cli
