// Byte blocks stored as hex text, plain or through one of two byte scramblers.
#include <cstring>

#include "hex_text.h"
#include "kwendel.h"
#include "profile.h"

using namespace kw::profile;

namespace {

// Stores byte blocks as hex text in ini entries and reads them back. Each export first has a
// ProfileCall resolve the section and path, and goes on only if that succeeds. The scrambled forms
// share one store and one load routine, which differ only in the Scrambler passed in, so a block
// must be read with the constants it was written with. The text passes through a local buffer of
// kValueBuf characters, which sets the largest block.
constexpr std::int32_t kMaxBlock = (kValueBuf - 2) / 2;  // 32,767 bytes: 65,534 digits

// A reversible change of single bytes, wrapping at 256. With an xor of 0x0F and an add of 0x10,
// 0xF8 becomes 0xF7, then 0x107, kept as 0x07. Going back, 0x07 less 0x10 wraps to 0xF7, and the
// xor restores 0xF8.
struct Scrambler {
  std::uint8_t xor_value, add_value;
  std::uint8_t scramble(std::uint8_t b) const {
    return static_cast<std::uint8_t>((b ^ xor_value) + add_value);
  }
  std::uint8_t unscramble(std::uint8_t s) const {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(s - add_value) ^ xor_value);
  }
};

// Build settings; the defaults keep files written by earlier releases readable.
constexpr Scrambler kFirst{KW_SCRAMBLE1_XOR, KW_SCRAMBLE1_ADD};
constexpr Scrambler kSecond{KW_SCRAMBLE2_XOR, KW_SCRAMBLE2_ADD};

// Hex text of the scrambled block; a count below 1 gives the empty text.
void encode_scrambled(const Scrambler &s, const std::uint8_t *data, std::int32_t count,
                      char *value) {
  kw::hex_encode(data, count > 0 ? static_cast<std::size_t>(count) : 0, value,
                 [&s](std::uint8_t b) { return s.scramble(b); });
}

// The caller's count zero bytes, then as many unscrambled bytes as the text holds.
void decode_scrambled(const Scrambler &s, const char *value, std::uint8_t *data,
                      std::int32_t count) {
  // Must come before the memset, where a negative count would turn into a huge size.
  if (count < 1) return;
  std::memset(data, 0, static_cast<std::size_t>(count));
  // Two digits make a byte, so an odd last digit is ignored: "A1B" holds one byte.
  std::size_t m = std::strlen(value) / 2;
  if (m > static_cast<std::size_t>(count)) m = static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < m; ++i)
    data[i] = s.unscramble(kw::hex_group(value[2 * i], value[2 * i + 1]));
}

// The steps after the preamble, shared by the file and LockInfo.dll forms.
void store_scrambled(const Scrambler &s, Crwini &ini, const char *section, const char *key,
                     const std::uint8_t *data, std::int32_t count) {
  // Keeps the digits and their NUL inside `value`; a larger block is dropped and the entry stays
  // as it was.
  if (count > kMaxBlock) return;
  char value[kValueBuf];
  encode_scrambled(s, data, count, value);
  ini.WriteString(section, key, value);
}

void load_scrambled(const Scrambler &s, Crwini &ini, const char *section, const char *key,
                    std::uint8_t *data, std::int32_t count) {
  // Zeroed so that a read which fills nothing leaves the empty text, which decodes to all zero
  // bytes.
  char value[kValueBuf] = {};
  ini.GetString(section, key, value, kValueBuf);
  decode_scrambled(s, value, data, count);
}

void write_scrambled(const Scrambler &s, const char *section, const char *key,
                     const std::uint8_t *data, std::int32_t count) {
  // The count is not part of this check, so a count of 0 or less goes on and stores an empty
  // value.
  ProfileCall call(section, key);
  if (!call.ok()) return;
  store_scrambled(s, call.ini, call.section(), key, data, count);
}

// The first scrambler's reader checks its count; the second's passes
// kNoCountToCheck.
void read_scrambled(const Scrambler &s, const char *section, const char *key, std::uint8_t *data,
                    std::int32_t count, std::int32_t checked_count) {
  // A refused call returns with `data` untouched. Through the first scrambler that includes a
  // count of 0.
  ProfileCall call(section, key, checked_count);
  if (!call.ok()) return;
  load_scrambled(s, call.ini, call.section(), key, data, count);
}

}  // namespace

namespace kw::profile {

bool prepare_lock_info(Crwini &ini, CallPaths &call, const char *section, const char *key) {
  // Clears the measured lengths too, which this route does not fill in.
  std::memset(&call, 0, sizeof call);
  call.form = ResolveIniPath(section, call.section, call.path);
  if (call.form == kFormFile) {
    if (!CheckIniArgs(call.section, key, kNoCountToCheck, call.path)) return false;
    ini.SetPath(call.path);
    return true;
  }
  // The path is built last, only for a default-form call with a key, because building it
  // overwrites the shared g_lockinfo_path.
  if (call.form != kFormDefault || !key || !BuildLockInfoPath()) return false;
  ini.SetPath(g_lockinfo_path);
  return true;
}

}  // namespace kw::profile

int32_t KWAPI KW_ini_WriteHex_Ex(const char *section, const char *key, const uint8_t *data,
                                 int32_t count) {
  char value[kValueBuf];
  std::memset(value, 0, kValueBuf - 1);
  ProfileCall call(section, key, count);
  // The preamble refuses a count of 0, but a negative one passes, skips the encoder and stores the
  // empty text left by the memset.
  if (!call.ok() || count > kMaxBlock) return 0;
  if (count > 0) kw::hex_encode_fast(data, static_cast<std::size_t>(count), value);
  return call.ini.WriteString(call.section(), key, value) ? 1 : 0;
}

int32_t KWAPI KW_ini_ReadHex_Ex(const char *section, const char *key, uint8_t *data,
                                uint32_t size) {
  // A size above the signed range is taken as a negative count: nothing is filled.
  const std::size_t room = size > 0x7FFFFFFFu ? 0 : size;
  // Cleared before the checks, so a refused call still leaves zeros in the buffer.
  if (room) std::memset(data, 0, room);
  ProfileCall call(section, key, static_cast<std::int32_t>(size));
  if (!call.ok()) return 0;
  char value[kValueBuf] = {};
  call.ini.GetString(call.section(), key, value, kValueBuf - 1);
  std::size_t m = std::strlen(value) / 2;
  // Returns the bytes decoded, not the bytes stored: 7 digits give 3, and a room of 2 cuts that to
  // 2.
  if (m > room) m = room;
  kw::hex_decode(value, m, data);
  return static_cast<std::int32_t>(m);
}

void KWAPI KW_WriteIniEnc_Ex(const char *section, const char *key, const uint8_t *data,
                             int32_t count) {
  write_scrambled(kFirst, section, key, data, count);
}

void KWAPI KW_WriteIniEnc_ExB3A7(const char *section, const char *key, const uint8_t *data,
                                 int32_t count) {
  write_scrambled(kSecond, section, key, data, count);
}

void KWAPI KW_ReadIniEnc_Ex(const char *section, const char *key, uint8_t *data, int32_t count) {
  read_scrambled(kFirst, section, key, data, count, count);
}

void KWAPI KW_ReadIniEnc_ExB3A7(const char *section, const char *key, uint8_t *data,
                                int32_t count) {
  read_scrambled(kSecond, section, key, data, count, kNoCountToCheck);
}

void KWAPI KW_WriteIniEnc(const char *section, const char *key, const uint8_t *data,
                          int32_t count) {
  ProfileCall call(section, key, ProfileCall::LockInfoByDefault{});
  if (!call.ok()) return;
  store_scrambled(kSecond, call.ini, call.section(), key, data, count);
}

void KWAPI KW_ReadIniEnc(const char *section, const char *key, uint8_t *data, int32_t count) {
  // Unlike the _Ex readers, this one clears the block before the preamble, so a refusal gives
  // zeros instead of the caller's old bytes.
  if (count > 0) std::memset(data, 0, static_cast<std::size_t>(count));
  ProfileCall call(section, key, ProfileCall::LockInfoByDefault{});
  if (!call.ok()) return;
  load_scrambled(kSecond, call.ini, call.section(), key, data, count);
}
