// Hex, integer and grouped texts, the byte search, BCD and the checksums.
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "kwendel.h"

// Splits the input into a selector byte, a text and the remaining bytes, and lets the selector
// modulo 6 pick one group of conversions. The pair decoder is compared with strtol and the byte
// search with the byte it points at, and a mismatch aborts; the other groups have no expected
// result and just run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t which = in.byte();
  const std::string text = in.text(400);
  const auto exact = exact_copy(text);
  const std::vector<std::uint8_t> bytes = in.rest();
  switch (which % 6) {
    case 0: {  // the count never exceeds the text, as callers must keep it
      std::vector<std::uint8_t> out(text.size() / 2 + 1);
      Str2Hex(exact.data(), out.data(), static_cast<int16_t>(text.size()));
      for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const char pair[3] = {text[i], text[i + 1], 0};
        // The decoder must match strtol on non-digits too: "G1" gives 0 and "-1" gives -1, stored
        // as 255. An odd last character is left out of the comparison.
        if (out[i / 2] != static_cast<std::uint8_t>(std::strtol(pair, nullptr, 16))) std::abort();
      }
      break;
    }
    case 1: Str2Int(exact.data()); break;
    case 2: {
      std::uint8_t out[8];
      StrEx2Hex(exact.data(), out);
      char back[28];
      Hex2StrEx(out, back);
      break;
    }
    case 3: {
      const int32_t at = FindChar(bytes.data(), static_cast<std::uint8_t>(which),
                                  static_cast<int32_t>(bytes.size()));
      if (at >= 0 && bytes[static_cast<std::size_t>(at)] != which) std::abort();
      break;
    }
    case 4: {
      std::vector<std::uint8_t> out(bytes.size());
      // Capped before the cast, since 40,000 would turn into -25,536 as a 16-bit count.
      const auto n = static_cast<int16_t>(bytes.size() > 32767 ? 32767 : bytes.size());
      hex2BCD(bytes.data(), out.data(), n);
      BCD2hex(out.data(), out.data(), n);
      GenChekSum(bytes.data(), n);
      KW_CRC16_Get8(bytes.data(), static_cast<int32_t>(bytes.size()));
      std::vector<char> hex(2 * bytes.size() + 1);
      Hex2Char(bytes.data(), hex.data(), static_cast<int32_t>(bytes.size()));
      break;
    }
    default: {
      char out[100];
      Int2Str(out, static_cast<uint32_t>(bytes.size()), exact.data(), static_cast<int32_t>(which));
      break;
    }
  }
  return 0;
}
