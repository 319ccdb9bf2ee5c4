// kwendel ini: profile files through the profile-store exports. Every write
// is read back; a file that is not text is left alone unless --force. The
// commands live in ini_reads.cpp, ini_writes.cpp and ini_lists.cpp.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli.h"
#include "ini.h"

namespace cli {

namespace {

const char kFileHelp[] = "the profile file";
const char kForceHelp[] = "read or edit a file that does not look like text";

// One option as help lists it: the name, then its text at kHelpColumn.
std::string help_line(const std::string &name, const char *text) {
  const std::string left = "  " + name;
  return left + std::string(kHelpColumn > left.size() ? kHelpColumn - left.size() : 1, ' ') + text;
}

// Shown under every ini command: the options ini takes before or after it.
std::string ini_options() {
  return "Options of ini, before or after the command:\n" + help_line("-f,--file PATH", kFileHelp) +
         "\n" + help_line("--force", kForceHelp);
}

const char kFooter[] =
    "SECTION is a section of the --file file, or FILE|SECTION for a file beside the\n"
    "kwendel program. Every write is read back and fails when the value does not\n"
    "read back as given. A file that holds NUL or other control bytes is not\n"
    "read or edited without --force. The scramblers hide values; they protect nothing.";

}  // namespace

namespace ini {

CLI::App *Commands::add(const char *name, const char *summary, const std::string &more) const {
  return ini->add_subcommand(name, summary)->fallthrough()->footer(ini_options() + more);
}

void Commands::section_operand(CLI::App *sub) const {
  add_operand(sub, "SECTION", options->section, "a section, or FILE|SECTION");
}

void Commands::key_operand(CLI::App *sub) const {
  add_operand(sub, "KEY", options->key, "a key, 2 to 60 characters");
}

}  // namespace ini

void add_ini(CLI::App &app) {
  auto *group = app.add_subcommand("ini", "read, write, delete and list profile (INI) entries");
  group->require_subcommand(1);
  group->footer(kFooter);
  const ini::Commands c{group, std::make_shared<ini::Options>()};
  c.options->file_option =
      group->add_option("-f,--file", c.options->file, kFileHelp)->type_name("PATH");
  group->add_flag("--force", c.options->force, kForceHelp);

  // In the order help lists them.
  ini::add_get(c);
  ini::add_set(c);
  ini::add_deletes(c);
  ini::add_lists(c);
  for (const bool scrambled : {false, true}) {
    ini::add_block_read(c, scrambled);
    ini::add_block_write(c, scrambled);
  }
}

}  // namespace cli
