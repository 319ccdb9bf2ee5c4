// kwendel trim, trimzero, code, scramble, delay, clip.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

int cmd_trim(Args &args) {
  if (args.wants_help()) return std::puts("usage: kwendel trim TEXT   cut trailing characters that are not letters or digits"), kOk;
  std::string text = args.next("TEXT");
  args.done();
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  KW_MyTrim(buf.data());
  std::printf("%s\n", buf.data());
  return kOk;
}

int cmd_trimzero(Args &args) {
  if (args.wants_help()) return std::puts("usage: kwendel trimzero TEXT   drop leading zeros of each dotted group (192.168.001.010)"), kOk;
  std::string text = args.next("TEXT");
  args.done();
  std::vector<char> buf(text.begin(), text.end());
  buf.resize(std::max<std::size_t>(buf.size() + 1, 100), '\0');
  KW_TrimZero(buf.data());
  std::printf("%s\n", buf.data());
  return kOk;
}

int cmd_code(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel code encode TEXT | decode CODE\n"
                     "the tagged digit code (hides text from a casual look; protects nothing)"), kOk;
  const std::string mode = args.next("encode or decode");
  const std::string text = args.next("TEXT");
  args.done();
  if (text.size() > 99) usage("at most 99 characters");
  char in[128] = {}, out[100] = {};
  std::memcpy(in, text.c_str(), text.size());
  if (mode == "encode") {
    KW_AsciiConvert(1, out, in);
    if (!out[0]) fail("cannot code this text: characters below '0' (blank, -, ., ...) or longer than 38");
  } else if (mode == "decode") {
    KW_AsciiConvert(2, out, in);
  } else {
    usage("code takes encode or decode");
  }
  std::printf("%s\n", out);
  return kOk;
}

int cmd_scramble(Args &args) {
  if (args.wants_help())
    return std::puts("usage: kwendel scramble xor|encrypt|decrypt --key K [FILE|-]\n"
                     "scrambled bytes on standard output (hides data; protects nothing)"), kOk;
  const std::string mode = args.next("xor, encrypt or decrypt");
  if (!args.has_option("key")) usage("--key K is required");
  const auto key = static_cast<std::uint8_t>(parse_int(args.option("key"), "--key", 0, 255));
  const std::string name = args.next_or("-");
  args.done();
  void (*fn)(uint8_t *, uint32_t, uint8_t) = nullptr;
  if (mode == "xor") fn = KW_SimpleXOR;
  else if (mode == "encrypt") fn = KW_SimpleEncrypt;
  else if (mode == "decrypt") fn = KW_SimpleDecrypt;
  else usage("scramble takes xor, encrypt or decrypt");
  struct Context { void (*fn)(uint8_t *, uint32_t, uint8_t); std::uint8_t key; } c{fn, key};
  for_each_piece(name, 1 << 20, [](const std::uint8_t *p, std::size_t n, void *ctx) {
    auto *c = static_cast<Context *>(ctx);
    std::vector<std::uint8_t> block(p, p + n);
    c->fn(block.data(), static_cast<uint32_t>(n), c->key);
    write_out(block.data(), n);
  }, &c);
  return kOk;
}

int cmd_delay(Args &args) {
  if (args.wants_help()) return std::puts("usage: kwendel delay MS   wait MS milliseconds (fractions too)"), kOk;
  const double ms = parse_double(args.next("MS"), "delay");
  args.done();
  if (!(ms >= 0) || ms > 86400000.0) usage("the delay is 0 to 86,400,000 ms");
  KW_AccurateDelayMs(ms);
  return kOk;
}

int cmd_clip(Args &args) {
  if (args.wants_help()) return std::puts("usage: kwendel clip TEXT   put TEXT on the clipboard"), kOk;
  const std::string text = args.next("TEXT");
  args.done();
  if (!CopyToClipboard(text.c_str())) fail("the clipboard could not be opened (no display or clipboard tool?)");
  return kOk;
}

}  // namespace cli
