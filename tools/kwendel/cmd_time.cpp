// kwendel time: the date-time text, the UTC second count and local time.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

struct tm ParseText(const std::string &text) {
  struct tm t;
  KW_Time_String2tm(&t, text.c_str());
  if (text.size() != 19 || t.tm_mday == 0) fail("not a date-time text YYYY-MM-DD hh:mm:ss (2000-3000): " + text);
  return t;
}

SYSTEMTIME ParseRecord(const std::string &text) {
  ParseText(text);
  SYSTEMTIME st;
  KW_Time_String2st(&st, text.c_str());
  return st;
}

const char kHelp[] =
    "usage: kwendel time <command>\n"
    "  now                      the local date and time\n"
    "  utc                      the current UTC second count (seconds since 2020)\n"
    "  to-utc TEXT              a date-time text as a UTC second count\n"
    "  from-utc COUNT           a UTC second count as a date-time text\n"
    "  diff A B                 days and seconds from B to A (local time)\n"
    "  add-minutes TEXT N       the local time N minutes later\n"
    "  tz                       seconds to add to UTC for local time\n"
    "TEXT is YYYY-MM-DD hh:mm:ss.\n";

}  // namespace

int cmd_time(Args &args) {
  if (args.wants_help()) return std::fputs(kHelp, stdout), kOk;
  const std::string command = args.next("time command (now, utc, to-utc, from-utc, diff, add-minutes, tz)");
  char text[20];
  if (command == "now") {
    args.done();
    KW_Time_GetLocalTimeString(text);
    std::printf("%s\n", text);
  } else if (command == "utc") {
    args.done();
    const uint32_t now = KW_utc_GetUtcTime();
    std::printf("%u %s\n", now, KW_utc_Second2String_ret(nullptr, now));
  } else if (command == "to-utc") {
    const std::string t = args.next("TEXT");
    args.done();
    ParseText(t);
    if (t.compare(0, 4, "2020") < 0) fail("before 2020-01-01 00:00:00: " + t);
    std::printf("%u\n", KW_utc_string2Second(t.c_str()));
  } else if (command == "from-utc") {
    const auto count = parse_int(args.next("COUNT"), "count", 0, 4294967295LL);
    args.done();
    KW_utc_Second2String(text, static_cast<uint32_t>(count));
    std::printf("%s\n", text);
  } else if (command == "diff") {
    const SYSTEMTIME a = ParseRecord(args.next("A")), b = ParseRecord(args.next("B"));
    args.done();
    std::printf("days %d\nseconds %d\n", DaysDiff(&a, &b), KW_Time_DaysDiffSecond(&a, &b));
  } else if (command == "add-minutes") {
    struct tm t = ParseText(args.next("TEXT"));
    const auto minutes = parse_int(args.next("N"), "minutes", -35791394, 35791394);
    args.done();
    t.tm_isdst = -1;
    KW_Time_AddMinutes(&t, static_cast<int32_t>(minutes));
    KW_Time_tm2String(text, t);
    std::printf("%s\n", text);
  } else if (command == "tz") {
    args.done();
    std::printf("%d\n", KW_utc_GetTimeZoneOffset());
  } else {
    usage("unknown time command " + command);
  }
  return kOk;
}

}  // namespace cli
