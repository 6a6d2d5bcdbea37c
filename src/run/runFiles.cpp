#include "run/runFiles.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "model/runError.h"

namespace {

constexpr size_t reportCount = 12;

// The members in the order the reports are opened, with the names as they
// are given to the open call; a trailing blank is not part of a file name.
std::array<std::pair<ReportFile*, const char*>, reportCount> reportsInOpeningOrder(RunFiles& f) {
  return {{{&f.fdiFile, "FDI.txt"},
           {&f.supDmndFile, "sup_dmnd.txt"},
           {&f.gdpFile, "gdp.txt "},
           {&f.pricesFile, "prices.txt "},
           {&f.stocksFile, "stocks.txt "},
           {&f.welfareFile, "welfare.txt"},
           {&f.popratesFile, "poprates.txt"},
           {&f.popDataFile, "pop_data.txt"},
           {&f.investRFile, "investR.txt"},
           {&f.investMFile, "investM.txt"},
           {&f.investPFile, "investP.txt"},
           {&f.migrantsFile, "migrants.txt"}}};
}

std::string withoutTrailingBlanks(const char* name) {
  std::string text(name);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void openReport(ReportFile& file, const std::string& directory, const char* givenName) {
  createReportFile(file, pathIn(directory, withoutTrailingBlanks(givenName)));
}

}  // namespace

void createDirectory(const std::string& directory) {
  std::error_code failure;
  std::filesystem::create_directories(directory, failure);
  if (failure) {
    raiseRunError(errorNumberForCreate(failure.value()),
                  "cannot create the directory " + directory + ": " + failure.message());
  }
}

std::string pathIn(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : (std::filesystem::path(directory) / name).string();
}

void openRunFiles(RunFiles& files, const std::string& inDirectory, const std::string& outDirectory) {
  if (!outDirectory.empty()) createDirectory(outDirectory);
  for (auto& [report, name] : reportsInOpeningOrder(files)) {
    openReport(*report, outDirectory, name);
  }
  loadInputFile(pathIn(inDirectory, "input.txt"), files.inputFile);
  loadInputFile(pathIn(inDirectory, "inpop.txt"), files.inpopFile);
}

void closeRunFiles(RunFiles& files) {
  for (auto& entry : reportsInOpeningOrder(files)) {
    closeReportFile(*entry.first);
  }
}

void flushRunFilesQuietly(RunFiles& files) {
  for (auto& entry : reportsInOpeningOrder(files)) {
    if (entry.first->handle != nullptr) std::fflush(entry.first->handle);
  }
}
