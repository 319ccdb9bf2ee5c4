// kwendel time: the date-time text, the UTC second count and local time.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

// Converts between date-time texts, the 32-bit UTC second count and local time. Texts from the
// user pass check_text before the library parses them, so the library sees real dates in a fixed
// layout. Conversion to a count is also read back and compared. The subcommands share one Operands
// object, filled when the command line is parsed and read by the callback that runs.
constexpr const char *kFirstCounted = "2020-01-01 00:00:00";
constexpr const char *kLastCounted = "2156-02-07 06:28:15";  // 2^32 - 1 seconds later

// Of the century years, 2000 and 2400 are leap years and 2100 is not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Refuses all but a real date and time "YYYY-MM-DD hh:mm:ss" of the years the
// library reads (2000 to 3000): no 2021-02-30, no 24:00:00, no second 60.
void check_text(const std::string &text) {
  // In the layout, d stands for one digit and any other character for itself. The length is
  // compared first, so the loop can index both strings alike.
  const char *kLayout = "dddd-dd-dd dd:dd:dd";
  bool laid_out = text.size() == std::strlen(kLayout);
  for (std::size_t i = 0; laid_out && i < text.size(); ++i)
    laid_out = kLayout[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kLayout[i];
  if (!laid_out) fail("not a date-time text YYYY-MM-DD hh:mm:ss: " + text);
  // The layout test has left digits at these places, so atoi has nothing to reject.
  auto field = [&](std::size_t at, std::size_t n) { return std::atoi(text.substr(at, n).c_str()); };
  const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string why;
  // The order matters: the month must be known to be 1 to 12 before it indexes kDays. The leap
  // test adds 1 to February's 28, so 2024-02-29 passes and 2100-02-29 is refused.
  if (year < 2000 || year > 3000) why = "the years run from 2000 to 3000";
  else if (month < 1 || month > 12) why = "no month " + text.substr(5, 2);
  else if (day < 1 || day > kDays[month - 1] + (month == 2 && is_leap(year)))
    why = "no day " + text.substr(8, 2) + " in " + text.substr(0, 7);
  else if (field(11, 2) > 23) why = "hours run from 00 to 23";
  else if (field(14, 2) > 59) why = "minutes run from 00 to 59";
  else if (field(17, 2) > 59) why = "seconds run from 00 to 59";
  if (!why.empty()) fail("not a date-time text: " + text + " (" + why + ")");
}

// check_text throws out a bad text first, so st is filled from a real date and time.
SYSTEMTIME parse_record(const std::string &text) {
  check_text(text);
  SYSTEMTIME st;
  KW_Time_String2st(&st, text.c_str());
  return st;
}

std::string to_utc(const std::string &text) {
  check_text(text);
  // The layout is fixed, so the texts compare as the times do.
  if (text < kFirstCounted)
    fail("before " + std::string(kFirstCounted) + ", where the count starts: " + text);
  if (text > kLastCounted)
    fail("after " + std::string(kLastCounted) + ", the last second the count holds: " + text);
  const uint32_t count = KW_utc_string2Second(text.c_str());
  // 19 characters and the terminator. The count is turned back into text and must match the input
  // exactly; 2020-01-02 00:00:00 gives 86400 and has to read back the same.
  char back[20];
  KW_utc_Second2String(back, count);
  if (text != back)
    fail("the count " + std::to_string(count) + " reads back as " + back + ", not " + text);
  return std::to_string(count);
}

// The range is exactly that of uint32_t, so the cast loses nothing.
std::string from_utc(const std::string &count) {
  char text[20];
  KW_utc_Second2String(text, static_cast<uint32_t>(parse_int(count, "count", 0, 4294967295LL)));
  return text;
}

// KW_Time_DaysDiffSecond holds about 68 years: longer spans add up steps of
// 50 years between the first days of years.
long long seconds_between(const SYSTEMTIME &a, const SYSTEMTIME &b) {
  long long total = 0;
  SYSTEMTIME from = b;
  // Up to 60 the years differ by less than 61 full years, within the call's span. From 2020 to
  // 2150 the gap is 130, so from moves to 2070-01-01, then to 2120-01-01, where the gap of 30 ends
  // the loop. A step of 50 from a gap above 60 cannot pass a.
  while (std::abs(a.wYear - from.wYear) > 60) {
    SYSTEMTIME step;
    // Zeroes the time fields too, so a step is midnight on the first of January.
    std::memset(&step, 0, sizeof step);
    step.wYear = static_cast<decltype(step.wYear)>(from.wYear + (a.wYear > from.wYear ? 50 : -50));
    step.wMonth = 1;
    step.wDay = 1;
    total += KW_Time_DaysDiffSecond(&step, &from);
    from = step;
  }
  // The steps meet end to end, so their sum plus this last piece is the whole span; it is negative
  // when a is before b.
  return total + KW_Time_DaysDiffSecond(&a, &from);
}

// first holds TEXT, COUNT or A; second holds B for diff and N for add-minutes.
struct Operands {
  std::string first, second;
};

}  // namespace

void add_time(CLI::App &app) {
  auto *cmd = app.add_subcommand("time", "date-time texts, the UTC second count, local time");
  cmd->require_subcommand(1);
  cmd->footer("TEXT is YYYY-MM-DD hh:mm:ss; the UTC count is seconds since 2020-01-01 00:00:00.");
  auto o = std::make_shared<Operands>();

  cmd->add_subcommand("now", "the local date and time")->callback([] {
    char text[20];
    KW_Time_GetLocalTimeString(text);
    write_line(text);
  });
  cmd->add_subcommand("utc", "the current UTC second count and its text")->callback([] {
    // Read once, so that the count and the text describe the same second.
    const uint32_t now = KW_utc_GetUtcTime();
    write_line(std::to_string(now) + " " + KW_utc_Second2String_ret(nullptr, now));
  });
  auto *to = cmd->add_subcommand("to-utc", "a date-time text as a UTC second count");
  add_operand(to, "TEXT", o->first,
              "2020-01-01 00:00:00 to 2156-02-07 06:28:15 (- for one a line)");
  to->callback([o] { one_or_each_line(o->first, to_utc); });

  auto *from = cmd->add_subcommand("from-utc", "a UTC second count as a date-time text");
  add_operand(from, "COUNT", o->first, "0 to 4294967295 (- for one a line)");
  from->callback([o] { one_or_each_line(o->first, from_utc); });

  auto *diff = cmd->add_subcommand("diff", "days and seconds from B to A (local standard time)");
  add_operand(diff, "A", o->first, "the later date-time text");
  add_operand(diff, "B", o->second, "the earlier date-time text");
  diff->callback([o] {
    // Both texts are parsed before anything is written, so a bad B leaves no output.
    const SYSTEMTIME a = parse_record(o->first), b = parse_record(o->second);
    write_line("days " + std::to_string(DaysDiff(&a, &b)));
    write_line("seconds " + std::to_string(seconds_between(a, b)));
  });

  auto *add =
      cmd->add_subcommand("add-minutes", "the local time N minutes later (N may be negative)");
  add_operand(add, "TEXT", o->first, "a date-time text");
  add_operand(add, "N", o->second, "-35791394 to 35791394");
  add->callback([o] {
    check_text(o->first);
    struct tm t;
    KW_Time_String2tm(&t, o->first.c_str());
    // The limit keeps the minutes within a signed 32-bit number of seconds: 35791394 * 60 is
    // 2147483640, and one minute more would pass 2147483647.
    const auto minutes = parse_int(o->second, "minutes", -35791394, 35791394);
    // -1 lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    // A local time skipped by a clock change (02:30 on a spring-forward night)
    // does not exist; mktime moves it, as date -d refuses it.
    struct tm probe = t;
    // mktime rewrites its argument, so it runs on a copy and t keeps the fields as given for the
    // comparison.
    std::mktime(&probe);
    if (probe.tm_hour != t.tm_hour || probe.tm_min != t.tm_min || probe.tm_mday != t.tm_mday)
      fail("no such local time: " + o->first + " (skipped by a clock change)");
    KW_Time_AddMinutes(&t, static_cast<int32_t>(minutes));
    char text[20];
    KW_Time_tm2String(text, t);
    write_line(text);
  });

  cmd->add_subcommand("tz", "seconds to add to UTC for local time")->callback([] {
    write_line(std::to_string(KW_utc_GetTimeZoneOffset()));
  });
}

}  // namespace cli
