// The two worlds the whole-run benchmarks use, a scratch directory that
// holds a copy of one world's inputs, and standard output silenced.
#pragma once

#include <array>
#include <string>

struct BenchWorld {
  const char* name;
  const char* directory;
};

inline constexpr std::array<BenchWorld, 2> benchWorlds{{
    {"example", WORLDSIM_SOURCE_DIR "/examples/baseline"},
    {"reference", WORLDSIM_SOURCE_DIR "/tests/data/reference"},
}};

// A fresh directory under the system's temporary directory with the world's
// input.txt and inpop.txt; removed with everything in it on destruction.
class ScratchWorld {
 public:
  explicit ScratchWorld(const BenchWorld& world);
  ~ScratchWorld();
  ScratchWorld(const ScratchWorld&) = delete;
  ScratchWorld& operator=(const ScratchWorld&) = delete;
  const std::string& path() const { return path_; }
  bool ready() const { return !path_.empty(); }

 private:
  std::string path_;
};

// Sends standard output to /dev/null for the lifetime of the object (the
// model's progress lines would otherwise mix with the benchmark's table).
class SilencedOutput {
 public:
  SilencedOutput();
  ~SilencedOutput();
  SilencedOutput(const SilencedOutput&) = delete;
  SilencedOutput& operator=(const SilencedOutput&) = delete;

 private:
  int saved_;
};
