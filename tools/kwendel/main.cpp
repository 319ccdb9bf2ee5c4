// kwendel: call the Kwendel helpers from a shell or a script.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "cli.h"
#include "kwendel.h"

namespace {

const char kFooter[] =
    "\"-\" in place of a file or value means standard input. Exit status: 0 when the\n"
    "output is right; 1 when the input was refused, a file could not be read or\n"
    "written, or a key was not found; 2 for a command line kwendel cannot run. On\n"
    "status 1 or 2 one line on standard error names the problem.";

// The selected commands, outermost first, e.g. {ini, get}.
std::vector<const CLI::App *> command_chain(const CLI::App &app) {
  std::vector<const CLI::App *> chain{&app};
  while (!chain.back()->get_subcommands().empty())
    chain.push_back(chain.back()->get_subcommands().front());
  return chain;
}

std::vector<const CLI::App *> all_commands(const CLI::App &app) {
  return app.get_subcommands([](const CLI::App *sub) { return !sub->get_group().empty(); });
}

// A word CLI11 could not place: an option, a command or an argument.
std::string describe_extra(const std::string &word, const std::vector<const CLI::App *> &chain) {
  const CLI::App &deepest = *chain.back();
  const bool negative_number =
      word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9';
  if (word.size() > 1 && word[0] == '-' && !negative_number) return "unknown option " + word;
  if (!all_commands(deepest).empty() && deepest.get_subcommands().empty()) {
    if (chain.size() == 1) return "unknown command " + word + " (kwendel --help lists them)";
    return "unknown " + deepest.get_name() + " command " + word;
  }
  return "unexpected argument " + word;
}

// A group of commands run without one of them.
std::string describe_missing_command(const std::vector<const CLI::App *> &chain) {
  if (chain.size() == 1) return "missing command (kwendel --help lists them)";
  const CLI::App &deepest = *chain.back();
  std::string names;
  for (const CLI::App *sub : all_commands(deepest))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return "missing " + deepest.get_name() + " command (" + names + ")";
}

// CLI11's own words for a missing or repeated argument or value.
std::string describe_message(const std::string &what) {
  const std::string required = " is required";
  if (what.size() > required.size() &&
      what.compare(what.size() - required.size(), required.size(), required) == 0)
    return "missing " + what.substr(0, what.size() - required.size());
  const std::size_t colon = what.find(": ");
  if (colon != std::string::npos) {
    const std::string option = what.substr(0, colon);
    if (what.find(" missing") != std::string::npos) return option + " needs a value";
    if (what.find("At Most") != std::string::npos) return option + " given more than once";
  }
  return what;
}

// CLI11's message for a parse error, in the words the rest of kwendel uses.
std::string describe(const CLI::ParseError &e, const CLI::App &app) {
  const std::vector<std::string> extras = app.remaining(true);
  if (!extras.empty()) return describe_extra(extras.front(), command_chain(app));
  const std::string what = e.what();
  if (what == "A subcommand is required") return describe_missing_command(command_chain(app));
  return describe_message(what);
}

// Help lists subcommands under "Commands", the word the rest of kwendel uses.
void name_groups(CLI::App &app) {
  for (CLI::App *sub : app.get_subcommands([](CLI::App *) { return true; })) {
    if (sub->get_group() == "Subcommands") sub->group("Commands");
    name_groups(*sub);
  }
}

// Whether `name` ("--prefix") is a flag of any command: a flag takes no value.
bool is_flag(const CLI::App &app, const std::string &name) {
  const CLI::Option *o = app.get_option_no_throw(name);
  if (o && o->get_type_size() == 0) return true;
  for (const CLI::App *sub : app.get_subcommands([](const CLI::App *) { return true; }))
    if (is_flag(*sub, name)) return true;
  return false;
}

// The words as CLI11 should read them. "--opt=" gives --opt the empty value,
// as getopt_long reads it (CLI11 would take the next word), and
// "help COMMAND..." is "COMMAND... --help".
std::vector<std::string> normalised_words(const CLI::App &app, int argc, char **argv) {
  std::vector<std::string> words;
  int i = 1;
  const bool help = argc > 1 && std::string(argv[1]) == "help";
  if (help) ++i;
  for (bool options = true; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") options = false;
    if (options && word.size() > 3 && word.compare(0, 2, "--") == 0 && word.back() == '=' &&
        word.find('=') == word.size() - 1 && !is_flag(app, word.substr(0, word.size() - 1))) {
      words.push_back(word.substr(0, word.size() - 1));
      words.emplace_back();
      continue;
    }
    words.push_back(word);
  }
  if (help) words.emplace_back("--help");
  return words;
}

void report(const CLI::App &app, const std::string &message) {
  std::fflush(stdout);
  const std::vector<const CLI::App *> chain = command_chain(app);
  const std::string name = chain.size() > 1 ? "kwendel " + chain[1]->get_name() : "kwendel";
  std::fprintf(stderr, "%s: %s\n", name.c_str(), cli::escaped(message).c_str());
}

}  // namespace

int main(int argc, char **argv) {
  host::binary_stdio();
  CLI::App app{"kwendel: call the Kwendel helpers from a shell or a script", "kwendel"};
  app.footer(kFooter);
  app.set_version_flag("-V,--version", "kwendel " KWENDEL_VERSION_STRING);
  app.require_subcommand(1);
  for (const auto &label : {std::pair<const char *, const char *>{"REQUIRED", ""},
                            {"SUBCOMMAND", "COMMAND"},
                            {"Positionals", "Arguments"}})
    app.get_formatter()->label(label.first, label.second);
  app.get_formatter()->column_width(cli::kHelpColumn);
  cli::add_ini(app);
  cli::add_bytes(app);
  cli::add_numbers(app);
  cli::add_time(app);
  cli::add_text(app);
  cli::add_demo(app);
  name_groups(app);

  try {
    try {
      std::vector<std::string> words = normalised_words(app, argc, argv);
      std::reverse(words.begin(), words.end());  // CLI11 takes them last first
      app.parse(words);
    } catch (const CLI::CallForHelp &) {
      // "kwendel nosuch --help" is an unknown command, not a call for help.
      if (!app.remaining(true).empty()) throw CLI::ExtrasError(app.remaining(true));
      const bool top = command_chain(app).size() == 1;
      const std::string text =
          top ? app.get_formatter()->make_help(&app, "kwendel", CLI::AppFormatMode::Normal)
              : app.help();
      cli::write_out(text.data(), text.size());
    } catch (const CLI::CallForVersion &e) {
      cli::write_line(e.what());
    }
    cli::finish_output();
    return cli::kOk;
  } catch (const CLI::ParseError &e) {
    report(app, describe(e, app));
    return cli::kUsage;
  } catch (const cli::Error &e) {
    report(app, e.message);
    return e.status;
  } catch (const std::exception &e) {  // e.g. out of memory: still one line and status 1
    report(app, e.what());
    return cli::kFailed;
  }
}
