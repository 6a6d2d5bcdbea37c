#include "reportTool/stagedDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

fs::path makeUniqueDirectory(const fs::path& parent, const std::string& prefix) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("cannot create a directory in " + parent.string() + ": " + std::strerror(errno));
  }
  return fs::path(buffer.data());
}

StagedDirectory stageDirectory(const fs::path& target) {
  fs::path parent = target.parent_path();
  if (parent.empty()) {
    parent = ".";
  }
  fs::path temporary =
      makeUniqueDirectory(parent, std::string(".").append(target.filename().string()).append("-new-"));
  // mkdtemp makes it private; the finished directory gets the usual
  // permissions of a new directory.
  mode_t mask = umask(0);
  umask(mask);
  chmod(temporary.c_str(), 0777 & ~mask);
  return {temporary, target};
}

void commitDirectory(StagedDirectory& staged) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(staged.target, error);
  fs::path old;
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      throw std::runtime_error(staged.target.string() + " exists and is not a directory");
    }
    // rename() replaces an empty directory, so the old one moves into a
    // fresh empty name first and is removed once the new one is in place.
    old = makeUniqueDirectory(staged.target.parent_path().empty() ? fs::path(".") : staged.target.parent_path(),
                              std::string(".").append(staged.target.filename().string()).append("-old-"));
    if (std::rename(staged.target.c_str(), old.c_str()) != 0) {
      int cause = errno;
      fs::remove(old, error);
      throw std::runtime_error("cannot replace " + staged.target.string() + ": " + std::strerror(cause));
    }
  }
  if (std::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
    int cause = errno;
    if (!old.empty()) {
      std::rename(old.c_str(), staged.target.c_str());
    }
    throw std::runtime_error("cannot create " + staged.target.string() + ": " + std::strerror(cause));
  }
  staged.temporary.clear();
  if (!old.empty()) {
    fs::remove_all(old, error);
  }
}

void discardDirectory(StagedDirectory& staged) noexcept {
  if (!staged.temporary.empty()) {
    std::error_code error;
    fs::remove_all(staged.temporary, error);
    staged.temporary.clear();
  }
}
