// Output files written under temporary names inside their directory and
// moved into place one by one only when all of them are complete, so that a
// failure leaves nothing half-written and no other file is touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct StagedDirectory {
  std::filesystem::path temporary;  // being filled, inside `target`
  std::filesystem::path target;     // where the files go on commit
  bool createdTarget = false;       // target did not exist before
};

// Makes `target` if it does not exist and a fresh, empty temporary
// directory inside it. Throws std::runtime_error, also when `target` exists
// and is not a directory.
StagedDirectory stageDirectory(const std::filesystem::path& target);

// Moves each of `files` (names relative to the temporary directory) into
// `target`, replacing a file of that name, and removes the temporary
// directory with whatever else is left in it. Throws std::runtime_error.
void commitFiles(StagedDirectory& staged, const std::vector<std::string>& files);

// Removes the temporary directory and everything in it, and `target` when
// this stage made it and it is still empty; never throws.
void discardDirectory(StagedDirectory& staged) noexcept;

// A new, empty directory with a unique name `prefix` + 6 characters inside
// `parent`. Throws std::runtime_error.
std::filesystem::path makeUniqueDirectory(const std::filesystem::path& parent, const std::string& prefix);
