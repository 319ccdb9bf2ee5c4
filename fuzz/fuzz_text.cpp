// Trimming and the digit code, inside and beyond the callers' limits.
#include <cstring>

#include "fuzz_input.h"
#include "kwendel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t which = in.byte();
  const std::string text = in.text(300);
  // The trims get a writable copy that ends right at its NUL, so a step past the text leaves the
  // heap block.
  std::vector<char> buf = exact_copy(text);
  char out[100];
  switch (which % 4) {
    case 0: KW_MyTrim(buf.data()); break;
    case 1: KW_TrimZero(buf.data()); break;
    case 2: {
      KW_AsciiConvert(1, out, buf.data());
      if (out[0] && text.size() <= 38) {  // a code always decodes back to its text
        char code[100];
        std::memcpy(code, out, sizeof code);
        char back[100];
        KW_AsciiConvert(2, back, code);
        bool simple = true;
        // Texts are compared only if each byte lies in 48 to 143: "0" (48) qualifies, a space (32)
        // does not. Unsigned char keeps bytes from 128 up positive.
        for (unsigned char c : text) simple = simple && c >= 48 && c < 144;
        if (simple && text != back) __builtin_trap();
      }
      break;
    }
    default:
      KW_AsciiConvert(2, out, buf.data());
      // The byte leaves remainder 3 here, so the mode runs from -125 to 127 in steps of 4 and
      // never equals 1 or 2.
      KW_AsciiConvert(static_cast<int32_t>(which) - 128, out, buf.data());
      break;
  }
  return 0;
}
