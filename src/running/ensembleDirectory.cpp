/*
 * Keeps an ensemble's directory: its design files, a lock against a second writer, and the status,
 * outcome and data rows of its runs. A run counts as done when its status line and its rows agree,
 * so rows go to disk before the status line that vouches for them. On resume, checkSameDesign
 * comes first, then checkDesignFiles; a ResultWriter then scans the three results files, cuts them
 * back to the whole runs and appends to them. Recording threads share the writer's streams and
 * waiting status lines under one mutex. close() must end the writing, as the destructor does not
 * write the lines still waiting.
 */
#include "running/ensembleDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "data/csvText.h"
#include "designs/designNames.h"
#include "running/fileText.h"
#include "model/mathVariant.h"
#include "reports/wholeFile.h"
#include "scenario/printableText.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view statusHeader = "run,status,exit_code,year,routine,message,seconds";
constexpr std::string_view outcomesHeader = "run,outcome,value";
constexpr std::string_view dataHeader = "run,year,country,variable,value";
constexpr double syncInterval = 0.25;  // seconds between two syncs of the results
constexpr std::size_t mostNotes = 10;

// The steady clock does not jump when the system time is set, so differences between two readings
// can be held against syncInterval.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// design.csv, a line at a time.
TextProducer designTable(const Design& design) {
  // Holds `design` by reference, so the producer must not outlive it. Each call starts a new
  // VariantStream and puts out one row at a time, so the text of the table is never in memory as a
  // whole.
  return [&design](const TextSink& put) {
    std::string text = "run,block,point";
    for (const Factor& factor : design.factors) text.append(",").append(factor.name);
    text += '\n';
    put(text);
    VariantStream runs(design, UnitPoints::dropped);
    for (Variant variant; runs.next(variant);) {
      text.assign(std::to_string(variant.run)).append(",").append(std::to_string(variant.block));
      text.append(",").append(std::to_string(variant.point));
      for (double value : variant.values) text.append(",").append(inputValueText(value));
      text += '\n';
      put(text);
    }
  };
}

// What design-inputs.csv holds: the files the runs read, by the part they
// play, with their digests, and the kind of exp and log of this machine.
const char* const mathRow = "exp and log";

// The roles are the keys under which digests are stored and looked up again on resume. Renaming
// one would make checkDesignFiles find no digest for it in existing ensembles and refuse them.
// Scenarios are numbered from 1 in the order of the design.
std::vector<std::pair<std::string, fs::path>> inputFiles(const Design& design) {
  std::vector<std::pair<std::string, fs::path>> files{{"world input.txt", design.world / "input.txt"},
                                                      {"world inpop.txt", design.world / "inpop.txt"}};
  for (std::size_t i = 0; i < design.scenarios.size(); ++i)
    files.emplace_back("scenario " + std::to_string(i + 1), design.scenarios[i]);
  return files;
}

std::string digestsRecord(const Design& design) {
  std::string text = "input,digest\n";
  for (const auto& [role, file] : inputFiles(design)) text += role + ",sha1:" + digestOf(readWholeFile(file)) + "\n";
  return text;
}

std::string mathRecord() { return std::string(mathRow) + "," + mathVariant() + "\n"; }

std::string inputsRecord(const Design& design) { return digestsRecord(design) + mathRecord(); }

// Lines without exactly two fields are passed over, and of two rows with the same key the later
// one holds. The header comes in as a row too, under "input", which is the name of no role.
std::map<std::string, std::string> recordedInputs(const fs::path& file) {
  std::map<std::string, std::string> rows;
  forEachLine(readWholeFile(file), [&](std::string_view line, std::size_t) {
    const std::vector<std::string> fields = splitCsvLine(line);
    if (fields.size() == 2) rows[fields[0]] = fields[1];
  });
  return rows;
}

// Notes for the user, the first few of them in full.
struct Notes {
  std::vector<std::string> lines;
  std::size_t more = 0;
  // Past mostNotes a note is only counted. Of 14 notes, 10 are kept and all() ends with "... and 4
  // more such lines", so a badly damaged file cannot flood the user or the memory.
  void add(std::string note) {
    if (lines.size() < mostNotes) lines.push_back(std::move(note));
    else ++more;
  }
  std::vector<std::string> all() const {
    std::vector<std::string> notes = lines;
    if (more > 0) notes.push_back("... and " + std::to_string(more) + " more such lines");
    return notes;
  }
};

std::string shownLine(std::string_view line) {
  return "'" + printableText(line.substr(0, 60)) + (line.size() > 60 ? "...'" : "'");
}

// These four names must stay the same as those in statusNames. A name accepted here but absent
// there would get number 0 in scanResults, which stands for a run without a status.
bool isStatusName(std::string_view name) {
  return name == "completed" || name == "stopped" || name == "timeout" || name == "crashed";
}

// The run of a whole line of `fields` fields in outcomes.csv or data.csv; 0
// for another line.
int rowRun(std::string_view line, bool whole, std::size_t fields) {
  // A last line that lost its end may still look right: "12,x,2.57" cut to "12,x,2.5" has three
  // fields and a readable number. So a line that is not whole never counts, whatever it holds.
  if (!whole) return 0;
  const int run = leadingRun(line);
  return run != 0 && splitCsvLine(line).size() == fields ? run : 0;
}

// One of the three results files: its name, header and fields per line.
struct ResultsFile {
  const char* name;
  std::string_view header;
  std::size_t fields;
};
// forEachKeptLine recognises the status file by the address of this object, so pass these
// constants themselves and not copies. The number of fields must match the header, and for status
// lines also the 7 in parseStatusLine.
const ResultsFile statusFile{ensembleFiles::status, statusHeader, 7};
const ResultsFile outcomesFile{ensembleFiles::outcomes, outcomesHeader, 3};
const ResultsFile dataFile{ensembleFiles::data, dataHeader, 5};

// The runs whose record in a results directory is whole, found from the
// status lines and the number of rows each run has in the other two files.
struct Scan {
  RunSet whole;
  Notes notes;
};

// The statuses a status line may give, by their number in a scan (0: none).
constexpr std::array<std::string_view, 4> statusNames{"completed", "stopped", "timeout", "crashed"};

std::uint8_t statusNumber(std::string_view name) {
  for (std::size_t i = 0; i < statusNames.size(); ++i)
    if (statusNames[i] == name) return static_cast<std::uint8_t>(i + 1);
  return 0;
}

// Memory: 9 bytes a run of the design while the files are read (the first
// status of each run and its numbers of rows), one bit a run after.
Scan scanResults(const fs::path& directory, const Design& design) {
  // The counts below are indexed by run number, hence one slot more than there are runs; slot 0 is
  // unused.
  const long long runs = runCount(design);
  Scan scan{RunSet(runs), {}};
  const auto slot = [](int run) { return static_cast<std::size_t>(run); };
  std::vector<std::uint8_t> statusOf(slot(static_cast<int>(runs)) + 1, 0);  // of each run its first whole status line's
  const fs::path status = directory / ensembleFiles::status;
  if (fs::exists(status)) {
    long long number = 0;
    forEachFileLine(status, [&](std::string_view line, std::uint64_t, bool whole) {
      ++number;
      if (number == 1 && line == statusHeader) return;
      // A first line that is not the header is still read as a status line below, since the header
      // may be all that was lost.
      if (number == 1)
        scan.notes.add(status.string() + " has lost its header line: it is written again");
      const std::optional<StatusRow> row = whole ? parseStatusLine(line) : std::nullopt;
      if (!row) {
        scan.notes.add(status.string() + " line " + std::to_string(number) + " is not a whole status line (" +
                       shownLine(line) + "): it is left out and its run done again");
        return;
      }
      if (row->run > runs) {
        scan.notes.add(status.string() + " line " + std::to_string(number) + " records run " +
                       std::to_string(row->run) + ", which the design does not have (it has " + std::to_string(runs) +
                       "): it is left out");
      } else if (statusOf[slot(row->run)] != 0) {
        scan.notes.add(status.string() + " line " + std::to_string(number) + " records run " +
                       std::to_string(row->run) + " a second time: it is left out");
      } else {
        // The first whole status line of a run decides. forEachKeptLine keeps the first one as
        // well, so the file after the cut agrees with this scan.
        statusOf[slot(row->run)] = statusNumber(row->status);
      }
    });
  }
  std::vector<std::uint32_t> outcomeRows(statusOf.size(), 0), dataRows(statusOf.size(), 0);
  for (const auto& [file, rows] : {std::pair{&outcomesFile, &outcomeRows}, std::pair{&dataFile, &dataRows}}) {
    const fs::path path = directory / file->name;
    if (!fs::exists(path)) continue;
    long long number = 0;
    // `file` and `rows` are captured by name with an initialiser because structured bindings
    // cannot be captured like plain variables before C++20.
    forEachFileLine(path, [&, file = file, rows = rows](std::string_view line, std::uint64_t, bool whole) {
      // The increment stands first in the condition so that every line is counted, the header
      // included.
      if (++number == 1 && line == file->header) return;
      const int run = rowRun(line, whole, file->fields);
      // The count stops at its highest value instead of wrapping to 0, where too many rows could
      // pass for the right number.
      if (run != 0 && run <= runs && (*rows)[slot(run)] < UINT32_MAX) ++(*rows)[slot(run)];
    });
  }
  for (int run = 1; run <= runs; ++run) {
    // Rows of a run without a status line are what an interrupted write leaves behind. They give
    // no note: the run is simply not in `whole`, and cutToRuns takes its rows out.
    if (statusOf[slot(run)] == 0) continue;
    const std::string_view name = statusNames[statusOf[slot(run)] - 1];
    const std::size_t outcomes = outcomeRows[slot(run)], data = dataRows[slot(run)];
    // With 3 outcomes in the design, a completed run needs exactly 3 outcome rows, so 2 or 6 send
    // it back to be done again. Of data rows one is enough, as their number is not known here. A
    // run that ended in another way must have left no rows at all.
    const bool whole = name == "completed"
                           ? outcomes == design.outcomes.size() && (design.dataVariables.empty() || data > 0)
                           : outcomes == 0 && data == 0;
    if (whole) {
      scan.whole.insert(run);
    } else {
      scan.notes.add("run " + std::to_string(run) + " (" + std::string(name) + ") has " + std::to_string(outcomes) + " rows in " +
                     outcomesFile.name + " and " + std::to_string(data) + " in " + dataFile.name +
                     ", which is not its whole record: it is done again");
    }
  }
  return scan;
}

// Calls `each(line, run, start)` for the lines of a results file that
// belong to runs of `keep` (each run's status line only once), its header
// left out; returns whether the file starts with its header.
bool forEachKeptLine(const fs::path& path, const ResultsFile& file, const RunSet& keep,
                     const std::function<void(std::string_view line, int run, std::uint64_t start)>& each) {
  // Lets only the first status line of a run through. The other two files have many lines per run,
  // so there `seen` is not used.
  RunSet seen(keep.capacity());
  bool headerFirst = false;
  forEachFileLine(path, [&](std::string_view line, std::uint64_t start, bool whole) {
    if (start == 0 && line == file.header) {
      // A header whose line end is missing does not count, so cutToRuns then writes the file again
      // instead of appending right behind the header text.
      headerFirst = whole;
      return;
    }
    int run = 0;
    if (&file == &statusFile) {
      const std::optional<StatusRow> row = whole ? parseStatusLine(line) : std::nullopt;
      if (row && keep.contains(row->run) && seen.insert(row->run)) run = row->run;
    } else {
      run = rowRun(line, whole, file.fields);
    }
    if (run != 0 && keep.contains(run)) each(line, run, start);
  });
  return headerFirst;
}

// Cuts a results file back to its header and the lines of the runs of
// `keep`: by truncation when they are all before the first line left out,
// else by writing it again.
void cutToRuns(const fs::path& path, const ResultsFile& file, const RunSet& keep) {
  if (!fs::exists(path)) return;
  // The end of the kept lines while they make an unbroken start of the file.
  std::uint64_t keptEnd = file.header.size() + 1, expected = keptEnd;
  bool broken = false;
  const bool headerFirst = forEachKeptLine(path, file, keep, [&](std::string_view line, int, std::uint64_t start) {
    if (start != expected) broken = true;
    expected = start + line.size() + 1;
    if (!broken) keptEnd = expected;
  });
  const std::uint64_t size = fs::file_size(path);
  // An empty file is left as it is; openForAppend gives it its header.
  if (size == 0) return;
  // Unbroken means that whatever is to go lies at the end, as after an interrupted run, so
  // shortening the file is enough and a large one need not be copied.
  if (headerFirst && !broken) {
    if (keptEnd != size) fs::resize_file(path, keptEnd);
    return;
  }
  // The producer reads `path` while the replacement is being written, so it relies on
  // replaceWholeFile leaving the old content in place until the producer has finished.
  replaceWholeFile(path, [&](const TextSink& put) {
    put(file.header);
    put("\n");
    forEachKeptLine(path, file, keep, [&](std::string_view line, int, std::uint64_t) {
      put(line);
      put("\n");
    });
  });
}

// Writes `line` and its line end to `stream` (buffered; the caller syncs).
void put(std::FILE* stream, std::string_view line, const fs::path& file) {
  if (std::fwrite(line.data(), 1, line.size(), stream) != line.size() || std::fputc('\n', stream) == EOF)
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

std::FILE* openForAppend(const fs::path& file, std::string_view header) {
  // Must be found out before fopen, which creates the file when it is missing.
  const bool fresh = !fs::exists(file) || fs::file_size(file) == 0;
  std::FILE* stream = std::fopen(file.c_str(), "abe");  // e: close-on-exec
  if (stream == nullptr) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  if (fresh && (std::fwrite(header.data(), 1, header.size(), stream) != header.size() ||
                std::fputc('\n', stream) == EOF || std::fflush(stream) != 0)) {
    // fclose may change errno, so the cause of the failed write is saved first.
    const int error = errno;
    std::fclose(stream);
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
  }
  return stream;
}

// The flush hands the text to the system, so it outlives a crash of this process. Outliving a
// power failure takes sync().
void append(std::FILE* stream, const std::string& text, const fs::path& file) {
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

// fsync reaches only what the system already has, so the stream's own buffer must be flushed
// before it.
void sync(std::FILE* stream, const fs::path& file) {
  if (std::fflush(stream) != 0 || ::fsync(fileno(stream)) != 0)
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

// Closes `stream`, throwing when the close reports a failure.
void closeChecked(std::FILE*& stream, const fs::path& file) {
  if (stream == nullptr) return;
  std::FILE* closing = stream;
  // After fclose the stream may not be used again, even when the close failed. Clearing the
  // caller's pointer first keeps the destructor from closing it a second time when this throws.
  stream = nullptr;
  if (std::fclose(closing) != 0)
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

// Returns its argument so that the ResultWriter constructor can create the directory within the
// initialiser of its lock, which has to open it.
const fs::path& created(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) throw std::runtime_error("cannot create " + directory.string() + ": " + error.message());
  return directory;
}

}  // namespace

void writeWholeFile(const fs::path& file, const std::string& text) {
  int error = 0;
  if (!writeWholeText(file.c_str(), text, error))
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
}

fs::path keptReportsDirectory(const fs::path& resultsDirectory, int run) {
  return resultsDirectory / ensembleFiles::keptReports / ("run-" + std::to_string(run));
}

int leadingRun(std::string_view line) {
  // Without a comma the whole text is taken as the number. "12,completed" gives 12; "0", "-3" and
  // text that is no number give 0, the sign for no run. The upper bound keeps the value within an
  // int.
  const std::optional<long long> run = parseInteger(line.substr(0, line.find(',')));
  return run && *run > 0 && *run <= 1'000'000'000 ? static_cast<int>(*run) : 0;
}

EnsembleLock::EnsembleLock(const fs::path& directory) {
  // The lock is on the directory itself, so no lock file can be left behind: the system drops it
  // when the descriptor closes, also when the process dies. O_CLOEXEC keeps programs started from
  // here from inheriting the descriptor and with it the lock.
  descriptor_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) throw std::runtime_error("cannot open " + directory.string() + ": " + std::strerror(errno));
  // LOCK_NB answers at once instead of waiting for the other writer to end. The descriptor is
  // closed by hand because the destructor does not run for an object whose constructor throws.
  if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(descriptor_);
    throw std::runtime_error("another worldsim-ensemble is writing into " + directory.string());
  }
}

EnsembleLock::~EnsembleLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void makeEnsembleDirectory(const fs::path& outDir) {
  const std::string exists =
      outDir.string() + " already exists: give --resume to continue the ensemble in it, or choose a new directory";
  // Gives the usual message before any parent directory is made. It settles nothing between two
  // processes; that is left to mkdir below.
  if (fs::exists(outDir)) throw std::runtime_error(exists);
  std::error_code error;
  if (outDir.has_parent_path()) fs::create_directories(outDir.parent_path(), error);
  // mkdir, not create_directories: of two ensembles started at once on the
  // same directory only one may have it.
  if (!error && ::mkdir(outDir.c_str(), 0777) != 0) {
    // The directory was not there a moment ago, so another process made it in between; the user
    // gets the same message as for an old one.
    if (errno == EEXIST) throw std::runtime_error(exists);
    error.assign(errno, std::generic_category());
  }
  if (error) throw std::runtime_error("cannot create the output directory " + outDir.string() + ": " + error.message());
  // Refuses at the start, before any run has been computed for a directory that cannot take its
  // results.
  if (access(outDir.c_str(), W_OK) != 0)
    throw std::runtime_error("cannot write into the output directory " + outDir.string());
}

void writeDesignFiles(const Design& design, const fs::path& outDir) {
  replaceWholeFile(outDir / ensembleFiles::designTable, designTable(design));
  replaceWholeFile(outDir / ensembleFiles::designInputs, inputsRecord(design));
  // Written last on purpose: checkSameDesign takes this file as the sign that an ensemble is
  // there. If writing breaks off earlier, the directory is reported as holding none.
  replaceWholeFile(outDir / ensembleFiles::design, readWholeFile(design.file));
}

void writePointFiles(const Design& design, const fs::path& outDir) {
  replaceWholeFile(outDir / ensembleFiles::designTable, designTable(design));
  const auto files = inputFiles(design);
  // The design may be laid out on a machine that lacks the world or scenario files. Then no
  // digests are recorded, and checkDesignFiles records them at the first run. The row for exp and
  // log is left out in either case, since this machine need not be the one that runs.
  if (std::all_of(files.begin(), files.end(), [](const auto& file) { return fs::is_regular_file(file.second); }))
    replaceWholeFile(outDir / ensembleFiles::designInputs, digestsRecord(design));
  replaceWholeFile(outDir / ensembleFiles::design, readWholeFile(design.file));
}

void createEnsembleDirectory(const Design& design, const fs::path& outDir) {
  makeEnsembleDirectory(outDir);
  // Held until the design files are complete and given up on return; whoever writes results must
  // take it anew.
  EnsembleLock lock(outDir);
  writeDesignFiles(design, outDir);
}

// Mends what can be derived again and throws where the inputs themselves have changed. The table
// is rebuilt from `design`, so that must already be known to be the stored design, which
// checkSameDesign establishes.
std::vector<std::string> checkDesignFiles(const Design& design, const fs::path& outDir) {
  std::vector<std::string> notes;
  const fs::path table = outDir / ensembleFiles::designTable;
  if (!fileHoldsText(table, designTable(design))) {
    replaceWholeFile(table, designTable(design));
    notes.push_back(table.string() + " did not hold the runs of " + ensembleFiles::design +
                    " (a write cut short?): it is written again");
  }
  const fs::path inputs = outDir / ensembleFiles::designInputs;
  if (!fs::exists(inputs)) {
    replaceWholeFile(inputs, inputsRecord(design));
    notes.push_back(outDir.string() + " had no " + ensembleFiles::designInputs +
                    " (its design files were made where the world was not, or by an earlier version): the digests "
                    "of the present world and scenario files are recorded now");
    // Digests taken just now have nothing older to be compared with.
    return notes;
  }
  const std::map<std::string, std::string> recorded = recordedInputs(inputs);
  for (const auto& [role, file] : inputFiles(design)) {
    const auto digest = recorded.find(role);
    // A role without a recorded digest is refused like one that differs, since nothing shows that
    // earlier runs read the same file.
    if (digest == recorded.end() || digest->second != "sha1:" + digestOf(readWholeFile(file)))
      throw std::runtime_error(file.string() + " differs from the file the ensemble in " + outDir.string() +
                               " began with (" + inputs.string() +
                               " holds its digest): restore it to continue, or begin a new ensemble");
  }
  const auto math = recorded.find(mathRow);
  // Design files made alone record no machine: the first to run takes it.
  if (math == recorded.end()) replaceWholeFile(inputs, readWholeFile(inputs) + mathRecord());
  if (math != recorded.end() && math->second != mathVariant())
    notes.push_back(std::string("warning: this machine's exp and log (") + mathVariant() +
                    ") are of another kind than those of the machine the ensemble began on (" + math->second +
                    "): the runs of the two may differ in their last digits");
  return notes;
}

void checkSameDesign(const Design& design, const fs::path& outDir) {
  const fs::path stored = outDir / ensembleFiles::design;
  if (!fs::exists(outDir))
    throw NotAnEnsembleError(outDir.string() +
                             " does not exist, so there is no ensemble to continue in it (start one without --resume)");
  if (!fs::exists(stored))
    throw NotAnEnsembleError(outDir.string() + " holds no ensemble to continue (it has no " + ensembleFiles::design +
                             ")");
  // Compared byte for byte, so even a changed space or comment in the design file is a difference.
  // This is a plain runtime_error, which lets a caller tell it from a directory with no ensemble
  // in it.
  if (readWholeFile(stored) != readWholeFile(design.file))
    throw std::runtime_error(design.file.string() + " differs from the design the ensemble in " + outDir.string() +
                             " was started with (" + stored.string() + "); resume with the same design file");
}

fs::path resultsDirectory(const fs::path& outDir, int part, int parts) {
  if (parts == 1) return outDir;
  // Part 2 of 8 gets a directory named "2-of-8". With the number of parts in the name, results of
  // a split into 8 and of one into 4 stay apart.
  return outDir / ensembleFiles::parts / (std::to_string(part) + "-of-" + std::to_string(parts));
}

std::optional<StatusRow> parseStatusLine(std::string_view line) {
  const std::vector<std::string> fields = splitCsvLine(line);
  if (fields.size() != 7 || !isStatusName(fields[1])) return std::nullopt;
  StatusRow row;
  row.run = leadingRun(line);
  const std::optional<double> seconds = parseReal(fields[6]);
  if (row.run == 0 || !seconds) return std::nullopt;
  row.status = fields[1];
  // An exit code or year that is not a number (" 0", "0" padded with NUL)
  // makes the line no whole status line, which analyse would refuse.
  const std::optional<long long> code = parseInteger(fields[2]), year = parseInteger(fields[3]);
  if ((!fields[2].empty() && !code) || (!fields[3].empty() && !year)) return std::nullopt;
  if (code) row.exitCode = static_cast<int>(*code);
  if (year) row.year = static_cast<int>(*year);
  row.routine = fields[4];
  row.message = fields[5];
  row.seconds = *seconds;
  return row;
}

std::string statusLine(int run, const RunResult& result) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
  std::string line = std::to_string(run) + "," + statusName(result.status) + ",";
  // A timeout leaves the exit code empty, and a year of 0 or less leaves the year empty. The
  // commas are written all the same, since parseStatusLine insists on 7 fields.
  if (result.status != RunEnd::timeout) line += std::to_string(result.exitCode);
  line += ",";
  if (result.year > 0) line += std::to_string(result.year);
  return line + "," + csvField(result.routine) + "," + csvField(result.message) + "," + seconds;
}

ResultWriter::ResultWriter(const fs::path& directory, const Design& design, RunSet& finished)
    : lock_(created(directory)), directory_(directory) {
  for (const Outcome& outcome : design.outcomes) outcomeNames_.push_back(csvField(outcome.name));
  // One writer at a time, before anything is cut: a second ensemble
  // resuming the same directory would record runs twice.
  Scan scan = scanResults(directory, design);
  notes_ = scan.notes.all();
  finished = scan.whole;
  // Must come before the files are opened for appending. If run 5 had left 2 of its 3 outcome
  // rows, doing it again would bring them to 5, and no later scan would find the run whole.
  for (const ResultsFile* file : {&statusFile, &outcomesFile, &dataFile})
    cutToRuns(directory / file->name, *file, finished);
  status_ = openForAppend(directory / ensembleFiles::status, statusHeader);
  outcomes_ = openForAppend(directory / ensembleFiles::outcomes, outcomesHeader);
  // data_ stays null when the design asks for no data variables, so each use of it below tests for
  // that.
  if (!design.dataVariables.empty()) data_ = openForAppend(directory / ensembleFiles::data, dataHeader);
  lastSync_ = steadySeconds();
}

ResultWriter::~ResultWriter() {
  // Errors are not reported here, and lines in waitingStatus_ are lost. Their runs then have rows
  // but no status line, and a resume does them again.
  for (std::FILE* stream : {status_, outcomes_, data_})
    if (stream != nullptr) std::fclose(stream);
}

void ResultWriter::record(int run, const RunResult& result, const KeptOfRun& kept) {
  std::string outcomeRows;
  const std::string runField = std::to_string(run) + ",";
  for (std::size_t i = 0; i < kept.outcomes.size() && i < outcomeNames_.size(); ++i) {
    // An outcome without a value gets no row, rather than an empty or made-up one.
    if (!kept.outcomes[i]) continue;
    outcomeRows += runField + outcomeNames_[i] + "," + shortestReal(*kept.outcomes[i]) + "\n";
  }
  // The data rows are passed on as they are, so they must already carry the run number and their
  // line ends.
  recordLines(outcomeRows, kept.dataRows, statusLine(run, result) + "\n");
}

void ResultWriter::recordLines(const std::string& outcomeRows, const std::string& dataRows,
                               const std::string& statusRow) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (outcomes_ == nullptr) throw std::logic_error("results recorded after close");
  append(outcomes_, outcomeRows, directory_ / ensembleFiles::outcomes);
  if (data_ != nullptr) append(data_, dataRows, directory_ / ensembleFiles::data);
  // The status line waits in memory until the rows of its run are synced. Should the process die
  // before that, the run counts as not done, which costs time but no correctness.
  waitingStatus_ += statusRow;
  // Many runs share one sync: with a run recorded every 10 ms, about 25 of them fall into the 0.25
  // seconds.
  if (steadySeconds() - lastSync_ >= syncInterval) syncWaiting();
}

// Takes over from another results directory the whole runs that `recorded` does not have yet, adds
// them to it and returns how many there were. The scan is done before the mutex is taken, so other
// threads can go on recording meanwhile.
long long ResultWriter::recordWholeRunsOf(const fs::path& directory, const Design& design, RunSet& recorded,
                                          std::vector<std::string>& notes) {
  const Scan scan = scanResults(directory, design);
  const std::vector<std::string> found = scan.notes.all();
  notes.insert(notes.end(), found.begin(), found.end());
  RunSet taken(recorded.capacity());
  for (long long run = 1; run <= scan.whole.capacity(); ++run)
    if (scan.whole.contains(run) && recorded.insert(run)) taken.insert(run);
  if (taken.empty()) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (outcomes_ == nullptr) throw std::logic_error("results recorded after close");
  // Status lines of earlier runs go out first, so they are not held back for the length of the
  // copy.
  syncWaiting();
  // The rows first, synced; then the status lines that make their runs whole.
  const auto copy = [&](const ResultsFile& file, std::FILE* stream) {
    const fs::path from = directory / file.name;
    if (stream == nullptr || !fs::exists(from)) return;
    const fs::path to = directory_ / file.name;
    forEachKeptLine(from, file, taken, [&](std::string_view line, int, std::uint64_t) { put(stream, line, to); });
    sync(stream, to);
  };
  copy(outcomesFile, outcomes_);
  copy(dataFile, data_);
  copy(statusFile, status_);
  lastSync_ = steadySeconds();
  return taken.size();
}

// recordLines syncs only when another run arrives. Called from time to time, this writes out the
// last lines when no run follows soon. After close() it does nothing.
void ResultWriter::syncDue() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ != nullptr && !waitingStatus_.empty() && steadySeconds() - lastSync_ >= syncInterval) syncWaiting();
}

// The caller must hold mutex_; locking it here again would deadlock. The rows are synced before
// any status line is written, so a status line on disk means its rows are there too. The status
// file itself is only flushed, as a line lost from it merely has its run done again.
void ResultWriter::syncWaiting() {
  if (waitingStatus_.empty()) return;
  sync(outcomes_, directory_ / ensembleFiles::outcomes);
  if (data_ != nullptr) sync(data_, directory_ / ensembleFiles::data);
  append(status_, waitingStatus_, directory_ / ensembleFiles::status);
  waitingStatus_.clear();
  lastSync_ = steadySeconds();
}

void ResultWriter::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second call finds the streams closed and returns. Unlike the destructor, this reports
  // failures, so call it before the results are taken as complete.
  if (status_ == nullptr) return;
  syncWaiting();
  sync(status_, directory_ / ensembleFiles::status);
  closeChecked(outcomes_, directory_ / ensembleFiles::outcomes);
  closeChecked(data_, directory_ / ensembleFiles::data);
  closeChecked(status_, directory_ / ensembleFiles::status);
}
