// Text trimming and the reversible digit coding of short texts.
#include <cstdio>
#include <cstring>

#include "kwendel.h"
#include "strtol_prefix.h"

namespace {

// Trims texts in place and turns short texts into decimal digit codes and back. KW_AsciiConvert
// clears the output, then encodes in mode 1 and decodes in mode 2, where a leading "18", the
// encoder's tag, selects the tagged decoder. The encoder and that decoder both derive their
// running chain from the plain characters, so a change to one needs the same change in the other.
constexpr std::size_t kWork = 100;
// Build settings. They hide text from a casual look and protect nothing.
constexpr unsigned kDigitXor = static_cast<unsigned>(KW_DIGIT_XOR) & 31;
constexpr unsigned kDigitStep = static_cast<unsigned>(KW_DIGIT_STEP) & 31;
constexpr unsigned char kPlainOffset = static_cast<unsigned char>(KW_DIGIT_OFFSET);

bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The mask keeps the chain within 0 to 31, even when the unsigned subtraction wraps.
unsigned next_chain(unsigned chain, unsigned char c) { return (chain + c - kDigitStep) & 31; }

void encode(char *out, const char *in) {
  char work[kWork] = "18";
  std::size_t n = 2;
  unsigned chain = 0;
  for (std::size_t i = 0; in[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    // An early return leaves the output as the caller cleared it, so a rejected text gives an
    // empty string.
    if (c < '0') return;
    const unsigned number = ((c - 48u) ^ chain ^ kDigitXor) & 0xFF;
    chain = next_chain(chain, c);
    char digits[8];
    // Plain characters up to 0x7F give at most 95, so each fills the two digits that decode_tagged
    // reads as a pair.
    const int len = std::snprintf(digits, sizeof digits, "%02u", number);
    if (n + static_cast<std::size_t>(len) + 1 >= kWork) return;  // the code would not fit
    std::memcpy(work + n, digits, static_cast<std::size_t>(len));
    n += static_cast<std::size_t>(len);
    if (i % 2 == 0) work[n++] = '-';
  }
  if (work[n - 1] == '-') --n;
  work[n] = '\0';
  std::memcpy(out, work, n + 1);
}

void decode_tagged(char *out, char *in) {
  // Drops the tag by shifting the caller's input, which is therefore changed.
  std::memmove(in, in + 2, std::strlen(in + 2) + 1);
  char digits[kWork] = {};
  std::size_t n = 0;
  for (const char *p = in; *p && n + 1 < kWork; ++p)
    if (*p >= '0' && *p <= '9') digits[n++] = *p;
  char result[kWork] = {};
  std::size_t m = 0;
  unsigned chain = 0;
  // An unpaired last digit is ignored.
  for (std::size_t j = 0; 2 * j + 1 < n; ++j) {
    const unsigned number =
        static_cast<unsigned>((digits[2 * j] - '0') * 10 + (digits[2 * j + 1] - '0'));
    const unsigned char c = static_cast<unsigned char>(((number ^ chain ^ kDigitXor) + 48) & 0xFF);
    chain = next_chain(chain, c);
    result[m++] = static_cast<char>(c);
  }
  std::memcpy(out, result, m + 1);
}

// Groups of three characters when the first is at most '1' (as a signed byte),
// else two; each read as strtol base 10 reads it alone.
void decode_untagged(char *out, const char *in) {
  std::size_t m = 0;
  for (const char *p = in; *p && m + 1 < kWork;) {
    // "10465" splits into "104" and "65"; a group cut short by the end of the text is read as it
    // is.
    const std::size_t want = static_cast<signed char>(*p) <= '1' ? 3 : 2;
    char group[4] = {};
    std::size_t g = 0;
    while (g < want && p[g]) {
      group[g] = p[g];
      ++g;
    }
    p += g;
    const std::int32_t number = kw::strtol_decimal(group);
    out[m++] = static_cast<char>((number + kPlainOffset) & 0xFF);
  }
  out[m] = '\0';
}

}  // namespace

void KWAPI KW_MyTrim(char *text) {
  // The first character stays whatever it is: "ab!?" becomes "ab", but "!!" becomes "!".
  std::size_t n = std::strlen(text);
  while (n > 1 && !is_ascii_alnum(text[n - 1])) text[--n] = '\0';
}

void KWAPI KW_TrimZero(char *text) {
  char work[kWork] = {};
  std::size_t n = 0;
  const char *p = text;
  bool group_start = true;
  while (n + 1 < kWork) {
    if (group_start) {
      if (*p == ' ') break;
      while (*p == '0') ++p;
      group_start = false;
    }
    if (*p == '\0' || *p == ' ') break;
    work[n++] = *p;
    if (*p++ == '.') group_start = true;
  }
  std::memcpy(text, work, n + 1);
}

void KWAPI KW_AsciiConvert(int32_t mode, char *out, char *in) {
  // Needs at least 8 bytes at out, and in must not overlap them because it is read afterwards.
  std::memset(out, 0, 8);
  if (mode == 1) {
    encode(out, in);
  } else if (mode == 2) {
    if (in[0] == '1' && in[1] == '8') decode_tagged(out, in);
    else decode_untagged(out, in);
  }
}
