// The output directory of a search or calibration: made new, or for a
// resume checked to hold one of the very same design file (its
// design.toml, a copy made when it began).
#pragma once

#include <filesystem>

#include "running/ensembleDirectory.h"

// Makes `outDir` and writes its design.toml, or checks it for a resume; the
// lock on it is held while the object lives. Throws NotAnEnsembleError
// (a resume of a directory without design.toml) or std::runtime_error.
class OutputDirectory {
 public:
  OutputDirectory(const std::filesystem::path& designFile, const std::filesystem::path& outDir, bool resume);

 private:
  static const std::filesystem::path& prepared(const std::filesystem::path& designFile, const std::filesystem::path& outDir,
                                               bool resume);
  EnsembleLock lock_;
};
