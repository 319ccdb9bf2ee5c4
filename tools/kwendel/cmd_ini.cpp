// kwendel ini: profile files through the profile-store exports.
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

bool HasFileForm(const std::string &section) { return section.find('|') != std::string::npos; }

void CheckName(const std::string &name, const char *what) {
  if (name.size() < 2 || name.size() > 60) usage(std::string(what) + " names have 2 to 60 characters: " + name);
}

// The section argument as the library resolves it, after --file set the default path.
std::string Section(Args &args, bool have_file, bool check_name = true) {
  std::string section = args.next("SECTION");
  if (!have_file && !HasFileForm(section))
    usage("no profile file: give --file PATH, or FILE|SECTION for a file beside kwendel");
  if (section.size() > 99) usage("section argument longer than 99 characters");
  if (check_name) CheckName(HasFileForm(section) ? section.substr(section.find('|') + 1) : section, "section");
  return section;
}

std::string Key(Args &args) {
  std::string key = args.next("KEY");
  CheckName(key, "key");
  return key;
}

std::vector<std::uint8_t> HexArgument(Args &args) {
  const std::string text = args.next("HEX");
  if (text == "-") {
    const auto in = read_input("-");
    return parse_hex(std::string(in.begin(), in.end()));
  }
  return parse_hex(text);
}

void PrintHex(const std::uint8_t *data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) std::printf("%02X", data[i]);
  std::printf("\n");
}

const char kHelp[] =
    "usage: kwendel ini [--file PATH] <command> ...\n"
    "  get SECTION KEY             print a value (empty when missing)\n"
    "  set SECTION KEY VALUE       store a value\n"
    "  del SECTION KEY             remove a key\n"
    "  del-section SECTION         remove a section and its keys\n"
    "  sections [PREFIX]           list the section names (needs --file)\n"
    "  keys SECTION [--max N]      list key=value lines of a section\n"
    "  get-hex SECTION KEY [--size N]           print a stored byte block as hex\n"
    "  set-hex SECTION KEY HEX|-                store bytes as hex text\n"
    "  get-enc SECTION KEY [--size N] [--scrambler first|second|lockinfo]\n"
    "  set-enc SECTION KEY HEX|-  [--scrambler first|second|lockinfo]\n"
    "SECTION is a section name of the --file file, or FILE|SECTION for a file\n"
    "beside the kwendel program. The scramblers hide values; they protect nothing.\n";

}  // namespace

int cmd_ini(Args &args) {
  if (args.wants_help()) return std::fputs(kHelp, stdout), kOk;
  const std::string file = args.option("file");
  const bool have_file = !file.empty();
  if (have_file) {
    const std::string absolute = host::absolute(file);
    const std::string relative = absolute.empty() ? "" : host::relative_to(host::executable_dir(), absolute);
    if (relative.empty()) fail(file + ": cannot be reached from the kwendel folder");
    if (!KW_SetIniPath_Ex(relative.c_str())) fail("the executable's folder is not known");
  }
  const std::string command = args.next("ini command (get, set, del, del-section, sections, keys, get-hex, set-hex, get-enc, set-enc)");
  auto must_exist = [&] {
    if (!have_file) return;
    FILE *f = std::fopen(host::absolute(file).c_str(), "rb");
    if (!f) fail(file + ": no such file");
    std::fclose(f);
  };
  if (command == "get") {
    const std::string section = Section(args, have_file), key = Key(args);
    args.done();
    must_exist();
    std::vector<char> buf(65536);
    KW_ReadIniString_Ex(section.c_str(), key.c_str(), buf.data(), static_cast<uint32_t>(buf.size()));
    std::printf("%s\n", buf.data());
  } else if (command == "set") {
    const std::string section = Section(args, have_file), key = Key(args), value = args.next("VALUE");
    args.done();
    if (value.empty()) usage("an empty value is not stored; use del to remove a key");
    KW_WriteIniString_Ex(section.c_str(), key.c_str(), value.c_str());
  } else if (command == "del") {
    const std::string section = Section(args, have_file), key = Key(args);
    args.done();
    KW_Ini_DeleteKey_Ex(section.c_str(), key.c_str());
  } else if (command == "del-section") {
    const std::string section = Section(args, have_file, false);
    args.done();
    KW_Ini_DeleteSection_Ex(section.c_str());
  } else if (command == "sections") {
    const std::string prefix = args.next_or("");
    args.done();
    if (!have_file) usage("sections needs --file PATH");
    must_exist();
    std::vector<char> slots(5001 * 100);  // the 10,000-byte name list holds at most 5,000
    const uint16_t n = KW_GetSections_Ex(slots.data(), prefix.c_str());
    for (uint16_t k = 0; k < n; ++k)
      if (slots[100 * k]) std::printf("%s\n", &slots[100 * k]);
  } else if (command == "keys") {
    const std::string max_text = args.option("max", "1000");
    const std::string section = Section(args, have_file);
    args.done();
    must_exist();
    const auto max = static_cast<int32_t>(parse_int(max_text, "--max", 1, 60000));
    std::vector<char> records(150 * static_cast<std::size_t>(max));
    const uint16_t n = KW_GetAllKeys_Ex(section.c_str(), records.data(), max);
    for (uint16_t k = 0; k < n; ++k) {
      const char *r = &records[150 * k];
      if (r[0] || r[50]) std::printf("%s=%s\n", r, r + 50);
    }
  } else if (command == "get-hex" || command == "get-enc") {
    const std::string size_text = args.option("size", "256");
    const std::string scrambler = args.option("scrambler", "second");
    const std::string section = Section(args, have_file), key = Key(args);
    args.done();
    must_exist();
    const auto size = static_cast<int32_t>(parse_int(size_text, "--size", 1, 32767));
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    int32_t n = size;
    if (command == "get-hex") {
      n = KW_ini_ReadHex_Ex(section.c_str(), key.c_str(), data.data(), static_cast<uint32_t>(size));
    } else if (scrambler == "first") {
      KW_ReadIniEnc_Ex(section.c_str(), key.c_str(), data.data(), size);
    } else if (scrambler == "second") {
      KW_ReadIniEnc_ExB3A7(section.c_str(), key.c_str(), data.data(), size);
    } else if (scrambler == "lockinfo") {
      KW_ReadIniEnc(section.c_str(), key.c_str(), data.data(), size);
    } else {
      usage("--scrambler is first, second or lockinfo");
    }
    if (command == "get-enc") {  // the block's length is not stored: drop trailing zeros
      while (n > 0 && data[static_cast<std::size_t>(n) - 1] == 0) --n;
    }
    PrintHex(data.data(), static_cast<std::size_t>(n));
  } else if (command == "set-hex" || command == "set-enc") {
    const std::string scrambler = args.option("scrambler", "second");
    const std::string section = Section(args, have_file), key = Key(args);
    const auto data = HexArgument(args);
    args.done();
    if (data.empty() || data.size() > 32767) usage("a block holds 1 to 32,767 bytes");
    const auto n = static_cast<int32_t>(data.size());
    if (command == "set-hex") {
      if (!KW_ini_WriteHex_Ex(section.c_str(), key.c_str(), data.data(), n)) fail("not stored");
    } else if (scrambler == "first") {
      KW_WriteIniEnc_Ex(section.c_str(), key.c_str(), data.data(), n);
    } else if (scrambler == "second") {
      KW_WriteIniEnc_ExB3A7(section.c_str(), key.c_str(), data.data(), n);
    } else if (scrambler == "lockinfo") {
      KW_WriteIniEnc(section.c_str(), key.c_str(), data.data(), n);
    } else {
      usage("--scrambler is first, second or lockinfo");
    }
  } else {
    usage("unknown ini command " + command);
  }
  return kOk;
}

}  // namespace cli
