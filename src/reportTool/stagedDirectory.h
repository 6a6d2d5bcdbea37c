// An output directory that is filled under a temporary name beside its final
// place and put there only when complete, so that a failure leaves nothing
// half-written behind.
#pragma once

#include <filesystem>

struct StagedDirectory {
  std::filesystem::path temporary;  // being filled
  std::filesystem::path target;     // where it goes on commit
};

// Creates a fresh, empty temporary directory beside `target`.
// Throws std::runtime_error.
StagedDirectory stageDirectory(const std::filesystem::path& target);

// Puts the temporary directory in place of `target`, replacing an earlier
// directory of that name. Throws std::runtime_error.
void commitDirectory(StagedDirectory& staged);

// Removes the temporary directory and everything in it; never throws.
void discardDirectory(StagedDirectory& staged) noexcept;

// A new, empty directory with a unique name `prefix` + 6 characters inside
// `parent`. Throws std::runtime_error.
std::filesystem::path makeUniqueDirectory(const std::filesystem::path& parent, const std::string& prefix);
