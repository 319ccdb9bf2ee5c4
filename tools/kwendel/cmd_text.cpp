// kwendel trim, trimzero, code, scramble, delay, clip.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

// KW_TrimZero's limit: 99 characters before the first blank.
constexpr std::size_t kTrimZeroRoom = 99;

// KW_MyTrim edits its argument in place, so it gets a writable copy with its own terminator; the
// result is read back up to the NUL.
std::string trim(const std::string &text) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  KW_MyTrim(buf.data());
  return buf.data();
}

// Leading zeros dropped from each dotted group, as KW_TrimZero drops them,
// except that a group of zeros keeps one: 10.0.0.1 stays an address, where
// the library's call gives 10...1.
std::string trimzero(const std::string &text) {
  // With no blank, find gives npos and substr takes the whole text.
  const std::string head = text.substr(0, text.find(' '));
  if (head.size() > kTrimZeroRoom)
    fail("longer than the " + std::to_string(kTrimZeroRoom) +
         " characters trimzero takes before a blank: " + std::to_string(head.size()));
  // Padded with NULs to 100 bytes, so even a head of 99 characters is terminated when the library
  // edits it in place.
  std::vector<char> buf(head.begin(), head.end());
  buf.resize(kTrimZeroRoom + 1, '\0');
  KW_TrimZero(buf.data());
  const std::string trimmed = buf.data();
  // The call keeps every dot, so group k of the result is group k of the input.
  std::string out;
  // Two cursors walk in step: at in the trimmed text, from in the input. Both move one group at a
  // time.
  std::size_t from = 0, at = 0;
  for (;;) {
    const std::size_t end = trimmed.find('.', at), in_end = head.find('.', from);
    const std::string group = trimmed.substr(at, end == std::string::npos ? end : end - at);
    // Tells a group the call emptied from one that was empty in the input. "192.000.01" comes back
    // as "192..1"; its middle group had digits, so it becomes "0" and the result is "192.0.1". In
    // "1..2" the middle group had none and stays empty.
    const bool had_digits = (in_end == std::string::npos ? head.size() : in_end) > from;
    out += group.empty() && had_digits ? "0" : group;
    if (end == std::string::npos) break;
    out += '.';
    at = end + 1;
    from = in_end + 1;
  }
  return out;
}

void add_trim(CLI::App &app) {
  // Both commands bind this one string, and each callback shares its ownership, so it is still
  // there when the command line is parsed.
  auto text = std::make_shared<std::string>();
  auto *trim_cmd =
      app.add_subcommand("trim", "cut trailing characters that are not letters or digits");
  add_operand(trim_cmd, "TEXT", *text, "the text (- for one a line from standard input)");
  trim_cmd->callback([text] { one_or_each_line(*text, trim); });
  auto *trimzero_cmd =
      app.add_subcommand("trimzero", "drop leading zeros of dotted groups (192.168.001.010)");
  trimzero_cmd->footer(
      "The text is cut at its first blank; a group of zeros keeps one (10.0.0.1).\n"
      "At most 99 characters before the blank.");
  add_operand(trimzero_cmd, "TEXT", *text, "the text (- for one a line from standard input)");
  trimzero_cmd->callback([text] { one_or_each_line(*text, trimzero); });
}

// The code takes printable ASCII from "0" up; the library would also take
// bytes from 0x80, whose codes may not decode back.
std::string code_encode(const std::string &text) {
  if (text.size() > 38) fail("at most 38 characters");
  for (const unsigned char c : text)
    if (c < '0' || c > '~')
      fail(c >= 0x80 ? "cannot code this text: only ASCII characters from '0' to '~'"
                     : "cannot code this text: characters below '0' (blank, -, ., ...)");
  // Zero-filled, so the copy below needs no terminator of its own: at most 38 of the 128 bytes are
  // used.
  char in[128] = {}, out[100] = {};
  std::memcpy(in, text.c_str(), text.size());
  KW_AsciiConvert(1, out, in);
  // An empty result is taken as the library refusing the text.
  if (!out[0]) fail("cannot code this text");
  return out;
}

// Only a tagged code that the text gives back: any other digits would
// decode to some bytes.
std::string code_decode(const std::string &code) {
  // 99 characters leave room for the terminator in the 128-byte input buffer.
  if (code.size() > 99) fail("at most 99 characters");
  if (code.size() < 2 || code.compare(0, 2, "18") != 0 ||
      code.find_first_not_of("0123456789-") != std::string::npos)
    fail("not a code: a code is 18 followed by digits in groups split by -");
  char in[128] = {}, out[100] = {};
  std::memcpy(in, code.c_str(), code.size());
  KW_AsciiConvert(2, out, in);
  const std::string text = out;
  // The decoded bytes are checked against code_encode's own range first. When one falls outside,
  // the test below stops before code_encode runs, and the message is about the code rather than
  // about characters the user never typed.
  bool codes_back = true;
  for (const unsigned char c : text) codes_back = codes_back && c >= '0' && c <= '~';
  // The round trip is what accepts a code: the text must encode to exactly the digits given, so a
  // second spelling of the same text is refused.
  if (!codes_back || code_encode(text) != code) fail("not a code of a text: " + code);
  return text;
}

void add_code(CLI::App &app) {
  auto *cmd = app.add_subcommand("code", "the tagged digit code of a text");
  cmd->footer("The code hides text from a casual look; it protects nothing.");
  cmd->require_subcommand(1);
  auto text = std::make_shared<std::string>();
  auto *encode = cmd->add_subcommand(
      "encode", "a text (ASCII letters, digits and signs from 0 up, at most 38) to its code");
  add_operand(encode, "TEXT", *text, "the text (- for one a line from standard input)");
  encode->callback([text] { one_or_each_line(*text, code_encode); });
  auto *decode = cmd->add_subcommand("decode", "a code back to its text");
  add_operand(decode, "CODE", *text, "the code (- for one a line from standard input)");
  decode->callback([text] { one_or_each_line(*text, code_decode); });
}

void add_scramble(CLI::App &app) {
  auto *cmd = app.add_subcommand("scramble", "byte scramblers with a key");
  cmd->footer("Scrambled bytes go to standard output. This hides data; it protects nothing.");
  cmd->require_subcommand(1);
  // file starts as "-", so a run that leaves FILE out works on standard input.
  struct Options {
    std::string key, file = "-";
  };
  auto o = std::make_shared<Options>();
  cmd->add_option("-k,--key", o->key, "the key, 0 to 255")->type_name("K")->required();
  struct Mode {
    const char *name, *summary;
    void(KWAPI *run)(uint8_t *, uint32_t, uint8_t);
  };
  // Static, as the callbacks keep a reference to their row. The three functions share one
  // signature, so one callback body serves them.
  static const Mode kModes[] = {{"xor", "xor every byte with the key", KW_SimpleXOR},
                                {"encrypt", "scramble with the key", KW_SimpleEncrypt},
                                {"decrypt", "undo encrypt", KW_SimpleDecrypt}};
  for (const Mode &mode : kModes) {
    // fallthrough lets --key, which belongs to scramble, also come after the name of the mode.
    auto *sub = cmd->add_subcommand(mode.name, mode.summary)->fallthrough();
    add_operand(sub, "FILE", o->file, "the bytes (- for standard input)", false);
    sub->callback([o, &mode] {
      const auto key = static_cast<std::uint8_t>(parse_int(o->key, "--key", 0, 255));
      // The pieces arrive as const bytes and the scramblers work in place, so each piece is copied
      // here first. The vector is kept across pieces to reuse its memory; a piece is at most 1 MiB
      // as asked for below.
      std::vector<std::uint8_t> block;
      for_each_piece(o->file, 1 << 20, [&](const std::uint8_t *p, std::size_t n) {
        block.assign(p, p + n);
        mode.run(block.data(), static_cast<uint32_t>(n), key);
        write_out(block.data(), n);
      });
    });
  }
}

void add_delay(CLI::App &app) {
  auto *cmd = app.add_subcommand("delay", "wait a number of milliseconds");
  auto ms = std::make_shared<std::string>();
  add_operand(cmd, "MS", *ms, "0 to 86400000, fractions too (- for one a line, in turn)");
  cmd->callback([ms] {
    const auto wait = [](const std::string &text) {
      const double value = parse_double(text, "delay");
      // Written as !(value >= 0) so that NaN is refused too: every comparison with NaN is false,
      // and value < 0 would let it through. The upper limit is 24 hours.
      if (!(value >= 0) || value > 86400000.0) usage("the delay is 0 to 86,400,000 ms");
      KW_AccurateDelayMs(value);
    };
    if (*ms != "-") {
      wait(*ms);
      return;
    }
    // Each line is waited for as soon as it is read, so the delays before a bad line have already
    // passed when it is reported.
    LineReader lines;
    std::string line;
    while (lines.next(line)) {
      try {
        wait(line);
      } catch (const Error &e) {
        // Puts the line number in front and sets the exit kind to kFailed, whatever kind the error
        // in the line had.
        throw Error{kFailed, "line " + std::to_string(lines.number()) + ": " + e.message};
      }
    }
  });
}

void add_clip(CLI::App &app) {
  auto *cmd = app.add_subcommand("clip", "put a text on the clipboard");
  auto text = std::make_shared<std::string>();
  add_operand(cmd, "TEXT", *text, "the text (- for all of standard input)");
  cmd->callback([text] {
    std::string value = *text;
    if (value == "-") {
      // Drops the "-" itself before the input is added.
      value.clear();
      Input in("-");
      char buf[1 << 16];
      while (const std::size_t n = in.read(buf, sizeof buf)) value.append(buf, n);
    }
    // The clipboard call takes a C string and would stop at the first NUL. Only standard input can
    // bring one, since a command-line argument ends there.
    if (value.find('\0') != std::string::npos)
      fail("standard input holds a NUL byte, which ends a clipboard text");
    if (!CopyToClipboard(value.c_str()))
      fail("the clipboard could not be opened (no display or clipboard tool?)");
  });
}

}  // namespace

// Called once with the top-level app; the order here is the order of registration.
void add_text(CLI::App &app) {
  add_trim(app);
  add_code(app);
  add_scramble(app);
  add_delay(app);
  add_clip(app);
}

}  // namespace cli
