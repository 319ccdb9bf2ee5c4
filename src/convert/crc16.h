#ifndef KW_CRC16_H
#define KW_CRC16_H
// CRC-16/X-25 engines. All take and return the running (uncomplemented) value,
// but combine, which works on finished ones.
#include <cstddef>
#include <cstdint>

#include "engines.h"

namespace kw::crc {

constexpr std::uint16_t kPolyReflected = 0x8408;

// One bit at a time: the definition, kept as the reference.
std::uint16_t update_bitwise(std::uint16_t crc, const std::uint8_t *data, std::size_t n);
// Sixteen table lookups per 16 bytes.
std::uint16_t update_slice16(std::uint16_t crc, const std::uint8_t *data, std::size_t n);
// Carry-less multiply folding; only where clmul_available() says so.
std::uint16_t update_clmul(std::uint16_t crc, const std::uint8_t *data, std::size_t n);
bool clmul_available();
// The same with PMULL on arm64; only where pmull_available() says so.
std::uint16_t update_pmull(std::uint16_t crc, const std::uint8_t *data, std::size_t n);
bool pmull_available();
// The engine update() runs on 64 bytes and more: the fastest this processor
// has, or the portable one under the test seam (engines.h).
Engine chosen_engine();
// The fastest engine this processor has.
std::uint16_t update(std::uint16_t crc, const std::uint8_t *data, std::size_t n);

// The CRC of A followed by B, from the finished CRCs (as KW_CRC16_Get8 gives
// them) of A and of B and B's length. Pure: the kwendel program builds it in,
// since the library exports nothing but its 79 names.
std::uint16_t combine(std::uint16_t crc_a, std::uint16_t crc_b, std::uint64_t length_b);

}  // namespace kw::crc

#endif
