// kwendel ini: the scramblers of set-enc and get-enc, and the file the
// LockInfo.dll ones take in their section argument.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "ini.h"
#include "kwendel.h"

namespace cli {
namespace ini {

Scrambler scrambler_of(const std::string &name) {
  if (name == "first") return Scrambler::kFirst;
  if (name == "second") return Scrambler::kSecond;
  if (name == "lockinfo") return Scrambler::kLockInfo;
  usage("--scrambler is first, second or lockinfo");
}

void add_scrambler_option(CLI::App *sub, Options &o) {
  sub->add_option("-s,--scrambler", o.scrambler, "first, second (the default) or lockinfo")
      ->type_name("NAME");
}

// Without a file in the section the LockInfo.dll functions write beside the
// program, which for an installed copy is bin/.
std::string lock_info_section(const Target &t, const std::string &section) {
  if (has_file_form(section)) return section;
  const std::string arg = t.relative + "|" + section;
  if (arg.size() > kMaxSectionArg)
    fail(t.shown +
         ": --scrambler lockinfo takes a file whose path from the kwendel folder and section "
         "have at most 99 characters together");
  return arg;
}

void read_scrambled(Scrambler s, const std::string &section, const std::string &key,
                    std::uint8_t *data, std::size_t n) {
  const auto count = static_cast<int32_t>(n);
  if (s == Scrambler::kFirst) KW_ReadIniEnc_Ex(section.c_str(), key.c_str(), data, count);
  else if (s == Scrambler::kSecond) KW_ReadIniEnc_ExB3A7(section.c_str(), key.c_str(), data, count);
  else KW_ReadIniEnc(section.c_str(), key.c_str(), data, count);
}

void write_scrambled(Scrambler s, const std::string &section, const std::string &key,
                     const std::vector<std::uint8_t> &data) {
  const auto count = static_cast<int32_t>(data.size());
  if (s == Scrambler::kFirst) KW_WriteIniEnc_Ex(section.c_str(), key.c_str(), data.data(), count);
  else if (s == Scrambler::kSecond)
    KW_WriteIniEnc_ExB3A7(section.c_str(), key.c_str(), data.data(), count);
  else KW_WriteIniEnc(section.c_str(), key.c_str(), data.data(), count);
}

}  // namespace ini
}  // namespace cli
