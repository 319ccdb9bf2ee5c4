// kwendel: call the Kwendel helpers from a shell or a script.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"

namespace {

struct Command {
  const char *name;
  int (*run)(cli::Args &);
  const char *summary;
};

const Command kCommands[] = {
    {"ini", cli::cmd_ini, "read, write, delete and list profile (INI) entries"},
    {"crc16", cli::cmd_crc16, "CRC-16/X-25 of a file or standard input"},
    {"checksum", cli::cmd_checksum, "8-bit additive checksum"},
    {"hex", cli::cmd_hex, "bytes to hex text and back"},
    {"dump", cli::cmd_dump, "hex dump lines"},
    {"cstr", cli::cmd_cstr, "C array initialiser text of the bytes"},
    {"bcd", cli::cmd_bcd, "numbers to packed BCD and back"},
    {"int2str", cli::cmd_int2str, "a number as upper-case hex text"},
    {"str2int", cli::cmd_str2int, "hex text as a number"},
    {"time", cli::cmd_time, "date-time texts, the UTC second count, local time"},
    {"trim", cli::cmd_trim, "cut trailing characters that are not letters or digits"},
    {"trimzero", cli::cmd_trimzero, "drop leading zeros of dotted groups"},
    {"code", cli::cmd_code, "the tagged digit code of a text"},
    {"scramble", cli::cmd_scramble, "byte scramblers with a key"},
    {"delay", cli::cmd_delay, "wait a number of milliseconds"},
    {"clip", cli::cmd_clip, "put a text on the clipboard"},
    {"demo", cli::cmd_demo, "a tour of the library"},
};

void PrintUsage(FILE *to) {
  std::fprintf(to, "usage: kwendel <command> [arguments]   (kwendel <command> --help for more)\n\n");
  for (const Command &c : kCommands) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
}

}  // namespace

int main(int argc, char **argv) {
  host::binary_stdio();
  if (argc < 2) {
    PrintUsage(stderr);
    return cli::kUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return cli::kOk;
  }
  for (const Command &c : kCommands) {
    if (name != c.name) continue;
    cli::Args args(std::vector<std::string>(argv + 2, argv + argc));
    try {
      const int status = c.run(args);
      return std::fflush(stdout) == 0 ? status : cli::kFailed;
    } catch (const cli::Error &e) {
      std::fflush(stdout);
      std::fprintf(stderr, "kwendel %s: %s\n", c.name, e.message.c_str());
      return e.status;
    }
  }
  std::fprintf(stderr, "kwendel: unknown command %s (kwendel --help lists them)\n", name.c_str());
  return cli::kUsage;
}
