// worldsim-explore: a local web server that runs the world of a directory
// as the page's inputs change and draws its variables, and its ensembles.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "explorer/explorerApi.h"
#include "explorer/explorerServer.h"
#include "model/runError.h"
#include "reports/standardStreams.h"
#include "scenario/printableText.h"
#include "scenario/scenarioError.h"

namespace {

// Where the build and an install put the page: beside the program.
std::filesystem::path pageBeside(const char* argv0) {
  std::error_code error;
  // The link names the program's real file even when it was found through PATH and argv[0] is a
  // bare name. With the fallback, a bare name has no parent, so the page is looked for in the
  // working directory.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = argv0;
  return self.parent_path() / "explorer-page";
}

// Decides only whether main prints its warning. It compares the text and resolves nothing, so a
// host name other than localhost gets the warning even if it leads to this machine.
bool isLoopback(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address == "localhost" || address.starts_with("127.");
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardStreams();
  CLI::App app{"Serves a page that re-runs a world as its inputs change and draws the years of its "
               "variables, and the ensembles of the directories given.",
               "worldsim-explore"};
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", "worldsim-explore " WORLDSIM_VERSION, "print the version and exit");
  app.footer(
      "Open the address it prints (it holds the token every request must carry); Ctrl-C stops it.\n"
      "Exit codes: 0 stopped by Ctrl-C or SIGTERM; 1 it could not start (the world, the page, the\n"
      "address); 64 bad command line.");
  ExplorerSettings explorer;
  ServerSettings server;
  explorer.world = ".";
  app.add_option("--in", explorer.world, "the world's directory (input.txt, inpop.txt)")
      ->type_name("DIR")
      ->capture_default_str();
  app.add_option("--ensembles", explorer.ensembles,
                 "a directory of an ensemble, or holding ensembles, the page may open (repeatable); "
                 "no other path is read")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
  app.add_option("--address", server.address, "the address to listen on (another than 127.0.0.1 lets other machines in)")
      ->type_name("ADDRESS")
      ->capture_default_str();
  app.add_option("--port", server.port, "the port; 0 any free one")->check(CLI::Range(0, 65535))->capture_default_str();
  app.add_option("--token", server.token, "the token requests must carry (default: a new random one)")
      ->type_name("TOKEN");
  app.add_option("--time-limit", explorer.timeLimit, "seconds a run may take")
      ->check(CLI::Range(0.0001, 3600.0))
      ->capture_default_str();
  app.add_option("--runs", server.runs, "runs at once")->check(CLI::Range(1, 256))->capture_default_str();
  // Read as seconds in a double because the setting is whole milliseconds: the range allowed gives
  // 10 to 3600000, which fits an int.
  double requestSeconds = 10;
  app.add_option("--request-timeout", requestSeconds,
                 "seconds a client may pause while sending a request before it is answered with an error")
      ->check(CLI::Range(0.01, 3600.0))
      ->capture_default_str();
  app.add_option("--page", server.page, "the page's files (default: explorer-page beside the program)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version as exceptions too, with exit code 0; app.exit prints
    // their text.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::fprintf(stderr, "worldsim-explore: %s (see worldsim-explore --help)\n", error.what());
    return usageExit;
  }
  server.requestMilliseconds = static_cast<int>(requestSeconds * 1000);
  // Done after parsing, so a token given on the command line is kept and the server never gets an
  // empty one.
  if (server.token.empty()) server.token = randomToken();
  if (server.page.empty()) server.page = pageBeside(argv[0]);
  if (!isLoopback(server.address))
    std::fprintf(stderr,
                 "worldsim-explore: warning: listening on %s: any machine that reaches it and has the "
                 "address with its token can run worlds here\n",
                 printableText(server.address).c_str());

  // Ctrl-C and SIGTERM stop the server from a thread of their own.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  // Must come before any thread starts, because threads inherit the mask. A thread without it
  // could receive the signal and end the process at once, instead of leaving it for sigwait.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  // Writing to a connection the browser has closed would otherwise end the process; ignored, it is
  // just a failed write.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    // Declared before the server, which keeps a reference to it, and so destroyed after it.
    const ExplorerApi api(explorer);
    ExplorerServer web(server, api);
    // Binds before the watcher starts and the address is printed: a port in use goes straight to
    // the catch with no thread to join, and the printed address holds the port really taken.
    web.bind();
    // An ordinary thread may call stop(), which locks and library calls would rule out in a signal
    // handler.
    std::thread watcher([&] {
      int signal = 0;
      sigwait(&stops, &signal);
      web.stop();
    });
    // endl flushes, so the address is seen before serve blocks, even when the output is a pipe or
    // a file.
    std::cout << "worldsim-explore: the world of " << explorer.world << " at " << web.address() << std::endl;
    web.serve();
    // Without this signal, join would wait forever on a watcher still in sigwait.
    pthread_kill(watcher.native_handle(), SIGTERM);  // a watcher still waiting: the server ended itself
    watcher.join();
  } catch (const RunError& error) {
    // A RunError has a clause of its own because its number gives a description to print before
    // the message.
    std::fprintf(stderr, "worldsim-explore: %s (%s)\n", errorDescription(error.number),
                 printableText(error.what()).c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "worldsim-explore: %s\n", printableText(error.what()).c_str());
    return 1;
  }
  // Reached once serve has returned and the watcher has been joined.
  return 0;
}
