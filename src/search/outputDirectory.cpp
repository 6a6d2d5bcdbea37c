/*
 * Makes or checks the directory inside the initialiser of the lock, so the directory exists before
 * it is locked and a refused resume never takes the lock.
 */
#include "search/outputDirectory.h"

#include "running/fileText.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* designCopy = "design.toml";
}  // namespace

const fs::path& OutputDirectory::prepared(const fs::path& designFile, const fs::path& outDir, bool resume) {
  if (!resume) {
    makeEnsembleDirectory(outDir);
    return outDir;
  }
  if (!fs::is_regular_file(outDir / designCopy)) throw NotAnEnsembleError(outDir.string() + " holds nothing to resume");
  if (readWholeFile(outDir / designCopy) != readWholeFile(designFile))
    throw std::runtime_error(outDir.string() + " holds the results of another design: its " + designCopy + " differs from " +
                             designFile.string());
  return outDir;
}

OutputDirectory::OutputDirectory(const fs::path& designFile, const fs::path& outDir, bool resume)
    : lock_(prepared(designFile, outDir, resume)) {
  // Written once the lock is held; a resume keeps the copy it was checked against.
  if (!resume) replaceWholeFile(outDir / designCopy, readWholeFile(designFile));
}
