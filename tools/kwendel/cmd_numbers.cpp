// kwendel bcd, int2str, str2int: one number at a time, or one a line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

// Turns single numbers into packed BCD, hex text or decimal text by handing checked input to the
// library's converters. add_numbers registers the commands, and their callbacks run a converter on
// the operand, or on one line at a time when it is "-". The range and digit checks come before the
// library calls, so those calls see just values that fit their types.
std::string bcd_encode(const std::string &value) {
  const auto in = static_cast<std::uint8_t>(parse_int(value, "value", 0, 99));
  std::uint8_t out = 0;
  hex2BCD(&in, &out, 1);
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", out);
  return text;
}

std::string bcd_decode(const std::string &value) {
  // Takes decimal or 0x hex: "0x12" gives 12, while plain "18" is the same byte and gives 12 too.
  const auto in = static_cast<std::uint8_t>(parse_int(value, "byte", 0, 255));
  if ((in >> 4) > 9 || (in & 15) > 9) {
    // A value typed without 0x gets a hint: "26" is the byte 0x1A, whose low digit is 10, so the
    // message asks whether 0x26 was meant.
    const bool decimal = value.find_first_not_of("0123456789") == std::string::npos;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", in);
    usage("not a packed BCD byte (a digit above 9): " + value +
          (decimal ? " is " + std::string(hex) + "; did you mean 0x" + value + "?" : ""));
  }
  std::uint8_t out = 0;
  BCD2hex(&in, &out, 1);
  return std::to_string(out);
}

void add_bcd(CLI::App &app) {
  auto *cmd = app.add_subcommand("bcd", "numbers to packed BCD and back");
  cmd->require_subcommand(1);
  struct Mode {
    const char *name, *summary, *operand;
    std::string (*convert)(const std::string &);
  };
  // Static because the callbacks hold references into this table and run after add_bcd has
  // returned.
  static const Mode kModes[] = {
      {"encode", "numbers 0 to 99 to packed BCD bytes",
       "numbers (- for one a line from standard input)", bcd_encode},
      {"decode", "packed BCD bytes (0x12) to numbers",
       "bytes (- for one a line from standard input)", bcd_decode},
  };
  for (const Mode &mode : kModes) {
    auto *sub = cmd->add_subcommand(mode.name, mode.summary);
    // The option writes into this vector and the callback reads it later; the callback's copy of
    // the pointer keeps it alive.
    auto values = std::make_shared<std::vector<std::string>>();
    sub->add_option("VALUE", *values, mode.operand)->required()->type_name("");
    sub->callback([values, &mode] {
      if (values->size() == 1 && values->front() == "-") {
        one_or_each_line("-", mode.convert);
        return;
      }
      // Written once after the loop, so a value that is refused leaves no half line on the output.
      std::string line;
      for (const std::string &v : *values) {
        if (v == "-") usage("- stands alone: it reads every value from standard input");
        line += (line.empty() ? "" : " ") + mode.convert(v);
      }
      write_line(line);
    });
  }
}

void add_int2str(CLI::App &app) {
  auto *cmd = app.add_subcommand("int2str", "a number as upper-case hex text");
  struct Options {
    std::string prefix, width = "0", value;
  };
  auto o = std::make_shared<Options>();
  cmd->add_option("-p,--prefix", o->prefix, "text before the digits, at most 91 characters")
      ->type_name("TEXT");
  cmd->add_option("-w,--width", o->width, "at least 2, 4, 6 or 8 digits")->type_name("N");
  add_operand(cmd, "VALUE", o->value,
              "-2147483648 to 4294967295, decimal or 0x hex (- for one a line)");
  cmd->callback([o] {
    const auto width = static_cast<int32_t>(parse_int(o->width, "--width", 0, 8));
    // The range check leaves 0 to 8 and this drops the odd ones. 0, the default, passes and asks
    // for no minimum.
    if (width % 2) usage("--width is 2, 4, 6 or 8");
    if (o->prefix.size() > 91) usage("the prefix holds at most 91 characters");
    one_or_each_line(o->value, [&](const std::string &text) {
      // The range joins signed and unsigned 32-bit numbers; the cast keeps the low 32 bits, so -1
      // and 4294967295 both give FFFFFFFF.
      const auto value = parse_int(text, "value", -2147483648LL, 4294967295LL);
      return std::string(Int2Str(nullptr, static_cast<uint32_t>(value), o->prefix.c_str(), width));
    });
  });
}

std::string hex_text_value(const std::string &text) {
  const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = prefixed ? text.substr(2) : text;
  const char *kHexDigits = "0123456789abcdefABCDEF";
  if (digits.empty() || digits.find_first_not_of(kHexDigits) != std::string::npos)
    usage("not hex text: \"" + text + "\"");
  if (text.size() > 10) usage("more than 10 characters, the most Str2Int reads: " + text);
  // Leading zeros do not count towards the 32 bits: "0012345678" has 8 digits left and passes,
  // "123456789" has 9 and is refused. Text of zeros alone finds no first digit and passes.
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos && digits.size() - first > 8) usage("more than 32 bits: " + text);
  return std::to_string(Str2Int(text.c_str()));
}

void add_str2int(CLI::App &app) {
  auto *cmd = app.add_subcommand("str2int", "hex text as a number");
  cmd->footer("At most 10 characters, 0x allowed, a value of at most 32 bits.");
  auto text = std::make_shared<std::string>();
  add_operand(cmd, "HEXTEXT", *text, "the hex text (- for one a line from standard input)");
  cmd->callback([text] { one_or_each_line(*text, hex_text_value); });
}

}  // namespace

void add_numbers(CLI::App &app) {
  add_bcd(app);
  add_int2str(app);
  add_str2int(app);
}

}  // namespace cli
