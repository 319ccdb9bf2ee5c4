#ifndef KWENDEL_CLI_H
#define KWENDEL_CLI_H
// Shared pieces of the kwendel host: errors, input, output, numbers and the
// batch form. The rule for every command: the output is right, or the exit
// status is not 0 and one line on standard error names the problem.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace cli {

constexpr int kOk = 0, kFailed = 1, kUsage = 2;
constexpr std::size_t kHelpColumn = 34;  // where help starts the text of an option

// Printed by main as one line "kwendel <command>: <message>" on stderr, with
// control characters escaped.
struct Error {
  int status;
  std::string message;
};
[[noreturn]] void fail(const std::string &message);   // status 1: refused input, failed I/O
[[noreturn]] void usage(const std::string &message);  // status 2: a command line kwendel cannot run

// The system's reason for the last failure (errno), or `unknown` when it gave none.
std::string errno_text(const char *unknown);

// The text with every byte that is not printable ASCII as a C escape (\n,
// \x1B, \x9B), fit for one line.
std::string escaped(const std::string &text);

// A file, or standard input for "-", read in order.
class Input {
 public:
  explicit Input(const std::string &name);
  ~Input();
  Input(const Input &) = delete;
  Input &operator=(const Input &) = delete;
  // Fills buf with up to n bytes, fewer only at the end; fails on a read error.
  std::size_t read(void *buf, std::size_t n);
  // Up to n bytes as they arrive (a line from a terminal), 0 at the end.
  std::size_t read_some(void *buf, std::size_t n);
  const std::string &name() const { return name_; }

 private:
  int fd_;
  std::string name_;
};

// Calls `piece` for each piece of exactly `size` bytes (the last may be
// shorter), so results match one call over the whole input; reports progress
// on a terminal when it runs longer than a second.
void for_each_piece(const std::string &name, std::size_t size,
                    const std::function<void(const std::uint8_t *, std::size_t)> &piece);

// Lines of standard input without their line break (LF or CR LF).
class LineReader {
 public:
  LineReader();
  bool next(std::string &line);  // false at the end
  std::uint64_t number() const { return number_; }

 private:
  void skip_mark();
  bool take_line(std::string &line);  // false when no whole line is in
  void fill();
  Input input_;
  std::vector<char> buf_;
  std::size_t start_ = 0, end_ = 0;
  std::uint64_t number_ = 0;
  bool at_end_ = false;
  bool mark_checked_ = false;
};

// The one-value commands: prints convert(value) on a line, or with "-"
// converts each line of standard input in turn, one result a line. A bad line
// stops the run with status 1 and its line number.
void one_or_each_line(const std::string &value,
                      const std::function<std::string(const std::string &)> &convert);

void write_out(const void *data, std::size_t n);  // fails on a write error
void write_line(const std::string &text);
// Flushes standard output; fails with the reason on a write error.
void finish_output();

// Decimal, or hex after 0x; an optional "-" when lo < 0. Usage error naming
// `what` when malformed or outside [lo, hi].
std::int64_t parse_int(const std::string &text, const std::string &what, std::int64_t lo,
                       std::int64_t hi);
double parse_double(const std::string &text, const std::string &what);

// Hex text in a stream: white space is skipped, anything else but a hex digit
// fails naming its offset, an odd digit count fails at the end. The bytes go
// to `emit` piece by piece, through Str2Hex.
class HexDecoder {
 public:
  explicit HexDecoder(std::function<void(const std::uint8_t *, std::size_t)> emit);
  void feed(const char *text, std::size_t n);
  void finish();

 private:
  void flush();
  std::function<void(const std::uint8_t *, std::size_t)> emit_;
  std::vector<char> digits_;
  std::vector<std::uint8_t> bytes_;
  std::size_t have_ = 0;
  std::uint64_t offset_ = 0;
};
// Decodes `text`, or standard input when text is "-".
void decode_hex(const std::string &text,
                const std::function<void(const std::uint8_t *, std::size_t)> &emit);
// Decodes the file `name` (standard input for "-") as it is read.
void decode_hex_file(const std::string &name,
                     const std::function<void(const std::uint8_t *, std::size_t)> &emit);

// `target` relative to the folder `base` (both absolute, folders split by
// `sep`), e.g. "../c/x.ini"; names compare without case when `ignore_case`.
std::string relative_path(const std::string &base, const std::string &target, char sep,
                          bool ignore_case);

// Each family adds its commands to the application.
void add_ini(CLI::App &app);
void add_bytes(CLI::App &app);    // crc16, checksum, hex, dump, cstr
void add_numbers(CLI::App &app);  // bcd, int2str, str2int
void add_time(CLI::App &app);
void add_text(CLI::App &app);  // trim, trimzero, code, scramble, delay, clip
void add_demo(CLI::App &app);

// A positional argument shown in help by its name alone.
CLI::Option *add_operand(CLI::App *app, const std::string &name, std::string &into,
                         const std::string &description, bool required = true);

}  // namespace cli

// What differs between the systems the host runs on.
namespace host {
void binary_stdio();  // no newline translation on stdin/stdout
bool stderr_is_terminal();
std::string executable_dir();                   // folder of this program
std::string absolute(const std::string &path);  // "" when it cannot be resolved
// `target` relative to `base` (both absolute), "" when there is no such path.
std::string relative_to(const std::string &base, const std::string &target);
// Files by descriptor, so that standard input gives a line as soon as it comes.
int open_read(const std::string &path);            // -1 with errno on failure
long read_some(int fd, void *buf, std::size_t n);  // -1 with errno on failure
void close_fd(int fd);
enum class Kind { kMissing, kFile, kFolder, kOther };
Kind kind(const std::string &path);
// The size of a regular file, from the system's record of it; 0 for anything else.
std::uint64_t file_size(const std::string &path);
// Why `path` (an existing file, or a new one in its folder) cannot be
// written, e.g. "Permission denied"; "" when nothing stands in the way.
std::string write_problem(const std::string &path);
// A new folder in `parent`, or in the system's temporary folder for ""; "" on failure.
std::string make_temp_dir(const std::string &parent);
void remove_tree(const std::string &dir);
char separator();
double seconds_now();
// While one lives, SIGINT, SIGTERM and SIGHUP wait: a write the library has
// begun ends (its temporary file renamed into place or removed) before the
// signal ends the program.
void hold_signals();
void release_signals();
struct SignalHold {
  SignalHold() { hold_signals(); }
  ~SignalHold() { release_signals(); }
  SignalHold(const SignalHold &) = delete;
  SignalHold &operator=(const SignalHold &) = delete;
};
}  // namespace host

#endif
