/*
 * Checks the first command-line word against the registered subcommands and, when none matches,
 * lists them all in the message: csv, plot and summary read "csv, plot or summary".
 */
#include "reportTool/commandWords.h"

#include <vector>

std::string unknownCommand(CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return "";
  const std::string word = argv[1];
  const std::vector<CLI::App*> commands = app.get_subcommands([](const CLI::App*) { return true; });
  std::string names;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i]->check_name(word)) return "";
    names += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") + commands[i]->get_name();
  }
  return "'" + word + "' is not a command: " + names;
}
