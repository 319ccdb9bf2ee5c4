// kwendel ini set, del, del-section, set-hex, set-enc. Every write is made
// while signals wait (host::SignalHold) and read back; what does not read
// back as given fails.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "ini.h"
#include "kwendel.h"

namespace cli {
namespace ini {

namespace {

constexpr std::size_t kStdinPiece = 1 << 16;

// Standard input, less one final line break.
std::string stdin_value() {
  std::string value;
  Input in("-");
  std::vector<char> buf(kStdinPiece);
  while (const std::size_t n = in.read(buf.data(), buf.size())) value.append(buf.data(), n);
  // The \n goes first and then a \r before it, so \r\n counts as one break. Of "abc\n\n" one \n
  // stays, which check_writable then refuses.
  if (!value.empty() && value.back() == '\n') value.pop_back();
  if (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}

// A value in matching quotes reads back without them, as Windows reads it.
std::string as_read_back(const std::string &value) {
  // The length test keeps a lone quote from matching itself. "a b" gives a b, while mixed quotes,
  // as in "a', stay as they are.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// The bytes check_target refuses in a file: what is written must read again.
void check_text_bytes(const std::string &text, const char *what) {
  // Without the unsigned cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char
  // is signed and be refused as control bytes.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && !is_blank(c)) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(c));
      fail(std::string("a control byte (") + byte + ") in the " + what +
           ": the file would no longer read as text");
    }
}

// The value must not be empty, since front() and back() are undefined on an empty string; run_set
// turns that case away first.
void check_writable(const std::string &section, const std::string &key, const std::string &value) {
  check_text_bytes(section, "section name");
  check_text_bytes(key, "key name");
  check_text_bytes(value, "value");
  // An INI line splits at its first =, so key a=b with value c would read as key a with value b=c.
  if (key.find('=') != std::string::npos) fail("a key name cannot hold \"=\": " + key);
  if (key[0] == '[' || key[0] == ';') fail("a key name cannot begin with \"[\" or \";\": " + key);
  if (section.find_first_of("\r\n") != std::string::npos) fail("a line break in a section name");
  if (value.find_first_of("\r\n") != std::string::npos)
    fail("a value with a line break does not read back; it would split into other entries");
  if (is_blank(value.front()) || is_blank(value.back()))
    fail(
        "white space at the ends of a value does not read back; wrap the value in quotes to keep "
        "it");
}

// Collects the decoded pieces and tests the size after each one, so oversized input stops early
// instead of being held in memory whole.
std::vector<std::uint8_t> block_argument(const std::string &text) {
  std::vector<std::uint8_t> data;
  decode_hex(text, [&](const std::uint8_t *p, std::size_t n) {
    data.insert(data.end(), p, p + n);
    if (data.size() > kMaxBlock) fail("a block holds at most 32,767 bytes");
  });
  if (data.empty()) usage("a block holds 1 to 32,767 bytes");
  return data;
}

void run_set(const Options &o) {
  const std::string section = section_of(o);
  check_name(o.key, "key");
  const std::string value = o.value == "-" ? stdin_value() : o.value;
  if (value.empty()) usage("an empty value is not stored; use del to remove a key");
  check_writable(section, o.key, value);
  const Target t = resolve_target(o, section);
  check_target(o, t, Need::kFolder);
  {
    // The inner braces end the hold once the write returns, before the read-back. That read-back
    // alone decides whether the set worked.
    const host::SignalHold hold;
    KW_WriteIniString_Ex(section.c_str(), o.key.c_str(), value.c_str());
  }
  const std::string back = read_value(t, section, o.key);
  if (back != as_read_back(value)) not_done(t, "the value was not stored", back);
}

void run_del(const Options &o) {
  const std::string section = section_of(o);
  check_name(o.key, "key");
  const Target t = resolve_target(o, section);
  // A delete has nothing to work on without a file, hence kExistingFile where the writes ask for
  // kFolder.
  check_target(o, t, Need::kExistingFile);
  {
    const host::SignalHold hold;
    KW_Ini_DeleteKey_Ex(section.c_str(), o.key.c_str());
  }
  // The test is that the key is gone, so it also passes for a key that was not there before.
  if (key_listed(section, o.key)) not_done(t, "not deleted", "");
}

void run_del_section(const Options &o) {
  const std::string section = section_of(o, false);
  const Target t = resolve_target(o, section);
  check_target(o, t, Need::kExistingFile);
  {
    const host::SignalHold hold;
    KW_Ini_DeleteSection_Ex(section.c_str());
  }
  if (section_listed(t, section)) not_done(t, "not deleted", "");
}

void run_block_write(const Options &o, bool scrambled) {
  std::string section = section_of(o);
  check_name(o.key, "key");
  check_text_bytes(section, "section name");
  check_text_bytes(o.key, "key name");
  const Scrambler s = scrambler_of(o.scrambler);
  const std::vector<std::uint8_t> data = block_argument(o.value);
  const Target t = resolve_target(o, section);
  check_target(o, t, Need::kFolder);
  // lock_info_section may replace section below, for the scrambled write and read alike. The raw
  // text is still looked up under the name first given, so that is kept here.
  const std::string plain_section = section;
  std::vector<std::uint8_t> back(data.size());
  // No inner braces here: the hold lasts to the end of the function and covers the reads as well
  // as the write.
  const host::SignalHold hold;
  if (!scrambled) {
    if (!KW_ini_WriteHex_Ex(section.c_str(), o.key.c_str(), data.data(),
                            static_cast<int32_t>(data.size())))
      not_done(t, "the block was not stored", "");
    KW_ini_ReadHex_Ex(section.c_str(), o.key.c_str(), back.data(),
                      static_cast<uint32_t>(back.size()));
  } else {
    if (s == Scrambler::kLockInfo) section = lock_info_section(t, section);
    write_scrambled(s, section, o.key, data);
    read_scrambled(s, section, o.key, back.data(), back.size());
  }
  // Comparing bytes is not enough. A read that fills nothing leaves back all zero, which equals a
  // block of zero bytes, and digits beyond the block would go unseen. The length settles both: 2
  // bytes must be stored as exactly 4 hex digits.
  const std::string stored = read_value(t, plain_section, o.key);
  if (back != data || stored.size() != 2 * data.size())
    not_done(t, "the block was not stored", stored);
}

}  // namespace

void add_set(const Commands &c) {
  auto *set = c.add("set", "store a value and check it reads back");
  c.entry_operands(set);
  add_operand(set, "VALUE", c.options->value,
              "the value (- for standard input, one final line break dropped)");
  // The callback runs after parsing has filled the options. It keeps its own copy of c.options, as
  // c is only a reference.
  set->callback([o = c.options] { run_set(*o); });
}

void add_deletes(const Commands &c) {
  auto *del = c.add("del", "remove a key");
  c.entry_operands(del);
  del->callback([o = c.options] { run_del(*o); });

  auto *del_section = c.add("del-section", "remove a section and its keys");
  c.section_operand(del_section);
  del_section->callback([o = c.options] { run_del_section(*o); });
}

void add_block_write(const Commands &c, bool scrambled) {
  auto *write = scrambled ? c.add("set-enc", "store bytes scrambled as hex text")
                          : c.add("set-hex", "store bytes as hex text");
  c.entry_operands(write);
  add_operand(write, "HEX", c.options->value,
              "the bytes as hex text, 1 to 32,767 (- for standard input)");
  if (scrambled) add_scrambler_option(write, *c.options);
  write->callback([o = c.options, scrambled] { run_block_write(*o, scrambled); });
}

}  // namespace ini
}  // namespace cli
