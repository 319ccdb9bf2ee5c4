// Hex dump lines, number texts, limited copies and array-initialiser text.
#include <cstdio>
#include <cstring>

#include "hex_text.h"
#include "kwendel.h"
#include "result_buffer.h"

namespace {

// Formats bytes and numbers as text, either into a caller's buffer or as array-initialiser text in
// one shared result buffer. The caller-buffer functions chain append calls, each starting at the
// terminator the last one left. Both initialiser functions limit their input, then use write_cstr
// on the shared buffer, so a later call overwrites the text an earlier one returned.
constexpr std::int32_t kMaxCstrBytes = 16160;  // the longest text the shared buffer holds
constexpr std::size_t kCstrWork = 10000;
constexpr std::size_t kMaxCstrHex = 2 * kCstrWork;
constexpr std::size_t kCopyWork = 1000;

// Returns the address of the new terminator, so the next piece needs no rescan; the caller must
// provide the room.
char *append(char *end, const char *text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(end, text, n + 1);
  return end + n;
}

// "{", then per byte a "\\\r\n" every 16 entries and "0xNN, ", then "};".
char *write_cstr(char *out, const std::uint8_t *data, std::size_t n) {
  char *p = out;
  *p++ = '{';
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 16 == 0) {
      std::memcpy(p, "\\\r\n", 3);
      p += 3;
    }
    p[0] = '0';
    p[1] = 'x';
    kw::put_hex_pair(p + 2, data[i]);
    p[4] = ',';
    p[5] = ' ';
    p += 6;
  }
  // Copies the terminator too, but the returned end points at it, so a caller copying the text
  // adds one.
  std::memcpy(p, "};", 3);
  return p + 2;
}

}  // namespace

void KWAPI KW_sprintfHex(char *out, const char *prefix, const uint8_t *data, uint32_t count,
                         const char *suffix, const char *sep, uint32_t group) {
  out[0] = '\0';
  char *p = prefix ? append(out, prefix) : out;
  p = append(p, "0x");
  uint32_t in_group = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // A full group is followed by three spaces and then still by the separator: 01 02 03 with
    // group 2 and ":" gives "0x01:02   :03".
    if (group != 0 && in_group == group) {
      in_group = 0;
      p = append(p, "   ");
    }
    if (sep && i != 0) p = append(p, sep);
    p = kw::put_hex_pair(p, data[i]);
    ++in_group;
  }
  *p = '\0';
  if (suffix) append(p, suffix);
}

void KWAPI KW_sprintfINT32(char *out, const char *prefix, int32_t value, const char *suffix,
                           int32_t hex) {
  out[0] = '\0';
  char *p = prefix ? append(out, prefix) : out;
  char number[16];
  // The cast shows a negative value as its 32-bit pattern: -1 gives 0xFFFFFFFF.
  if (hex) std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(value));
  else std::snprintf(number, sizeof number, "%2d", static_cast<int>(value));
  p = append(p, number);
  if (suffix) append(p, suffix);
}

void KWAPI KW_strcpyNbytes(char *out, const char *prefix, const char *src, uint32_t count,
                           const char *suffix) {
  if (count > kCopyWork - 1) count = kCopyWork - 1;
  char work[kCopyWork] = {};
  // Reads at most count bytes, so src needs no terminator within them.
  const std::size_t k = strnlen(src, count);
  std::memcpy(work, src, k);
  if (prefix || suffix) {
    // Appending form; with a prefix and no suffix it appends prefix and bytes.
    char *p = out + std::strlen(out);
    if (prefix) p = append(p, prefix);
    p = append(p, work);
    if (suffix) append(p, suffix);
    return;
  }
  // Writes exactly count bytes: "ab" with count 5 is padded with three zeros, while a src that
  // fills count gets no terminator.
  std::memcpy(out, work, count);
}

char *KWAPI KW_sprintfToCstr(char *out, const uint8_t *data, int32_t count) {
  // A count below 1 gives "{};". At the limit, 16160 bytes need 1010 line breaks of 3 characters
  // and 96960 for the entries, 99994 in all with braces, semicolon and terminator.
  const std::size_t n =
      count < 1 ? 0 : static_cast<std::size_t>(count > kMaxCstrBytes ? kMaxCstrBytes : count);
  char *end = write_cstr(kw::g_result_buffer, data, n);
  if (out)
    std::memcpy(out, kw::g_result_buffer, static_cast<std::size_t>(end - kw::g_result_buffer) + 1);
  return kw::g_result_buffer;
}

char *KWAPI KW_output_cstr(const char *hex, const uint8_t *data, uint32_t count) {
  std::uint8_t work[kCstrWork] = {};
  std::memset(kw::g_result_buffer, 0, kw::kResultBufferSize);
  std::size_t n;
  // Hex text takes precedence over data; an odd last digit is dropped.
  if (hex && hex[0] != '\0') {
    const std::size_t length = strnlen(hex, kMaxCstrHex);
    n = length / 2;
    kw::hex_decode(hex, n, work);
  } else {
    // The buffer was just cleared, so this returns an empty string, not "{};".
    if (!data || count == 0) return kw::g_result_buffer;
    n = count > kCstrWork ? kCstrWork : count;
    std::memcpy(work, data, n);
  }
  write_cstr(kw::g_result_buffer, work, n);
  return kw::g_result_buffer;
}
