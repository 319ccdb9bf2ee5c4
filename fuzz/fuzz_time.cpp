// The date-time text readers, with texts of any length and any bytes.
#include "fuzz_input.h"
#include "kwendel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzInput in(data, size);
  const std::string text = in.text(40);
  const auto exact = exact_copy(text);
  struct tm t;
  KW_Time_String2tm(&t, exact.data());
  SYSTEMTIME st;
  KW_Time_String2st(&st, exact.data());
  char out[20];
  KW_Time_st2String(out, st);
  int16_t three[3], six[6];
  uint8_t bytes[6];
  Time2Short(exact.data(), three);
  Datetime2Short(exact.data(), six);
  Datetime2Byte(exact.data(), bytes);
  Short2DateTime(six, out);
  Byte2DateTime(bytes, out);
  char seven[7];
  Short2Time(three, seven);
  const uint32_t count = KW_utc_string2Second(exact.data());
  KW_utc_Second2String(out, count);
  if (t.tm_mday != 0 && text.size() >= 19 && text.compare(0, 4, "2020") >= 0 &&
      text.compare(0, 4, "2157") < 0) {
    // An accepted text of the count's range gives its count back through the text.
    SYSTEMTIME back;
    KW_utc_Second2Systemtime(&back, count);
    if (KW_utc_Systemtime2Second(back) != count) __builtin_trap();
  }
  return 0;
}
