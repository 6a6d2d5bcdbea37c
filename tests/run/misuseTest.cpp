// Runs of the example world under misuse and faults: closed standard
// streams, a console that cannot be written, report names that are links,
// FIFOs or inputs, signals, resource limits and two runs in one directory.
// Every stop must give its number and message, leave the inputs as they were
// and leave each report holding whole lines of the complete run, from its
// start.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "reports/reportFile.h"
#include "run/runFiles.h"
#include "run/worldRun.h"

namespace fs = std::filesystem;

namespace {

const std::string exampleWorld = WORLDSIM_SOURCE_DIR "/examples/baseline";
const std::string expectedDirectory = WORLDSIM_SOURCE_DIR "/tests/data/baseline/expected";

enum class Output { file, closed, full, pipe };

struct Launch {
  std::vector<std::string> arguments;
  Output output = Output::file;  // file: console.out in the run's directory
  bool errorsClosed = false;     // else standard error goes to console.err
  int limit = -1;                // a resource (RLIMIT_...) limited for the run
  rlim_t limitValue = 0;
};

struct Child {
  pid_t pid;
  int output;  // the read end of its standard output when Output::pipe, else -1
};

void redirect(int target, const char* path, int flags) {
  const int descriptor = open(path, flags, 0644);
  if (descriptor >= 0 && descriptor != target) {
    dup2(descriptor, target);
    close(descriptor);
  }
}

// Starts the program in `directory`.
Child start(const std::string& directory, const Launch& launch) {
  int pipeEnds[2] = {-1, -1};
  if (launch.output == Output::pipe && pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> words = {WORLDSIM_BINARY};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string console = directory + "/console.out", errors = directory + "/console.err";

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(120);
    if (launch.output == Output::file) redirect(1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (launch.output == Output::full) redirect(1, "/dev/full", O_WRONLY);
    if (launch.output == Output::pipe) {
      dup2(pipeEnds[1], 1);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
    if (!launch.errorsClosed) redirect(2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (launch.output == Output::closed) close(1);
    if (launch.errorsClosed) close(2);
    close_range(3, ~0U, 0);  // nothing else from the test: only what a shell would give it
    // As a shell starts a command in the foreground: the stop signals at their
    // default, even when this test was started in the background (where
    // SIGINT is ignored, and that is inherited).
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (launch.limit >= 0) {
      const rlimit limit{launch.limitValue, launch.limitValue};
      setrlimit(launch.limit, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  return {pid, pipeEnds[0]};
}

// The exit code, 128 + N after signal N, or -1 when the run was still going
// after ten minutes, far beyond any machine's pace (it is killed then).
int finish(const Child& child) {
  for (int waited = 0; waited < 60000; ++waited) {
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(10000);
  }
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  return -1;
}

// Starts the program with its console on a pipe and reads the first block
// of it. The console is far larger than a pipe holds: the run is then in its
// first years and waits on the pipe until more is read.
Child startOnAPipe(const std::string& directory) {
  Launch launch;
  launch.output = Output::pipe;
  const Child child = start(directory, launch);
  char block[4096];
  EXPECT_GT(read(child.output, block, sizeof block), 0);
  return child;
}

void drain(int descriptor) {
  char block[4096];
  while (read(descriptor, block, sizeof block) > 0) {
  }
}

std::string scratchWorld() {
  const std::string directory = makeScratchDirectory();
  copyWorld(exampleWorld, directory);
  return directory;
}

std::string errorsOf(const std::string& directory) {
  return fs::exists(directory + "/console.err") ? readWholeFile(directory + "/console.err") : "";
}

void expectInputsUntouched(const std::string& directory) {
  for (const char* name : {"input.txt", "inpop.txt"}) {
    EXPECT_EQ(readWholeFile(directory + "/" + name), readWholeFile(exampleWorld + "/" + name)) << name;
  }
}

// Each report is missing, empty or holds whole lines of the complete run's
// report, from its start.
void expectWholeLinesOfTheRun(const std::string& directory) {
  for (const std::string& name : reportNames()) {
    if (!fs::exists(directory + "/" + name)) continue;
    const std::string text = readWholeFile(directory + "/" + name);
    const std::string complete = readWholeFile(expectedDirectory + "/" + name);
    EXPECT_EQ(complete.compare(0, text.size(), text), 0) << name << " is not the start of its report";
    EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << name << " ends inside a line";
  }
}

void expectCompleteRun(const std::string& directory) {
  EXPECT_EQ("", reportDifferences(expectedDirectory, directory));
}

TEST(StandardStreams, AClosedOneIsNotTakenByARunFile) {
  // Standard output closed: the console goes nowhere, FDI.txt is a report.
  const std::string world = scratchWorld();
  Launch noOutput;
  noOutput.output = Output::closed;
  EXPECT_EQ(finish(start(world, noOutput)), 0) << errorsOf(world);
  expectCompleteRun(world);

  // Standard error closed: the message of the stop goes nowhere either.
  const std::string empty = makeScratchDirectory();
  Launch noErrors;
  noErrors.errorsClosed = true;
  EXPECT_EQ(finish(start(empty, noErrors)), 2);
  for (const std::string& name : reportNames()) EXPECT_EQ(fs::file_size(empty + "/" + name), 0u) << name;
}

TEST(ConsoleFailure, AFullConsoleStopsWith101) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--help"},
        std::vector<std::string>{"--version"}}) {
    const std::string world = scratchWorld();
    Launch launch;
    launch.arguments = arguments;
    launch.output = Output::full;
    EXPECT_EQ(finish(start(world, launch)), 101) << (arguments.empty() ? "run" : arguments[0]);
    EXPECT_NE(errorsOf(world).find("Runtime error 101: disk write error (cannot write the console "
                                   "(standard output): No space left on device)"),
              std::string::npos)
        << errorsOf(world);
    expectWholeLinesOfTheRun(world);
  }
}

TEST(ConsoleFailure, AClosedPipeStopsWith101) {
  const std::string world = scratchWorld();
  const Child child = startOnAPipe(world);
  close(child.output);  // as `worldsim | head -1` does
  EXPECT_EQ(finish(child), 101);
  EXPECT_NE(errorsOf(world).find("cannot write the console (standard output): the reader of standard output closed it (Broken pipe)"),
            std::string::npos)
      << errorsOf(world);
  expectWholeLinesOfTheRun(world);
  expectInputsUntouched(world);
}

TEST(Signals, InterruptTerminateAndHangUpStopAtTheNextYearWithWholeLines) {
  struct Case {
    int signal;
    int exitCode;
    const char* message;
  };
  for (const Case& c : {Case{SIGINT, 130, "Runtime error 130: interrupted (SIGINT at the start of year "},
                        Case{SIGTERM, 143, "Runtime error 143: terminated (SIGTERM at the start of year "},
                        Case{SIGHUP, 143, "Runtime error 143: terminated (SIGHUP at the start of year "}}) {
    const std::string world = scratchWorld();
    const Child child = startOnAPipe(world);
    kill(child.pid, c.signal);
    drain(child.output);
    close(child.output);
    EXPECT_EQ(finish(child), c.exitCode);
    EXPECT_NE(errorsOf(world).find(c.message), std::string::npos) << errorsOf(world);
    expectWholeLinesOfTheRun(world);
    EXPECT_LT(fs::file_size(world + "/gdp.txt"), fs::file_size(expectedDirectory + "/gdp.txt"));
  }
}

TEST(Limits, AFileSizeLimitStopsWith101WithWholeLines) {
  const std::string world = scratchWorld();
  Launch launch;
  launch.limit = RLIMIT_FSIZE;
  launch.limitValue = 40000;  // below the largest reports, above the inputs and the console
  launch.output = Output::closed;
  EXPECT_EQ(finish(start(world, launch)), 101);
  EXPECT_NE(errorsOf(world).find(": File too large)"), std::string::npos) << errorsOf(world);
  expectWholeLinesOfTheRun(world);
  expectInputsUntouched(world);
}

// Report and data file names that must not be written through, and inputs that must not
// be read; each refused before any report is emptied.
struct Misuse {
  const char* name;
  std::function<void(const std::string& world)> prepare;
  int exitCode;
  const char* detail;
  int limit = -1;
  rlim_t limitValue = 0;
  std::vector<std::string> arguments = {};
};

const std::string older = "a line of an older run\r\n";

const Misuse misuses[] = {
    {"ReportLinkedToAnInput",
     [](const std::string& world) {
       writeWholeFile(world + "/FDI.txt", older);
       fs::create_symlink("input.txt", world + "/gdp.txt");
     },
     5, "cannot create gdp.txt: it is a symbolic link"},
    {"ReportLinkedOutside",
     [](const std::string& world) {
       fs::create_symlink(world + ".outside", world + "/prices.txt");  // dangling
     },
     5, "cannot create prices.txt: it is a symbolic link"},
    {"ReportIsAFifo", [](const std::string& world) { mkfifo((world + "/stocks.txt").c_str(), 0600); },
     5, "cannot create stocks.txt: it is not a regular file"},
    {"ReportIsAnInputUnderAnotherName",
     [](const std::string& world) {
       writeWholeFile(world + "/FDI.txt", older);
       fs::create_hard_link(world + "/inpop.txt", world + "/welfare.txt");
     },
     5, "cannot create welfare.txt: it is the same file as inpop.txt"},
    {"DataFileIsADirectory",
     [](const std::string& world) {
       writeWholeFile(world + "/FDI.txt", older);
       fs::create_directory(world + "/data.csv");
     },
     5, "cannot create data.csv: Is a directory", -1, 0, {"--data"}},
    {"DataFileLinkedToAnInput",
     [](const std::string& world) {
       writeWholeFile(world + "/FDI.txt", older);
       fs::create_symlink("input.txt", world + "/data.csv");
     },
     5, "cannot create data.csv: it is a symbolic link", -1, 0, {"--data"}},
    {"CountriesFileIsAFifo",
     [](const std::string& world) {
       writeWholeFile(world + "/FDI.txt", older);
       mkfifo((world + "/countries.csv").c_str(), 0600);
     },
     5, "cannot create countries.csv: it is not a regular file", -1, 0, {"--data"}},
    {"CountriesFileIsAnInputUnderAnotherName",
     [](const std::string& world) {
       writeWholeFile(world + "/FDI.txt", older);
       fs::create_hard_link(world + "/input.txt", world + "/countries.csv");
     },
     5, "cannot create countries.csv: it is the same file as input.txt", -1, 0, {"--data"}},
    {"InputLinkedToARegularFile",
     [](const std::string& world) {
       fs::create_directory(world + "/elsewhere");
       fs::rename(world + "/input.txt", world + "/elsewhere/input.txt");
       fs::create_symlink("elsewhere/input.txt", world + "/input.txt");
     },
     0, ""},
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's runtime needs more than these limits allow
    {"TooManyOpenFiles", [](const std::string&) {}, 4,
     "Runtime error 4: too many open files (cannot create stocks.txt: Too many open files)",
     RLIMIT_NOFILE, 8},
    {"OutOfMemory",
     [](const std::string& world) {
       fs::resize_file(world + "/inpop.txt", 60 << 20);  // below the size refused, sparse
     },
     203, "Runtime error 203: out of memory", RLIMIT_AS, 40 << 20},
    {"ScenarioFileTooLargeForMemory",
     [](const std::string& world) {
       std::string lines;
       for (int i = 0; i < 200000; ++i) lines += "rich1.educationShare = 0.06\n";
       writeWholeFile(world + "/big.txt", lines);
     },
     203, "Runtime error 203: out of memory (an allocation failed while reading the changes)", RLIMIT_AS,
     40 << 20, {"--scenario", "big.txt", "--out", "changed"}},
#endif
};

class Refusal : public testing::TestWithParam<Misuse> {};

TEST_P(Refusal, StopsWithItsNumberBeforeAnyReportIsEmptied) {
  const Misuse& misuse = GetParam();
  const std::string world = scratchWorld();
  misuse.prepare(world);
  const std::set<std::string> before = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(world)) names.insert(entry.path().filename());
    return names;
  }();
  Launch launch;
  launch.limit = misuse.limit;
  launch.limitValue = misuse.limitValue;
  launch.arguments = misuse.arguments;
  EXPECT_EQ(finish(start(world, launch)), misuse.exitCode) << errorsOf(world);
  EXPECT_NE(errorsOf(world).find(misuse.detail), std::string::npos) << errorsOf(world);
  if (misuse.exitCode == 0) {
    expectCompleteRun(world);
    return;
  }
  if (before.contains("FDI.txt")) {
    EXPECT_EQ(readWholeFile(world + "/FDI.txt"), older);
  }
  if (before.contains("gdp.txt")) {
    EXPECT_TRUE(fs::is_symlink(world + "/gdp.txt"));
  }
  EXPECT_FALSE(fs::exists(world + ".outside"));
  if (misuse.exitCode != 203) expectInputsUntouched(world);
}

INSTANTIATE_TEST_SUITE_P(RealInput, Refusal, testing::ValuesIn(misuses),
                         [](const testing::TestParamInfo<Misuse>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

TEST(DirectoryLock, ASecondRunInTheSameDirectoryTouchesNothing) {
  const std::string world = scratchWorld();
  const Child running = startOnAPipe(world);  // waits on its console, holding the directory

  const std::string other = makeScratchDirectory();  // where it starts and writes its errors
  Launch second;
  second.arguments = {"--in", world, "--out", world};
  second.output = Output::closed;
  const Child refused = start(other, second);
  EXPECT_EQ(finish(refused), 5);
  EXPECT_NE(errorsOf(other).find("another worldsim run is writing into the directory " + world),
            std::string::npos)
      << errorsOf(other);

  drain(running.output);
  close(running.output);
  EXPECT_EQ(finish(running), 0);
  expectCompleteRun(world);
}

TEST(ReportBuffer, HoldsSixtyFourKilobytesBeforeItWrites) {
  const std::string world = scratchWorld();
  RunFiles files;
  openRunFiles(files, world, world);
  writeText(files.gdpFile, std::string(reportBufferSize - 1, 'x'));
  EXPECT_EQ(fs::file_size(world + "/gdp.txt"), 0u);
  closeRunFiles(files);
  EXPECT_EQ(fs::file_size(world + "/gdp.txt"), reportBufferSize - 1);
}

}  // namespace
