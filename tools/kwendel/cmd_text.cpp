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

void add_trim(CLI::App &app) {
  auto text = std::make_shared<std::string>();
  auto *trim = app.add_subcommand("trim", "cut trailing characters that are not letters or digits");
  add_operand(trim, "TEXT", *text, "the text");
  trim->callback([text] {
    std::vector<char> buf(text->begin(), text->end());
    buf.push_back('\0');
    KW_MyTrim(buf.data());
    write_line(buf.data());
  });
  auto *trimzero =
      app.add_subcommand("trimzero", "drop leading zeros of dotted groups (192.168.001.010)");
  add_operand(trimzero, "TEXT", *text, "the text");
  trimzero->callback([text] {
    std::vector<char> buf(text->begin(), text->end());
    buf.resize(std::max<std::size_t>(buf.size() + 1, 100), '\0');
    KW_TrimZero(buf.data());
    write_line(buf.data());
  });
}

void add_code(CLI::App &app) {
  auto *cmd = app.add_subcommand("code", "the tagged digit code of a text");
  cmd->footer("The code hides text from a casual look; it protects nothing.");
  cmd->require_subcommand(1);
  auto text = std::make_shared<std::string>();
  for (int mode : {1, 2}) {
    auto *sub = mode == 1 ? cmd->add_subcommand("encode",
                                                "a text (letters, digits, at most 38) to its code")
                          : cmd->add_subcommand("decode", "a code back to its text");
    add_operand(sub, mode == 1 ? "TEXT" : "CODE", *text, "at most 99 characters");
    sub->callback([text, mode] {
      if (text->size() > 99) usage("at most 99 characters");
      char in[128] = {}, out[100] = {};
      std::memcpy(in, text->c_str(), text->size());
      KW_AsciiConvert(mode, out, in);
      if (mode == 1 && !out[0])
        fail("cannot code this text: characters below '0' (blank, -, ., ...) or longer than 38");
      write_line(out);
    });
  }
}

void add_scramble(CLI::App &app) {
  auto *cmd = app.add_subcommand("scramble", "byte scramblers with a key");
  cmd->footer("Scrambled bytes go to standard output. This hides data; it protects nothing.");
  cmd->require_subcommand(1);
  struct Options {
    std::string key, file = "-";
  };
  auto o = std::make_shared<Options>();
  cmd->add_option("-k,--key", o->key, "the key, 0 to 255")->type_name("K")->required();
  struct Mode {
    const char *name, *summary;
    void(KWAPI *run)(uint8_t *, uint32_t, uint8_t);
  };
  static const Mode kModes[] = {{"xor", "xor every byte with the key", KW_SimpleXOR},
                                {"encrypt", "scramble with the key", KW_SimpleEncrypt},
                                {"decrypt", "undo encrypt", KW_SimpleDecrypt}};
  for (const Mode &mode : kModes) {
    auto *sub = cmd->add_subcommand(mode.name, mode.summary)->fallthrough();
    add_operand(sub, "FILE", o->file, "the bytes (- for standard input)", false);
    sub->callback([o, &mode] {
      const auto key = static_cast<std::uint8_t>(parse_int(o->key, "--key", 0, 255));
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
  add_operand(cmd, "MS", *ms, "0 to 86400000, fractions too");
  cmd->callback([ms] {
    const double value = parse_double(*ms, "delay");
    if (!(value >= 0) || value > 86400000.0) usage("the delay is 0 to 86,400,000 ms");
    KW_AccurateDelayMs(value);
  });
}

void add_clip(CLI::App &app) {
  auto *cmd = app.add_subcommand("clip", "put a text on the clipboard");
  auto text = std::make_shared<std::string>();
  add_operand(cmd, "TEXT", *text, "the text (- for all of standard input)");
  cmd->callback([text] {
    std::string value = *text;
    if (value == "-") {
      value.clear();
      Input in("-");
      char buf[1 << 16];
      while (const std::size_t n = in.read(buf, sizeof buf)) value.append(buf, n);
    }
    if (value.find('\0') != std::string::npos)
      fail("standard input holds a NUL byte, which ends a clipboard text");
    if (!CopyToClipboard(value.c_str()))
      fail("the clipboard could not be opened (no display or clipboard tool?)");
  });
}

}  // namespace

void add_text(CLI::App &app) {
  add_trim(app);
  add_code(app);
  add_scramble(app);
  add_delay(app);
  add_clip(app);
}

}  // namespace cli
