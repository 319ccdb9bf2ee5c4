// Dump lines with random options, the limited copy and the array text.
#include <cstring>

#include "fuzz_input.h"
#include "kwendel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t which = in.byte();
  const std::string prefix = in.text(40), suffix = in.text(40), sep = in.text(8),
                    src = in.text(2000);
  const std::uint32_t group = in.byte() % 20, count = in.u32() % 1500;
  const std::vector<std::uint8_t> bytes = in.rest();
  const auto p = exact_copy(prefix), q = exact_copy(suffix), s = exact_copy(sep),
             c = exact_copy(src);
  // Bits 0 and 1 of the first byte decide whether the prefix and suffix are passed or null, bits 2
  // and 3 pick the case, and bits 4 to 6 switch options inside the cases.
  const char *pp = which & 1 ? p.data() : nullptr, *qq = which & 2 ? q.data() : nullptr;
  switch ((which >> 2) % 4) {
    case 0: {  // exactly the room the line needs, NUL included
      const std::size_t n = bytes.size();
      // Prefix "ab", three bytes, a one-character separator, group 2 and no suffix need 2 + 2 + 6
      // + 2 + 3 + 0 + 1 = 16. Gaps are counted from n - 1, so zero bytes must skip both gap terms
      // or the subtraction would wrap.
      const std::size_t need =
          (pp ? prefix.size() : 0) + 2 + 2 * n + ((which & 16) && n ? sep.size() * (n - 1) : 0) +
          (group && n ? 3 * ((n - 1) / group) : 0) + (qq ? suffix.size() : 0) + 1;
      std::vector<char> out(need);
      KW_sprintfHex(out.data(), pp, bytes.data(), static_cast<uint32_t>(n), qq,
                    which & 16 ? s.data() : nullptr, group);
      // This catches a line that is too short; one that is too long runs off the heap buffer,
      // where AddressSanitizer reports it.
      if (std::strlen(out.data()) + 1 != need) __builtin_trap();
      break;
    }
    case 1: {
      // The count can reach 1499, more than this buffer has room for, so the case depends on the
      // call limiting its copy.
      std::vector<char> out(2 + prefix.size() + suffix.size() + 1000 + 8, '\0');
      KW_strcpyNbytes(out.data(), pp, c.data(), count, qq);
      break;
    }
    case 2:
      KW_output_cstr(which & 32 ? c.data() : nullptr, bytes.empty() ? nullptr : bytes.data(),
                     static_cast<uint32_t>(bytes.size()));
      break;
    default:
      KW_sprintfToCstr(nullptr, bytes.data(), static_cast<int32_t>(bytes.size()));
      KW_sprintfINT32(std::vector<char>(prefix.size() + suffix.size() + 12).data(), pp,
                      static_cast<int32_t>(count), qq, which & 64);
      break;
  }
  return 0;
}
