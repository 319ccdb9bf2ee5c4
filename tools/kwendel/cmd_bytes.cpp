// kwendel crc16, checksum, hex, dump, cstr, bcd, int2str, str2int.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

constexpr std::size_t kCrcPiece = 64 << 20;
constexpr std::size_t kHexPiece = 32766;    // Hex2Char takes at most 32,767 bytes a call
constexpr std::size_t kCstrPiece = 16160;   // the longest array text of one call, 16 a line

// CRC-16/X-25 of A followed by B from the CRCs of A and B, by shifting A's
// through len(B) zero bytes with GF(2) matrix powers, as zlib combines CRC-32s.
std::uint16_t MatrixTimes(const std::uint16_t *m, std::uint16_t v) {
  std::uint16_t sum = 0;
  for (int i = 0; v; ++i, v >>= 1)
    if (v & 1) sum ^= m[i];
  return sum;
}
void MatrixSquare(std::uint16_t *square, const std::uint16_t *m) {
  for (int i = 0; i < 16; ++i) square[i] = MatrixTimes(m, m[i]);
}
std::uint16_t CrcCombine(std::uint16_t crc1, std::uint16_t crc2, std::uint64_t len2) {
  if (len2 == 0) return crc1;
  std::uint16_t even[16], odd[16];
  odd[0] = 0x8408;  // one zero bit
  for (int i = 1; i < 16; ++i) odd[i] = static_cast<std::uint16_t>(1u << (i - 1));
  MatrixSquare(even, odd);  // two bits
  MatrixSquare(odd, even);  // four bits
  do {
    MatrixSquare(even, odd);
    if (len2 & 1) crc1 = MatrixTimes(even, crc1);
    len2 >>= 1;
    if (!len2) break;
    MatrixSquare(odd, even);
    if (len2 & 1) crc1 = MatrixTimes(odd, crc1);
    len2 >>= 1;
  } while (len2);
  return crc1 ^ crc2;
}

struct CrcState {
  std::uint16_t crc = 0;
  std::uint64_t length = 0;
};

std::string InputName(Args &args) {
  std::string name = args.next_or("-");
  args.done();
  return name;
}

}  // namespace

int cmd_crc16(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel crc16 [FILE|-]\nprints the CRC-16/X-25 of the bytes as 0xXXXX"), kOk;
  CrcState state;
  for_each_piece(InputName(args), kCrcPiece, [](const std::uint8_t *p, std::size_t n, void *c) {
    auto *s = static_cast<CrcState *>(c);
    const std::uint16_t piece = KW_CRC16_Get8(p, static_cast<int32_t>(n));
    s->crc = s->length ? CrcCombine(s->crc, piece, n) : piece;
    s->length += n;
  }, &state);
  std::printf("0x%04X\n", state.crc);
  return kOk;
}

int cmd_checksum(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel checksum [--invert] [FILE|-]\nprints the byte sum modulo 256 (or its complement) as 0xXX"), kOk;
  const bool invert = args.flag("invert");
  std::uint8_t sum = 0;
  for_each_piece(InputName(args), 255, [](const std::uint8_t *p, std::size_t n, void *c) {
    auto *s = static_cast<std::uint8_t *>(c);
    *s = static_cast<std::uint8_t>(*s + GenChekSum(p, static_cast<int16_t>(n)));
  }, &sum);
  std::printf("0x%02X\n", invert ? static_cast<unsigned>(static_cast<std::uint8_t>(~sum)) : sum);
  return kOk;
}

int cmd_hex(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel hex encode [FILE|-]   bytes to upper-case hex text\n"
                     "       kwendel hex decode [TEXT|-]   hex text to bytes on standard output"), kOk;
  const std::string mode = args.next("encode or decode");
  if (mode == "encode") {
    for_each_piece(InputName(args), kHexPiece, [](const std::uint8_t *p, std::size_t n, void *) {
      std::vector<char> text(2 * n + 1);
      Hex2Char(p, text.data(), static_cast<int32_t>(n));
      write_out(text.data(), 2 * n);
    }, nullptr);
    std::printf("\n");
  } else if (mode == "decode") {
    std::string text = args.next_or("-");
    args.done();
    if (text == "-") {
      const auto in = read_input("-");
      text.assign(in.begin(), in.end());
    }
    std::string digits;
    for (char c : text)
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') digits += c;
    parse_hex(digits);  // refuses odd lengths and stray characters with a message
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t off = 0; off < digits.size(); off += 2 * kHexPiece) {
      const std::size_t n = std::min(2 * kHexPiece, digits.size() - off);
      Str2Hex(digits.data() + off, bytes.data() + off / 2, static_cast<int16_t>(n));
    }
    write_out(bytes.data(), bytes.size());
  } else {
    usage("hex takes encode or decode");
  }
  return kOk;
}

int cmd_dump(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel dump [--width N] [--group N] [--sep S] [--prefix P] [--suffix S] [FILE|-]\n"
                     "one hex dump line per N bytes (16 by default)"), kOk;
  struct Options {
    std::string prefix, suffix, sep;
    std::uint32_t group;
    bool has_prefix, has_suffix, has_sep;
  } o;
  o.has_prefix = args.has_option("prefix");
  o.has_suffix = args.has_option("suffix");
  o.has_sep = args.has_option("sep");
  o.prefix = args.option("prefix");
  o.suffix = args.option("suffix");
  o.sep = args.option("sep");
  o.group = static_cast<std::uint32_t>(parse_int(args.option("group", "0"), "--group", 0, 1 << 20));
  const auto width = static_cast<std::size_t>(parse_int(args.option("width", "16"), "--width", 1, 1 << 16));
  for_each_piece(InputName(args), width, [](const std::uint8_t *p, std::size_t n, void *c) {
    const auto *o = static_cast<const Options *>(c);
    std::vector<char> line(o->prefix.size() + o->suffix.size() + n * (5 + o->sep.size()) + 8);
    KW_sprintfHex(line.data(), o->has_prefix ? o->prefix.c_str() : nullptr, p,
                  static_cast<std::uint32_t>(n), o->has_suffix ? o->suffix.c_str() : nullptr,
                  o->has_sep ? o->sep.c_str() : nullptr, o->group);
    std::printf("%s\n", line.data());
  }, &o);
  return kOk;
}

int cmd_cstr(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel cstr [FILE|-]\nthe bytes as a C array initialiser, 16 a line (CR LF line ends)"), kOk;
  // Pieces of 16,160 bytes end on whole lines, so their texts join into the
  // text one call would give for the whole input.
  std::printf("{");
  for_each_piece(InputName(args), kCstrPiece, [](const std::uint8_t *p, std::size_t n, void *) {
    const char *text = KW_sprintfToCstr(nullptr, p, static_cast<int32_t>(n));
    write_out(text + 1, std::strlen(text) - 3);
  }, nullptr);
  std::printf("};\n");
  return kOk;
}

int cmd_bcd(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel bcd encode N...   numbers 0-99 to packed BCD bytes\n"
                     "       kwendel bcd decode 0xNN...  packed BCD bytes to numbers"), kOk;
  const std::string mode = args.next("encode or decode");
  std::vector<std::uint8_t> in;
  while (!args.empty())
    in.push_back(static_cast<std::uint8_t>(parse_int(args.next("value"), "byte", 0, mode == "encode" ? 99 : 255)));
  if (in.empty()) usage("no values");
  std::vector<std::uint8_t> out(in.size());
  if (mode == "encode") {
    hex2BCD(in.data(), out.data(), static_cast<int16_t>(in.size()));
    for (std::size_t i = 0; i < out.size(); ++i) std::printf("%s0x%02X", i ? " " : "", out[i]);
  } else if (mode == "decode") {
    BCD2hex(in.data(), out.data(), static_cast<int16_t>(in.size()));
    for (std::size_t i = 0; i < out.size(); ++i) std::printf("%s%u", i ? " " : "", out[i]);
  } else {
    usage("bcd takes encode or decode");
  }
  std::printf("\n");
  return kOk;
}

int cmd_int2str(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel int2str [--prefix P] [--width 2|4|6|8] VALUE"), kOk;
  const std::string prefix = args.option("prefix");
  const auto width = static_cast<int32_t>(parse_int(args.option("width", "0"), "--width", 0, 8));
  const auto value = parse_int(args.next("VALUE"), "value", -2147483648LL, 4294967295LL);
  args.done();
  if (prefix.size() > 91) usage("the prefix holds at most 91 characters");
  std::printf("%s\n", Int2Str(nullptr, static_cast<uint32_t>(value), prefix.c_str(), width));
  return kOk;
}

int cmd_str2int(Args &args) {
  if (args.wants_help()) return std::puts("usage: kwendel str2int HEXTEXT   (at most 10 characters, 0x allowed)"), kOk;
  const std::string text = args.next("HEXTEXT");
  args.done();
  if (text.size() > 10) fail("more than 10 characters: " + text);
  std::printf("%u\n", Str2Int(text.c_str()));
  return kOk;
}

}  // namespace cli
