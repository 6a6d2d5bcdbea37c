/*
 * Makes a scratch copy of a world's inputs and redirects standard output at descriptor level, each
 * undone by its destructor.
 */
#include "worldDirectories.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

ScratchWorld::ScratchWorld(const BenchWorld& world) {
  std::string pattern = (fs::temp_directory_path() / "worldsim-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  std::error_code failed;
  for (const char* input : {"/input.txt", "/inpop.txt"}) {
    fs::copy_file(std::string(world.directory) + input, pattern + input, failed);
    if (failed) {
      fs::remove_all(pattern, failed);
      return;
    }
  }
  // Set only once both copies succeed, so ready() stays false after a failure.
  path_ = pattern;
}

ScratchWorld::~ScratchWorld() {
  std::error_code ignored;
  if (ready()) fs::remove_all(path_, ignored);
}

SilencedOutput::SilencedOutput() {
  // Text printed earlier must leave the buffer first, or it would be discarded too.
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, STDOUT_FILENO);
  close(nowhere);
}

SilencedOutput::~SilencedOutput() {
  // Flushed while still silenced, or buffered text would reach the restored output.
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
}
