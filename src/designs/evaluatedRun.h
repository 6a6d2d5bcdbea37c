// What an ensemble keeps of one run: how it ended and the values the design
// asks for, in the form a worker process sends it to the runner.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RunEnd { completed, stopped, timeout, crashed, cancelled };

const char* statusName(RunEnd status);

struct RunResult {
  RunEnd status = RunEnd::crashed;
  int exitCode = 0;     // worldsim's exit code (the error number of a stop), or 128 + the signal that ended it; -1 for a timeout
  int year = 0;         // the year of an error stop, 0 when it named none
  std::string routine;  // the routine of an error stop, as its message names it
  std::string message;  // the error line (without "Runtime error N: " or "worldsim: "), or what ended the run
  double seconds = 0;   // wall-clock time
};

struct KeptOfRun {
  std::vector<std::optional<double>> outcomes;  // by outcome; empty where the run had no value
  std::string dataRows;  // "run,year,country,variable,value" lines of the kept variables
};

struct EvaluatedRun {
  int run = 0;
  RunResult result;
  KeptOfRun kept;
};

// A run as one message of bytes, and back. decodeRun throws
// std::runtime_error for a message that is not one.
std::string encodeRun(const EvaluatedRun& record);
EvaluatedRun decodeRun(std::string_view message);
