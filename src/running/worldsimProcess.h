// One run of the worldsim program as a child process of a worker: it dies
// with the worker (whose time limit the runner keeps), and its exit says
// how the run ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "designs/evaluatedRun.h"

// Starts `program` with `arguments`, its standard output discarded and its
// standard error kept in `errorFile`, and waits for it. A run ended from
// outside by SIGINT, SIGTERM or SIGHUP is cancelled: the ensemble is being
// stopped. Throws std::system_error when the program cannot be started.
RunResult runWorldsim(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& errorFile);

// Reads the year, routine and message of "Runtime error N: ..." in the
// standard error of a stopped run into `result`; false when there is none.
bool parseErrorStop(const std::string& errorText, RunResult& result);
