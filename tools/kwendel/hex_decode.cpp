// Hex text in a stream, decoded as it comes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {
// Str2Hex takes an int16_t count: the largest even count it takes.
constexpr std::size_t kHexCallDigits = 32766;

// What each byte is to the decoder: a hex digit, white space, or neither.
enum : std::uint8_t { kDigit, kBlank, kOther };
// One entry for each byte value, so feed classifies a character with a single lookup.
struct ByteClasses {
  std::uint8_t of[256];
};
constexpr ByteClasses make_byte_classes() {
  ByteClasses t{};
  for (int c = 0; c < 256; ++c) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // '\t' to '\r' are the codes 9 to 13: tab, line feed, vertical tab, form feed and carriage
    // return.
    const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
    t.of[c] = digit ? kDigit : blank ? kBlank : kOther;
  }
  return t;
}
constexpr ByteClasses kByteClasses = make_byte_classes();
}  // namespace

// Two digits make a byte, so the output buffer is half the digit buffer: 16383 bytes.
HexDecoder::HexDecoder(std::function<void(const std::uint8_t *, std::size_t)> emit)
    : emit_(std::move(emit)), digits_(kHexCallDigits), bytes_(kHexCallDigits / 2) {}

// have_ and offset_ carry over between calls, so a digit pair may be split across two pieces, and
// the offset in an error counts from the start of the stream: after a first piece of 65536 bytes,
// index 4 is reported as 65540.
void HexDecoder::feed(const char *text, std::size_t n) {
  char *digits = digits_.data();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    const std::uint8_t kind = kByteClasses.of[static_cast<unsigned char>(c)];
    if (kind == kDigit) {
      digits[have_++] = c;
      if (have_ == kHexCallDigits) flush();
    } else if (kind == kOther) {
      fail(std::string("not a hex digit: '") + c + "' at offset " + std::to_string(offset_ + i));
    }
  }
  offset_ += n;
}

// Needs an even have_, at most kHexCallDigits, so that the int16_t cast holds. feed calls it at
// exactly that count and finish after its odd test.
void HexDecoder::flush() {
  Str2Hex(digits_.data(), bytes_.data(), static_cast<int16_t>(have_));
  emit_(bytes_.data(), have_ / 2);
  have_ = 0;
}

// Must follow the last feed, or the digits still held are lost. Only here is an odd count known;
// bytes from full buffers have been emitted by then. Empty input emits nothing.
void HexDecoder::finish() {
  if (have_ % 2) fail("odd number of hex digits");
  if (have_) flush();
}

void decode_hex(const std::string &text,
                const std::function<void(const std::uint8_t *, std::size_t)> &emit) {
  if (text == "-") {
    decode_hex_file("-", emit);
    return;
  }
  HexDecoder decoder(emit);
  decoder.feed(text.data(), text.size());
  decoder.finish();
}

void decode_hex_file(const std::string &name,
                     const std::function<void(const std::uint8_t *, std::size_t)> &emit) {
  HexDecoder decoder(emit);
  {
    // The input is gone at the end of this block, before finish emits the rest.
    Input in(name);
    std::vector<char> buf(1 << 16);
    while (const std::size_t n = in.read(buf.data(), buf.size())) decoder.feed(buf.data(), n);
  }
  decoder.finish();
}

}  // namespace cli
