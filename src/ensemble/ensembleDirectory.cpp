/*
 * Sets up an ensemble's output directory, checks that a resumed one belongs to the same design,
 * and appends results so that a killed ensemble can go on. The status file decides what counts as
 * finished: the constructor of ResultWriter locks it, reads it back through readStatusRows and
 * cuts the result files to match, and recordLines adds a run's status line after its other rows.
 * statusLine and readStatusRows are the two ends of one seven-column format, so a changed column
 * must reach both of them and the header text.
 */
#include "ensemble/ensembleDirectory.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "data/csvText.h"
#include "ensemble/designNames.h"
#include "model/runError.h"
#include "reports/wholeFile.h"

namespace fs = std::filesystem;

namespace {

const char* const statusHeader = "run,status,exit_code,year,routine,message,seconds\n";
const char* const outcomesHeader = "run,outcome,value\n";
const char* const dataHeader = "run,year,country,variable,value\n";

std::string readFile(const fs::path& file) {
  // Binary mode keeps the bytes as they are, which the verbatim copy and the comparison of design
  // files depend on.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One line per variant, its values following the factor names by position, so variant.values must
// be in the order of design.factors.
std::string designTable(const Design& design, const std::vector<Variant>& variants) {
  std::string text = "run,block,point";
  for (const Factor& factor : design.factors) text.append(",").append(factor.name);
  text += '\n';
  for (const Variant& variant : variants) {
    text.append(std::to_string(variant.run)).append(",").append(std::to_string(variant.block));
    text.append(",").append(std::to_string(variant.point));
    for (double value : variant.values) text.append(",").append(inputValueText(value));
    text += '\n';
  }
  return text;
}

// Cuts `file` back to its header and the lines of finished runs, which
// come before any line of an unfinished one; with no `finished` set, back
// to its whole lines.
void cutToFinished(const fs::path& file, const std::set<int>* finished) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::uintmax_t offset = 0, keep = 0;
  bool header = true;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a torn last line
    // getline drops the line end, so 1 is added to keep `offset` a true byte position.
    offset += line.size() + 1;
    // `keep` is the end of the last line worth keeping: with lines of runs 1, 2 and 5 and only 1
    // and 2 finished, it stays at the end of run 2's line.
    if (header || finished == nullptr || finished->contains(leadingRun(line))) keep = offset;
    header = false;
  }
  in.close();
  if (keep != fs::file_size(file)) fs::resize_file(file, keep);
}

std::FILE* openForAppend(const fs::path& file, const char* header) {
  // Must be asked before fopen, which creates a missing file in append mode.
  const bool fresh = !fs::exists(file) || fs::file_size(file) == 0;
  std::FILE* stream = std::fopen(file.c_str(), "ab");
  if (stream == nullptr) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  if (fresh && (std::fputs(header, stream) < 0 || std::fflush(stream) != 0)) {
    // fclose may change errno, so the cause is saved first.
    const int error = errno;
    std::fclose(stream);
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
  }
  return stream;
}

void append(std::FILE* stream, const std::string& text, const char* name) {
  // An empty text passes, as 0 bytes are asked for and 0 written, so a run without outcomes is no
  // error. The flush hands the text to the system, where it outlives a kill of this process.
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
    throw std::runtime_error(std::string("cannot write ") + name + ": " + std::strerror(errno));
}

}  // namespace

void writeWholeFile(const fs::path& file, const std::string& text) {
  int error = 0;
  if (!writeWholeText(file.c_str(), text, error))
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
}

int leadingRun(std::string_view line) {
  // Takes the text before the first comma, or the whole line without one: "17,done" gives 17,
  // while a header's "run" is no number and gives 0.
  const std::optional<long long> run = parseInteger(line.substr(0, line.find(',')));
  // The upper bound keeps the number within int.
  return run && *run > 0 && *run <= 1'000'000'000 ? static_cast<int>(*run) : 0;
}

// Refuses an existing path, even an empty directory, so that results of another ensemble are not
// mixed in.
void createEnsembleDirectory(const Design& design, const std::vector<Variant>& variants, const fs::path& outDir) {
  if (fs::exists(outDir))
    throw std::runtime_error(outDir.string() +
                             " already exists: give --resume to continue the ensemble in it, or choose a new directory");
  std::error_code error;
  fs::create_directories(outDir, error);
  if (error) throw std::runtime_error("cannot create the output directory " + outDir.string() + ": " + error.message());
  // Tested up front for a clearer message than a failed write of the first file would give.
  if (access(outDir.c_str(), W_OK) != 0)
    throw std::runtime_error("cannot write into the output directory " + outDir.string());
  writeWholeFile(outDir / ensembleFiles::design, readFile(design.file));
  writeWholeFile(outDir / ensembleFiles::designTable, designTable(design, variants));
}

void checkSameDesign(const Design& design, const fs::path& outDir) {
  const fs::path stored = outDir / ensembleFiles::design;
  if (!fs::exists(outDir))
    throw NotAnEnsembleError(outDir.string() +
                             " does not exist, so there is no ensemble to continue in it (start one without --resume)");
  if (!fs::exists(stored))
    throw NotAnEnsembleError(outDir.string() + " holds no ensemble to continue (it has no " + ensembleFiles::design +
                             ")");
  // Any differing byte counts, even in a comment or a line end. The earlier two checks use
  // NotAnEnsembleError to set a missing ensemble apart from a mismatch.
  if (readFile(stored) != readFile(design.file))
    throw std::runtime_error(design.file.string() + " differs from the design the ensemble in " + outDir.string() +
                             " was started with (" + stored.string() + "); resume with the same design file");
}

fs::path resultsDirectory(const fs::path& outDir, int part, int parts) {
  if (parts == 1) return outDir;
  // Part 3 of 8 gets parts/3-of-8; the total in the name keeps divisions into different numbers of
  // parts apart.
  return outDir / ensembleFiles::parts / (std::to_string(part) + "-of-" + std::to_string(parts));
}

std::vector<StatusRow> readStatusRows(const fs::path& file) {
  std::vector<StatusRow> rows;
  if (!fs::exists(file)) return rows;
  const std::string text = readFile(file);
  bool header = true;
  forEachLine(text, [&](std::string_view line, std::size_t) {
    if (header) {
      header = false;
      return;
    }
    const std::vector<std::string> fields = splitCsvLine(line);
    // A line with another number of fields, or below without a valid run number, is skipped
    // without an error.
    if (fields.size() != 7) return;
    StatusRow row;
    row.run = leadingRun(line);
    if (row.run == 0) return;
    row.status = fields[1];
    // The exit code stays unset when the field holds no integer; statusLine leaves it empty for a
    // run that timed out.
    if (auto code = parseInteger(fields[2])) row.exitCode = static_cast<int>(*code);
    if (auto year = parseInteger(fields[3])) row.year = static_cast<int>(*year);
    row.routine = fields[4];
    row.message = fields[5];
    row.seconds = parseReal(fields[6]).value_or(0);
    rows.push_back(std::move(row));
  });
  return rows;
}

std::string statusLine(int run, const RunResult& result) {
  char seconds[32];
  // Milliseconds are kept: 12.3456 becomes 12.346.
  std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
  std::string line = std::to_string(run) + "," + statusName(result.status) + ",";
  if (result.status != RunEnd::timeout) line += std::to_string(result.exitCode);
  line += ",";
  // A year of 0 or less means there is none to report, and its field stays empty.
  if (result.year > 0) line += std::to_string(result.year);
  return line + "," + csvField(result.routine) + "," + csvField(result.message) + "," + seconds;
}

ResultWriter::ResultWriter(const fs::path& directory, const Design& design, std::set<int>& finished) {
  // Quoted once here, in the design's order, so that record can pair names and values by index.
  for (const Outcome& outcome : design.outcomes) outcomeNames_.push_back(csvField(outcome.name));
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) throw std::runtime_error("cannot create " + directory.string() + ": " + error.message());
  const fs::path status = directory / ensembleFiles::status;
  const fs::path outcomes = directory / ensembleFiles::outcomes;
  const fs::path data = directory / ensembleFiles::data;
  // One writer at a time, before anything is cut: a second ensemble
  // resuming the same directory would record runs twice. (Where the file
  // system has no locks, there is none.)
  status_ = openForAppend(status, statusHeader);
  // LOCK_NB makes a second writer fail at once instead of waiting. The lock belongs to the open
  // file and ends when status_ is closed or the process dies.
  if (flock(fileno(status_), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    std::fclose(status_);
    status_ = nullptr;
    throw std::runtime_error("another worldsim-ensemble is writing into " + directory.string());
  }
  // The torn last line goes first, so that half a status line cannot mark its run as finished in
  // the reading below.
  cutToFinished(status, nullptr);
  finished.clear();
  for (const StatusRow& row : readStatusRows(status)) finished.insert(row.run);
  // Now that the finished runs are known, trailing lines that readStatusRows did not accept are
  // cut as well.
  cutToFinished(status, &finished);
  if (fs::exists(outcomes)) cutToFinished(outcomes, &finished);
  if (fs::exists(data)) cutToFinished(data, &finished);
  outcomes_ = openForAppend(outcomes, outcomesHeader);
  // data_ stays null when the design asks for no data variables, and recordLines then skips that
  // file.
  if (!design.dataVariables.empty()) data_ = openForAppend(data, dataHeader);
}

ResultWriter::~ResultWriter() {
  for (std::FILE* stream : {status_, outcomes_, data_})
    if (stream != nullptr) std::fclose(stream);
}

void ResultWriter::record(int run, const RunResult& result, const KeptOfRun& kept) {
  std::string outcomeRows;
  const std::string runField = std::to_string(run) + ",";
  // Stops at the shorter of the two lists; an outcome without a value gets no row.
  for (std::size_t i = 0; i < kept.outcomes.size() && i < outcomeNames_.size(); ++i) {
    if (!kept.outcomes[i]) continue;
    outcomeRows += runField + outcomeNames_[i] + "," + shortestReal(*kept.outcomes[i]) + "\n";
  }
  recordLines(outcomeRows, kept.dataRows, statusLine(run, result) + "\n");
}

void ResultWriter::recordLines(const std::string& outcomeRows, const std::string& dataRows,
                               const std::string& statusRow) {
  // Held over all three appends so that the rows of different runs do not interleave;
  // cutToFinished counts on unfinished rows standing at the end.
  std::lock_guard<std::mutex> lock(mutex_);
  append(outcomes_, outcomeRows, ensembleFiles::outcomes);
  if (data_ != nullptr) append(data_, dataRows, ensembleFiles::data);
  // A kill before this line leaves rows without a status, which the next opening cuts away so that
  // the run can be repeated without duplicates.
  append(status_, statusRow, ensembleFiles::status);
}
