/*
 * Creates a temporary directory inside the target, so that finished files can be renamed into
 * place on the same file system. A caller stages, writes its files into temporary and then
 * commits; if something fails before or during the commit, it discards. Commit and discard both
 * clear temporary, so a later discard has no tree left to remove.
 */
#include "reportTool/stagedDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

fs::path makeUniqueDirectory(const fs::path& parent, const std::string& prefix) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, null-terminated
  // copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("cannot create a directory in " + parent.string() + ": " + std::strerror(errno));
  }
  return fs::path(buffer.data());
}

StagedDirectory stageDirectory(const fs::path& target) {
  StagedDirectory staged;
  staged.target = target;
  struct stat status {};
  if (stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      throw std::runtime_error("cannot use " + target.string() + ": " + std::strerror(errno));
    }
    if (mkdir(target.c_str(), 0777) != 0) {
      throw std::runtime_error("cannot create " + target.string() + ": " + std::strerror(errno));
    }
    staged.createdTarget = true;
  } else if (!S_ISDIR(status.st_mode)) {
    throw std::runtime_error(target.string() + " exists and is not a directory");
  }
  try {
    staged.temporary = makeUniqueDirectory(target, ".worldsim-report-");
  } catch (...) {
    // temporary is still empty here, so this removes at most a target made above.
    discardDirectory(staged);
    throw;
  }
  return staged;
}

void commitFiles(StagedDirectory& staged, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    fs::path from = staged.temporary / file;
    fs::path to = staged.target / file;
    // A failure here leaves the files already moved in the target and the rest in temporary.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      throw std::runtime_error("cannot replace " + to.string() + ": " + std::strerror(errno));
    }
  }
  std::error_code error;
  fs::remove_all(staged.temporary, error);
  staged.temporary.clear();
}

void discardDirectory(StagedDirectory& staged) noexcept {
  std::error_code error;
  // The temporary directory goes first, since remove cannot delete a target that still holds it.
  if (!staged.temporary.empty()) {
    fs::remove_all(staged.temporary, error);
    staged.temporary.clear();
  }
  if (staged.createdTarget) {
    fs::remove(staged.target, error);  // only when still empty
    staged.createdTarget = false;
  }
}
