// kwendel crc16, checksum, hex, dump, cstr: files and streams of bytes.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "convert/crc16.h"
#include "kwendel.h"

namespace cli {

namespace {

constexpr std::size_t kCrcPiece = 1 << 20;  // KW_CRC16_Get8 per piece, then combined
constexpr std::size_t kSumPiece = 32767;    // GenChekSum takes an int16_t count
constexpr std::size_t kHexPiece = 32766;    // Hex2Char takes at most 32,767 bytes a call
constexpr std::size_t kCstrPiece = 16160;   // the longest array text of one call, 16 a line
constexpr std::size_t kDumpPiece = 1 << 20, kDumpOut = 1 << 16;

// Six characters and the terminator fit for values up to 0xFFFF, the range of the 16-bit CRCs
// passed in.
std::string hex16(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// The CRC of bytes that come in any number of parts: KW_CRC16_Get8 over
// pieces of at most kCrcPiece bytes, combined in order.
class Crc16 {
 public:
  // Can be called repeatedly; the parts must come in stream order, since combine appends a piece
  // of m bytes to what came before. An n of 0 changes nothing.
  void add(const std::uint8_t *p, std::size_t n) {
    for (std::size_t off = 0; off < n; off += kCrcPiece) {
      const std::size_t m = std::min(kCrcPiece, n - off);
      const std::uint16_t piece = KW_CRC16_Get8(p + off, static_cast<int32_t>(m));
      // The first piece's CRC is taken as it is, as there is nothing before it to combine with.
      // For 2.5 MiB the loop takes 1 MiB, 1 MiB and 0.5 MiB and combines twice.
      crc_ = length_ ? kw::crc::combine(crc_, piece, m) : piece;
      length_ += m;
    }
  }
  std::uint16_t value() const { return crc_; }

 private:
  // Stays 0 when no byte is added, which is also the CRC-16/X-25 of empty input.
  std::uint16_t crc_ = 0;
  // Tested only for zero, to tell the first piece from later ones; crc_ cannot serve for that,
  // because a real CRC may be 0.
  std::uint64_t length_ = 0;
};

std::uint16_t text_crc(const std::string &text) {
  Crc16 crc;
  crc.add(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
  return crc.value();
}

std::uint16_t file_crc(const std::string &name) {
  Crc16 crc;
  // Pieces arrive no larger than kCrcPiece, so the loop in add runs once for each.
  for_each_piece(name, kCrcPiece, [&](const std::uint8_t *p, std::size_t n) { crc.add(p, n); });
  return crc.value();
}

// One result a file; with several files each line names its file, as
// sha256sum prints them.
void each_file(const std::vector<std::string> &files,
               const std::function<std::string(const std::string &)> &result) {
  for (const std::string &name : files) {
    // The result is complete before its line is written, so a file that fails prints no line of
    // its own; lines of the files before it have already been written.
    const std::string value = result(name);
    write_line(files.size() > 1 ? value + "  " + name : value);
  }
}

void add_crc16(CLI::App &app) {
  auto *cmd = app.add_subcommand("crc16", "CRC-16/X-25 of files, standard input or a text");
  cmd->footer(
      "Prints 0xXXXX; for several files one line a file, the CRC and the name. With\n"
      "--text -, one CRC a line for each line of standard input.");
  // The callback runs during parsing, after this function has returned, so the option values live
  // in shared pointers that the callback's captures keep alive. The other commands here hold their
  // values the same way.
  auto files = std::make_shared<std::vector<std::string>>();
  auto text = std::make_shared<std::string>();
  auto *file_option =
      cmd->add_option("FILE", *files, "the bytes to check (- for standard input)")->type_name("");
  auto *text_option =
      cmd->add_option("-t,--text", *text, "the CRC of this text (- for one text a line)")
          ->type_name("TEXT");
  text_option->excludes(file_option);
  cmd->callback([files, text, text_option] {
    // Tests whether the option was given, not whether its value is empty: --text "" asks for the
    // CRC of an empty text, not for standard input.
    if (text_option->count()) {
      one_or_each_line(*text, [](const std::string &t) { return hex16(text_crc(t)); });
      return;
    }
    if (files->empty()) files->push_back("-");
    each_file(*files, [](const std::string &name) { return hex16(file_crc(name)); });
  });
}

void add_checksum(CLI::App &app) {
  auto *cmd = app.add_subcommand("checksum", "8-bit additive checksum");
  cmd->footer(
      "Prints the byte sum modulo 256 (or its complement) as 0xXX; for several files\n"
      "one line a file, the sum and the name.");
  auto files = std::make_shared<std::vector<std::string>>();
  auto invert = std::make_shared<bool>(false);
  cmd->add_option("FILE", *files, "the bytes to sum (- for standard input)")->type_name("");
  cmd->add_flag("-i,--invert", *invert, "print the complement of the sum");
  cmd->callback([files, invert] {
    if (files->empty()) files->push_back("-");
    each_file(*files, [invert](const std::string &name) {
      std::uint8_t sum = 0;
      for_each_piece(name, kSumPiece, [&](const std::uint8_t *p, std::size_t n) {
        // Sums modulo 256 add up across pieces: 200 and 100 give 300, kept as 44. The piece size
        // keeps n within int16_t.
        sum = static_cast<std::uint8_t>(sum + GenChekSum(p, static_cast<int16_t>(n)));
      });
      char text[8];
      // Inverted once, after the last piece, since complements of partial sums would not add up to
      // the complement of the whole. ~ works on an int, so the cast cuts it back to one byte: 0x2C
      // becomes 0xD3.
      std::snprintf(text, sizeof text, "0x%02X", *invert ? static_cast<std::uint8_t>(~sum) : sum);
      return std::string(text);
    });
  });
}

void add_hex(CLI::App &app) {
  auto *cmd = app.add_subcommand("hex", "bytes to hex text and back");
  cmd->require_subcommand(1);
  auto *encode = cmd->add_subcommand("encode", "bytes to upper-case hex text");
  auto file = std::make_shared<std::string>("-");
  add_operand(encode, "FILE", *file, "the bytes (- for standard input)", false);
  encode->callback([file] {
    // Two digits a byte and one spare char; the write below takes exactly 2 * n, so nothing after
    // the digits reaches the output.
    std::vector<char> text(2 * kHexPiece + 1);
    for_each_piece(*file, kHexPiece, [&](const std::uint8_t *p, std::size_t n) {
      Hex2Char(p, text.data(), static_cast<int32_t>(n));
      write_out(text.data(), 2 * n);
    });
    // Written once after all pieces, so the hex text is a single line however long the input;
    // empty input gives just the line break.
    write_out("\n", 1);
  });
  auto *decode = cmd->add_subcommand("decode", "hex text to bytes on standard output");
  decode->footer(
      "White space between digits is skipped; anything else fails, naming its offset.\n"
      "A file or standard input is decoded as it is read; --text takes the hex text\n"
      "from the command line.");
  auto input = std::make_shared<std::string>("-");
  auto text = std::make_shared<std::string>();
  auto *file_option =
      add_operand(decode, "FILE", *input, "the hex text to read (- for standard input)", false);
  auto *text_option =
      decode->add_option("-t,--text", *text, "decode this hex text")->type_name("TEXT");
  text_option->excludes(file_option);
  decode->callback([input, text, text_option] {
    const auto out = [](const std::uint8_t *p, std::size_t n) { write_out(p, n); };
    if (text_option->count()) {
      // The text goes straight to the decoder, so "-" is not standard input here but a character
      // that is refused. finish must follow the last feed: it is what reports an odd digit count.
      HexDecoder decoder(out);
      decoder.feed(text->data(), text->size());
      decoder.finish();
    } else {
      decode_hex_file(*input, out);
    }
  });
}

void add_dump(CLI::App &app) {
  auto *cmd = app.add_subcommand("dump", "hex dump lines");
  cmd->footer("One line per WIDTH bytes, as KW_sprintfHex writes it.");
  // The numbers are kept as text so that parse_int checks them in the callback, which also admits
  // hex such as 0x20 for a width. The option pointers are set below, before the callback can run.
  struct Options {
    std::string file = "-", prefix, suffix, sep, group = "0", width = "16";
    CLI::Option *prefix_option, *suffix_option, *sep_option;
  };
  auto o = std::make_shared<Options>();
  add_operand(cmd, "FILE", o->file, "the bytes (- for standard input)", false);
  cmd->add_option("-w,--width", o->width, "bytes a line (1 to 65536, 16 by default)")
      ->type_name("N");
  cmd->add_option("-g,--group", o->group, "three blanks before every N bytes")->type_name("N");
  o->sep_option = cmd->add_option("-s,--sep", o->sep, "text between bytes")->type_name("TEXT");
  o->prefix_option = cmd->add_option("-p,--prefix", o->prefix, "text before the 0x of each line")
                         ->type_name("TEXT");
  o->suffix_option =
      cmd->add_option("--suffix", o->suffix, "text after each line")->type_name("TEXT");
  cmd->callback([o] {
    const auto group = static_cast<std::uint32_t>(parse_int(o->group, "--group", 0, 1 << 20));
    const auto width = static_cast<std::size_t>(parse_int(o->width, "--width", 1, 1 << 16));
    // An option given with empty text is passed on as "", one left out as a null pointer, so the
    // library can tell them apart.
    const bool has_prefix = o->prefix_option->count(), has_suffix = o->suffix_option->count(),
               has_sep = o->sep_option->count();
    // KW_sprintfHex is given no buffer size, so this must cover the longest line. Each byte takes
    // two digits, up to three blanks (all three when the group is 1) and one separator; the 8
    // covers the "0x" and the terminator. Width 16 without texts gives 88. A change to the line
    // format must be matched here.
    std::vector<char> line(o->prefix.size() + o->suffix.size() + width * (5 + o->sep.size()) + 8);
    // Read in pieces of whole lines, about 1 MiB, and print through one buffer.
    const std::size_t lines_a_piece = std::max<std::size_t>(1, kDumpPiece / width);
    std::string out;
    // Before each append `out` holds less than kDumpOut, so one more line and its break fit
    // without the string growing.
    out.reserve(kDumpOut + line.size() + 1);
    for_each_piece(o->file, width * lines_a_piece, [&](const std::uint8_t *p, std::size_t n) {
      for (std::size_t at = 0; at < n; at += width) {
        // Only the last line of the input can be shorter than the width.
        KW_sprintfHex(line.data(), has_prefix ? o->prefix.c_str() : nullptr, p + at,
                      static_cast<std::uint32_t>(std::min(width, n - at)),
                      has_suffix ? o->suffix.c_str() : nullptr, has_sep ? o->sep.c_str() : nullptr,
                      group);
        out += line.data();
        out += '\n';
        if (out.size() >= kDumpOut) {
          write_out(out.data(), out.size());
          out.clear();
        }
      }
    });
    // Writes what is left below the threshold; for empty input that is nothing, not even a line
    // break.
    write_out(out.data(), out.size());
  });
}

void add_cstr(CLI::App &app) {
  auto *cmd = app.add_subcommand("cstr", "C array initialiser text of the bytes");
  cmd->footer("16 bytes a line, CR LF line ends, as KW_sprintfToCstr writes it.");
  auto file = std::make_shared<std::string>("-");
  add_operand(cmd, "FILE", *file, "the bytes (- for standard input)", false);
  cmd->callback([file] {
    // Pieces of 16,160 bytes end on whole lines, so their texts join into the
    // text one call would give for the whole input.
    bool any = false;
    for_each_piece(*file, kCstrPiece, [&any](const std::uint8_t *p, std::size_t n) {
      // The opening brace waits for the first bytes, so a refused empty input leaves standard
      // output empty.
      if (!any) write_out("{", 1);
      any = true;
      const char *text = KW_sprintfToCstr(nullptr, p, static_cast<int32_t>(n));
      // Skips the leading "{" and drops the closing "};" that each call's text has: of 10
      // characters, the 7 from index 1 to 7 are written. The braces of the whole array are written
      // once, around all pieces. The text is used up before the next call to KW_sprintfToCstr.
      write_out(text + 1, std::strlen(text) - 3);
    });
    // "{};" compiles only from C23 on, and an array of no bytes has no size
    // in C: an empty input is refused rather than given text that fails.
    if (!any) fail("an empty input has no C array text (C needs at least one element)");
    write_out("};\n", 3);
  });
}

}  // namespace

void add_bytes(CLI::App &app) {
  add_crc16(app);
  add_checksum(app);
  add_hex(app);
  add_dump(app);
  add_cstr(app);
}

}  // namespace cli
