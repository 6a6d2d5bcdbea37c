// One run of the worldsim program as a child process: its own process group
// (so that Ctrl-C on the terminal reaches only the ensemble), a time limit,
// and what its exit says about how the run ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

enum class RunEnd { completed, stopped, timeout, crashed, cancelled };

const char* statusName(RunEnd status);

struct RunResult {
  RunEnd status = RunEnd::crashed;
  int exitCode = 0;     // the process's, or 128 + the signal that ended it; -1 for a timeout
  int year = 0;         // the year of an error stop, 0 when it named none
  std::string routine;  // the routine of an error stop, as its message names it
  std::string message;  // the error line (without "Runtime error N: " or "worldsim: "), or what ended the run
  double seconds = 0;   // wall-clock time
};

// Starts `program` with `arguments`, its standard output discarded and its
// standard error kept in `errorFile`, and waits for it at most `timeLimit`
// seconds, killing it then. When `cancelFd` becomes readable the run is
// killed and reported as cancelled. A run killed from outside by SIGINT,
// SIGTERM or SIGHUP is cancelled too: the ensemble is being stopped.
RunResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& errorFile, double timeLimit, int cancelFd);

// Reads the year, routine and message of "Runtime error N: ..." in the
// standard error of a stopped run into `result`; false when there is none.
bool parseErrorStop(const std::string& errorText, RunResult& result);
