// kwendel ini get, get-hex, get-enc: a value, or a stored byte block as hex.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "ini.h"
#include "kwendel.h"

namespace cli {
namespace ini {

namespace {

// resolve_target has to run before the reads: it makes the file the library's default path, and
// key_listed takes no target, so that path is its way to the file.
void run_get(const Options &o) {
  const std::string section = section_of(o);
  check_name(o.key, "key");
  const Target t = resolve_target(o, section);
  check_target(o, t, Need::kExistingFile);
  const std::string value = read_value(t, section, o.key);
  // An empty value can mean a "key=" line or no such key. Only then are the key names listed; a
  // key that is there prints as an empty value.
  if (value.empty() && !key_listed(section, o.key))
    fail(o.key + ": not found in section " + section_name(section));
  write_line(value);
}

// A block is at most 32,767 bytes, which one Hex2Char call takes.
void print_hex(const std::uint8_t *data, std::size_t n) {
  // The extra character leaves room for a terminator and the resize drops it: 3 bytes take a
  // buffer of 7 and print 6 digits.
  std::string text(2 * n + 1, '\0');
  if (n) Hex2Char(data, &text[0], static_cast<std::int32_t>(n));
  text.resize(2 * n);
  write_line(text);
}

// The stored text of a block: hex digits, two a byte.
std::size_t stored_block_size(const Target &t, const std::string &section, const std::string &key) {
  const std::string text = read_value(t, section, key);
  if (text.empty() && !key_listed(section, key))
    fail(key + ": not found in section " + section_name(section));
  // An odd digit count is refused, so the halving is exact: "0A1F" is 2 bytes. An empty value
  // whose key is listed passes as a block of 0 bytes.
  if (text.size() % 2 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    fail(key + ": the stored value is not hex text");
  return text.size() / 2;
}

// Reads a block of `stored` bytes, or --size of them; says so when the block
// is longer than the library reads.
template <typename ReadFn>
void print_block(const Options &o, std::size_t stored, ReadFn read) {
  std::size_t n = stored;
  // --size can only lower the count: of 10 stored bytes, 4 gives 4 and 20 gives 10.
  if (o.size_option->count())
    n = std::min(n, static_cast<std::size_t>(parse_int(o.size, "--size", 1, kMaxBlock)));
  // Tested after --size, so a long block read in part on purpose is no failure. With 40,000 bytes
  // stored and no --size, 32,767 are printed first and then the command fails.
  const bool cut = n > kMaxBlock;
  if (cut) n = kMaxBlock;
  std::vector<std::uint8_t> data(n);
  // The count that comes back is what print_hex takes from data, so a read must not return more
  // than it was given room for.
  if (n) n = read(data.data(), n);
  print_hex(data.data(), n);
  if (cut)
    fail("the block holds " + std::to_string(stored) + " bytes; the library reads 32,767 of them");
}

void run_block_read(const Options &o, bool scrambled) {
  std::string section = section_of(o);
  check_name(o.key, "key");
  const Scrambler s = scrambler_of(o.scrambler);
  const Target t = resolve_target(o, section);
  check_target(o, t, Need::kExistingFile);
  const std::size_t stored = stored_block_size(t, section, o.key);
  if (!scrambled) {
    print_block(o, stored, [&](std::uint8_t *data, std::size_t n) {
      return static_cast<std::size_t>(
          KW_ini_ReadHex_Ex(section.c_str(), o.key.c_str(), data, static_cast<uint32_t>(n)));
    });
    return;
  }
  // Done after the size is read, which uses the section as given; only the LockInfo.dll call needs
  // the file named in it.
  if (s == Scrambler::kLockInfo) section = lock_info_section(t, section);
  print_block(o, stored, [&](std::uint8_t *data, std::size_t n) {
    read_scrambled(s, section, o.key, data, n);
    return n;
  });
}

}  // namespace

void add_get(const Commands &c) {
  auto *get = c.add("get", "print a value; status 1 when the key is missing");
  c.entry_operands(get);
  get->callback([o = c.options] { run_get(*o); });
}

void add_block_read(const Commands &c, bool scrambled) {
  auto *read = scrambled ? c.add("get-enc", "print a scrambled byte block as hex")
                         : c.add("get-hex", "print a stored byte block as hex");
  c.entry_operands(read);
  Options &o = *c.options;
  auto *size = read->add_option("-n,--size", o.size, "at most this many bytes (all by default)")
                   ->type_name("N");
  if (scrambled) add_scrambler_option(read, o);
  // Both block commands share one Options but have a --size each. Setting size_option when the
  // command runs makes print_block ask the option of that command, not of the one added last.
  read->callback([o = c.options, scrambled, size] {
    o->size_option = size;
    run_block_read(*o, scrambled);
  });
}

}  // namespace ini
}  // namespace cli
