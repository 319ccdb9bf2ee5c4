// CRC-16/X-25 (reflected 0x1021): the bit loop and slicing-by-16; the
// carry-less engines are in crc16_clmul.cpp (x86) and crc16_pmull.cpp (arm64).
#include "crc16.h"

namespace kw::crc {

namespace {

// Advances a running CRC over a buffer without applying a start value or final complement, so a
// message can be fed in consecutive pieces. update() sends 64 bytes or more to the engine that
// chosen_engine() picks and the rest to the table engine, whose tables are built at compile time.
// Length and processor decide which engine runs, so all must give the same result.
struct SliceTables {
  std::uint16_t t[16][256];
};

constexpr SliceTables make_slice_tables() {
  SliceTables s{};
  for (int b = 0; b < 256; ++b) {
    std::uint16_t c = static_cast<std::uint16_t>(b);
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ kPolyReflected)
                  : static_cast<std::uint16_t>(c >> 1);
    s.t[0][b] = c;
  }
  for (int j = 1; j < 16; ++j)
    for (int b = 0; b < 256; ++b) {
      const std::uint16_t prev = s.t[j - 1][b];
      // Pushes one more zero byte through the previous entry, so t[j][b] is the effect of byte b
      // followed by j zero bytes.
      s.t[j][b] = static_cast<std::uint16_t>((prev >> 8) ^ s.t[0][prev & 0xFF]);
    }
  return s;
}

constexpr SliceTables kSlice = make_slice_tables();

}  // namespace

std::uint16_t update_bitwise(std::uint16_t crc, const std::uint8_t *data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kPolyReflected)
                      : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

std::uint16_t update_slice16(std::uint16_t crc, const std::uint8_t *data, std::size_t n) {
  const auto &t = kSlice.t;
  while (n >= 16) {
    // The 16-bit running value reaches only the first two bytes. Byte 0 has 15 bytes after it and
    // so uses t[15]; byte 15 has none and uses t[0].
    const unsigned b0 = data[0] ^ (crc & 0xFF), b1 = data[1] ^ (crc >> 8);
    crc = static_cast<std::uint16_t>(
        t[15][b0] ^ t[14][b1] ^ t[13][data[2]] ^ t[12][data[3]] ^ t[11][data[4]] ^ t[10][data[5]] ^
        t[9][data[6]] ^ t[8][data[7]] ^ t[7][data[8]] ^ t[6][data[9]] ^ t[5][data[10]] ^
        t[4][data[11]] ^ t[3][data[12]] ^ t[2][data[13]] ^ t[1][data[14]] ^ t[0][data[15]]);
    data += 16;
    n -= 16;
  }
  for (; n; --n, ++data) crc = static_cast<std::uint16_t>((crc >> 8) ^ t[0][(crc ^ *data) & 0xFF]);
  return crc;
}

Engine chosen_engine() {
  // Asked first, so the seam overrides whatever the processor offers.
  if (portable_engines()) return Engine::kPortable;
  if (clmul_available()) return Engine::kClmul;
  if (pmull_available()) return Engine::kPmull;
  return Engine::kPortable;
}

std::uint16_t update(std::uint16_t crc, const std::uint8_t *data, std::size_t n) {
  if (n >= 64) {
    switch (chosen_engine()) {
      case Engine::kClmul: return update_clmul(crc, data, n);
      case Engine::kPmull: return update_pmull(crc, data, n);
      default: break;
    }
  }
  return update_slice16(crc, data, n);
}

}  // namespace kw::crc
