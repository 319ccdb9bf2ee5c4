#ifndef KWENDEL_CLI_H
#define KWENDEL_CLI_H
// Shared pieces of the kwendel host: arguments, input, output and errors.
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// A usage or input error: printed as one line "kwendel: <message>" on stderr.
struct Error {
  int status;
  std::string message;
};
[[noreturn]] void fail(const std::string &message);   // status 1
[[noreturn]] void usage(const std::string &message);  // status 2

// Arguments after the subcommand, with "--name value" and "--flag" options.
class Args {
 public:
  Args(std::vector<std::string> words) : words_(std::move(words)) {}
  // Removes and returns the value of --name (or fallback when absent).
  std::string option(const std::string &name, const std::string &fallback = "");
  bool has_option(const std::string &name);
  bool flag(const std::string &name);
  // The next positional word; usage error naming `what` when there is none.
  std::string next(const std::string &what);
  std::string next_or(const std::string &fallback);
  bool empty() const { return words_.empty(); }
  bool wants_help() const;
  void done();  // usage error on anything left over
 private:
  std::vector<std::string> words_;
};

// The bytes of a file, or of standard input for "-" or no name.
std::vector<std::uint8_t> read_input(const std::string &name);
// Calls `piece` for each piece of at most `size` bytes, in order; reports
// progress on stderr when it runs longer than a second on a terminal.
void for_each_piece(const std::string &name, std::size_t size,
                    void (*piece)(const std::uint8_t *, std::size_t, void *), void *context);
void write_out(const void *data, std::size_t n);
std::int64_t parse_int(const std::string &text, const std::string &what, std::int64_t lo,
                       std::int64_t hi);
double parse_double(const std::string &text, const std::string &what);
std::vector<std::uint8_t> parse_hex(const std::string &text);  // even length, hex digits only
// `target` relative to the folder `base` (both absolute, folders split by
// `sep`), e.g. "../c/x.ini"; names compare without case when `ignore_case`.
std::string relative_path(const std::string &base, const std::string &target, char sep,
                          bool ignore_case);

// Subcommands: each takes its arguments and returns an exit status.
int cmd_ini(Args &args);
int cmd_crc16(Args &args);
int cmd_checksum(Args &args);
int cmd_hex(Args &args);
int cmd_dump(Args &args);
int cmd_cstr(Args &args);
int cmd_bcd(Args &args);
int cmd_int2str(Args &args);
int cmd_str2int(Args &args);
int cmd_time(Args &args);
int cmd_trim(Args &args);
int cmd_trimzero(Args &args);
int cmd_code(Args &args);
int cmd_scramble(Args &args);
int cmd_delay(Args &args);
int cmd_clip(Args &args);
int cmd_demo(Args &args);

}  // namespace cli

// What differs between the systems the host runs on.
namespace host {
void binary_stdio();                 // no newline translation on stdin/stdout
bool stderr_is_terminal();
std::string executable_dir();        // folder of this program
std::string absolute(const std::string &path);  // "" when it cannot be resolved
// `target` relative to `base` (both absolute), "" when there is no such path.
std::string relative_to(const std::string &base, const std::string &target);
std::string make_temp_dir();         // "" on failure
void remove_tree(const std::string &dir);
char separator();
double seconds_now();
}  // namespace host

#endif
