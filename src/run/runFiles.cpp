/*
 * Opens, fills and closes the files of a run: twelve reports, further outputs the caller names,
 * and two inputs that come from a directory or from texts in memory. Opening first claims the
 * output directory with a lock, then opens and checks each output with its content kept, and
 * empties them only when all have passed. Inputs are loaded after that. One list of the reports
 * drives opening, checking, discarding and closing, so a new report is added there.
 */
#include "run/runFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/runError.h"

namespace {

// Must match the list below: with fewer rows, the last entries would hold null file pointers.
constexpr size_t reportCount = 12;

// The members in the order the reports are opened, with the names as they
// are given to the open call; a trailing blank is not part of a file name.
std::array<OutputFile, reportCount> reportsInOpeningOrder(RunFiles& f) {
  // The entries point into `f`, which must outlive the array.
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

// Turns "gdp.txt " into "gdp.txt"; blanks inside a name stay.
std::string withoutTrailingBlanks(const char* name) {
  std::string text(name);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A report that is an input under another name would destroy it.
void refuseReportOnInput(int descriptor, const std::string& report, const std::string& input) {
  struct stat reportStatus {}, inputStatus {};
  // Device and inode together identify a file, so a link or a differently spelled path is
  // recognised as well. If the input does not exist, there is nothing to protect and the test
  // passes.
  if (::stat(input.c_str(), &inputStatus) == 0 && ::fstat(descriptor, &reportStatus) == 0 &&
      reportStatus.st_dev == inputStatus.st_dev && reportStatus.st_ino == inputStatus.st_ino) {
    raiseRunError(accessDenied, "cannot create " + report + ": it is the same file as " + input);
  }
}

void createDirectory(const std::string& directory) {
  std::error_code failure;
  std::filesystem::create_directories(directory, failure);
  if (failure) {
    // EEXIST: a file stands where a directory should.
    raiseRunError(failure.value() == EEXIST ? pathNotFound : errorNumberForOpen(failure.value(), true),
                  "cannot create the directory " + directory + ": " + failure.message());
  }
}

void lockOutputDirectory(DirectoryLock& lock, const std::string& directory) {
  int& heldLock = lock.descriptor;
  const std::string shown = directory.empty() ? "the working directory" : "the directory " + directory;
  const int descriptor = ::open(directory.empty() ? "." : directory.c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    // Saved first, because building the message may change errno.
    const int error = errno;
    raiseRunError(errorNumberForOpen(error, true), "cannot open " + shown + ": " + std::strerror(error));
  }
  struct stat wanted {}, held {};
  // A lock belongs to one opening of the directory, so locking a second opening would conflict
  // with the lock this run already holds. Comparing the directories first lets a run claim the
  // same one twice.
  if (heldLock >= 0 && ::fstat(descriptor, &wanted) == 0 && ::fstat(heldLock, &held) == 0 &&
      wanted.st_dev == held.st_dev && wanted.st_ino == held.st_ino) {
    ::close(descriptor);  // this run holds it already
    return;
  }
  // LOCK_NB makes a taken lock fail at once instead of waiting for the other run to end.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) {
      raiseRunError(accessDenied, "another worldsim run is writing into " + shown +
                                      "; wait for it to end or give another --out directory");
    }
    return;
  }
  // The former directory is given up only now, when the new lock is held; a refusal above leaves
  // the old lock in place.
  if (heldLock >= 0) ::close(heldLock);
  heldLock = descriptor;
}

// The reports' descriptors, each checked before the first one is emptied.
void createOutputs(RunFiles& files, const std::string& outDirectory,
                   std::span<const OutputFile> others, std::span<const std::string> inputs) {
  // Comes before any report is opened, so a second run is turned away without touching the first
  // one's files.
  claimOutputDirectory(files.outputLock, outDirectory);
  const auto reports = reportsInOpeningOrder(files);
  std::vector<OutputFile> outputs(reports.begin(), reports.end());
  outputs.insert(outputs.end(), others.begin(), others.end());
  std::vector<int> descriptors;
  std::vector<std::string> paths;
  for (const OutputFile& output : outputs) {
    paths.push_back(pathIn(outDirectory, withoutTrailingBlanks(output.name)));
    descriptors.push_back(openReportKeepingContent(paths.back()));
    for (const std::string& input : inputs) refuseReportOnInput(descriptors.back(), paths.back(), input);
    refuseSharedReport(descriptors.back(), paths.back());
  }
  // Reached only when no check has stopped the run: a refusal at the fifth output leaves the first
  // four with their old content. The three lists share one index.
  for (size_t i = 0; i < outputs.size(); ++i) emptyReportFile(*outputs[i].file, descriptors[i], paths[i]);
}

void holdText(InputFile& file, const std::string& name, const std::string& text) {
  // Starts from a fresh InputFile so that nothing of an earlier text remains.
  file = InputFile{};
  file.name = name;
  file.content = text;
}

}  // namespace

DirectoryLock::~DirectoryLock() {
  // Closing the descriptor also releases the lock; a negative one means that none is held.
  if (descriptor >= 0) ::close(descriptor);
}

void claimOutputDirectory(DirectoryLock& lock, const std::string& directory) {
  if (!directory.empty()) createDirectory(directory);
  lockOutputDirectory(lock, directory);
}

void refuseUnwritableReports(const std::string& directory) {
  // Serves only to supply the list with names; none of its files is opened.
  RunFiles names;
  for (const OutputFile& report : reportsInOpeningOrder(names)) {
    const std::string path = pathIn(directory, withoutTrailingBlanks(report.name));
    struct stat status {};
    // lstat looks at a symbolic link itself, where stat would follow it and hide it from the test
    // below.
    if (::lstat(path.c_str(), &status) != 0) continue;  // missing: created by the run
    const char* why = S_ISLNK(status.st_mode)    ? "it is a symbolic link (a report replaces only a regular file)"
                      : !S_ISREG(status.st_mode) ? "it is not a regular file (a report replaces only a regular file)"
                      : status.st_nlink > 1      ? "it has other hard links, and emptying it would empty them too"
                                                 : nullptr;
    if (why != nullptr) raiseRunError(accessDenied, "cannot create " + path + ": " + why);
  }
}

std::string pathIn(const std::string& directory, const std::string& name) {
  // "out" and "gdp.txt" give "out/gdp.txt". An absolute name is kept as it is, since the path
  // operator then drops the directory.
  return directory.empty() ? name : (std::filesystem::path(directory) / name).string();
}

void openRunFiles(RunFiles& files, const std::string& inDirectory, const std::string& outDirectory,
                  std::span<const OutputFile> others) {
  const std::string inputs[] = {pathIn(inDirectory, "input.txt"), pathIn(inDirectory, "inpop.txt")};
  // The input paths go along so that no output can empty them before they are loaded below.
  createOutputs(files, outDirectory, others, inputs);
  loadInputFile(inputs[0], files.inputs.inputFile);
  loadInputFile(inputs[1], files.inputs.inpopFile);
}

void openRunFiles(RunFiles& files, const WorldTexts& world, const std::string& outDirectory,
                  std::span<const OutputFile> others) {
  // The world comes as texts in memory, so there are no input files to compare the outputs with.
  createOutputs(files, outDirectory, others, {});
  holdText(files.inputs.inputFile, world.inputName, world.input);
  holdText(files.inputs.inpopFile, world.inpopName, world.inpop);
  files.inputs.startValues = world.startValues;
  files.inputs.timedChanges = world.timedChanges;
}

// Needs no output directory and takes no lock, as the reports are discarded; the inputs are set up
// as for a run from memory.
void openDiscardingRunFiles(RunFiles& files, const WorldTexts& world) {
  for (const OutputFile& report : reportsInOpeningOrder(files)) {
    *report.file = discardingReportFile(withoutTrailingBlanks(report.name));
  }
  holdText(files.inputs.inputFile, world.inputName, world.input);
  holdText(files.inputs.inpopFile, world.inpopName, world.inpop);
  files.inputs.startValues = world.startValues;
  files.inputs.timedChanges = world.timedChanges;
}

// Closes the twelve reports only. Outputs passed as `others` stay with the caller, and the
// directory lock lasts until its owner is destroyed.
void closeRunFiles(RunFiles& files) {
  for (const OutputFile& report : reportsInOpeningOrder(files)) closeReportFile(*report.file);
}

void keepWholeReportLines(RunFiles& files) {
  for (const OutputFile& report : reportsInOpeningOrder(files)) keepWholeLines(*report.file);
}
