// kwendel: call the Kwendel helpers from a shell or a script.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "cli.h"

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

// CLI11's message for a parse error, in the words the rest of kwendel uses.
std::string describe(const CLI::ParseError &e, const CLI::App &app) {
  const std::vector<const CLI::App *> chain = command_chain(app);
  const CLI::App &deepest = *chain.back();
  const std::vector<std::string> extras = app.remaining(true);
  const std::string what = e.what();
  if (!extras.empty()) {
    const std::string &word = extras.front();
    const bool negative_number =
        word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9';
    if (word.size() > 1 && word[0] == '-' && !negative_number) return "unknown option " + word;
    if (!all_commands(deepest).empty() && deepest.get_subcommands().empty()) {
      if (chain.size() == 1) return "unknown command " + word + " (kwendel --help lists them)";
      return "unknown " + deepest.get_name() + " command " + word;
    }
    return "unexpected argument " + word;
  }
  if (what == "A subcommand is required") {
    if (chain.size() == 1) return "missing command (kwendel --help lists them)";
    std::string names;
    for (const CLI::App *sub : all_commands(deepest))
      names += (names.empty() ? "" : ", ") + sub->get_name();
    return "missing " + deepest.get_name() + " command (" + names + ")";
  }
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

// Help lists subcommands under "Commands", the word the rest of kwendel uses.
void name_groups(CLI::App &app) {
  for (CLI::App *sub : app.get_subcommands([](CLI::App *) { return true; })) {
    if (sub->get_group() == "Subcommands") sub->group("Commands");
    name_groups(*sub);
  }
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
  app.set_version_flag("-V,--version", "kwendel " KWENDEL_VERSION);
  app.require_subcommand(1);
  for (const auto &label : {std::pair<const char *, const char *>{"REQUIRED", ""},
                            {"SUBCOMMAND", "COMMAND"},
                            {"Positionals", "Arguments"}})
    app.get_formatter()->label(label.first, label.second);
  app.get_formatter()->column_width(34);
  cli::add_ini(app);
  cli::add_bytes(app);
  cli::add_time(app);
  cli::add_text(app);
  cli::add_demo(app);
  name_groups(app);
  // "kwendel help" as well as "kwendel --help".
  app.add_subcommand("help", "")->group("")->callback([] { throw CLI::CallForHelp(); });

  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
      const bool top = command_chain(app).back()->get_name() == "help";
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
