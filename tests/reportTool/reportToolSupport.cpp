/*
 * Produces report text from the layouts together with the list of values it contains, so that a
 * test can compare what a reader finds with what was written. The other functions supply the
 * surroundings of a test: whole-file reading and writing, temporary directories, copies of the
 * reference reports and a run of the tool as a child process. Such a run sends its output to a
 * file in a scratch directory of its own and reads it back before that directory is removed.
 */
#include "reportToolSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/formattedReal.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Numbers are padded on the left only, so cutting leading blanks is enough: "   57.07" becomes
// "57.07".
std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

RenderedReport renderReport(const ReportLayout& layout, int periods, const NumberSource& number) {
  RenderedReport report;
  std::string& text = report.text;
  for (std::string_view header : layout.header) {
    text.append(header).append("\r\n");
  }
  for (int p = 0; p < periods; ++p) {
    int year = layout.firstYear + p * layout.yearStep;
    for (const LineGroup& group : layout.period) {
      // Before its first year a group writes no lines at all, not even empty ones.
      if (year < group.fromYear) {
        continue;
      }
      std::vector<int> countries(group.countries.begin(), group.countries.end());
      // A group without countries is still written once; the 0 makes the loop run a single time.
      if (countries.empty()) {
        countries.push_back(0);
      }
      for (int own : countries) {
        for (const LineLayout& line : group.lines) {
          // Starts empty on every line, so a world value is asked for again on the next line but
          // not in the next block.
          std::vector<std::pair<std::string_view, std::string>> worldTexts;
          auto writeFields = [&](std::span<const FieldLayout> fields, int country) {
            for (const FieldLayout& field : fields) {
              if (field.worldValue) {
                std::string written;
                for (const auto& [variable, known] : worldTexts) {
                  if (variable == field.variable) {
                    written = known;
                  }
                }
                // A formatted number has at least one character, so empty means the value has not
                // yet appeared on this line.
                if (written.empty()) {
                  written = formatReal(number(field, year, 0), field.width, field.decimals);
                  worldTexts.emplace_back(field.variable, written);
                  report.values.push_back({year, 0, std::string(field.variable), trimmed(written)});
                }
                // Later blocks repeat the same text, and only the first use is recorded in the
                // values.
                text += written;
                continue;
              }
              // A number too long for its field is written in full, so the fields after it shift
              // to the right.
              std::string written = formatReal(number(field, year, country), field.width, field.decimals);
              text += written;
              report.values.push_back({year, country, std::string(field.variable), trimmed(written)});
            }
          };
          for (const SegmentLayout& segment : line.segments) {
            switch (segment.kind) {
              case SegmentKind::literal:
                text += segment.text;
                break;
              case SegmentKind::yearNumber:
                text += std::to_string(year);
                break;
              case SegmentKind::name: {
                std::string name(countryIds[own]);
                // Pads a short identifier with blanks and cuts a long one, so the fields after it
                // keep their columns.
                name.resize(reportNameLength, ' ');
                text += name;
                break;
              }
              case SegmentKind::worldFields:
                writeFields(segment.fields, 0);
                break;
              case SegmentKind::countryBlocks:
                for (size_t i = 0; i < segment.countries.size(); ++i) {
                  // The separator goes between blocks only: three blocks get two.
                  if (i > 0) {
                    text += segment.text;
                  }
                  writeFields(segment.fields, segment.countries[i]);
                }
                break;
              case SegmentKind::ownFields:
                writeFields(segment.fields, own);
                break;
            }
          }
          text += "\r\n";
        }
      }
    }
  }
  return report;
}

std::string readFile(const fs::path& file) {
  // Binary mode keeps the "\r\n" line ends as they are.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

fs::path referenceReports() { return fs::path(WORLDSIM_SOURCE_DIR) / "tests/data/reference/expected"; }

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (fs::temp_directory_path() / "worldsim-report-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so it needs the writable string, and the path can be
  // taken only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch directory");
  }
  path = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code error;
  // With an error code remove_all reports failure without throwing, as a destructor must not
  // throw.
  fs::remove_all(path, error);
}

fs::path copyReferenceRun(const fs::path& parent, const std::string& name) {
  fs::path run = parent / name;
  fs::create_directories(run);
  for (const ReportLayout& layout : reportLayouts) {
    // Throws if the target exists, so each copy under one parent needs its own name.
    fs::copy_file(referenceReports() / layout.fileName, run / layout.fileName);
  }
  return run;
}

ToolResult runReportTool(const std::vector<std::string>& arguments, const std::string& path) {
  ScratchDirectory capture;
  fs::path outputFile = capture.path / "output.txt";
  std::vector<std::string> argumentTexts = {WORLDSIM_REPORT_BINARY};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argumentTexts) {
    // These pointers refer to the strings in argumentTexts, which must stay unchanged until the
    // child is started.
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string variable = *entry;
    // The inherited PATH is left out when a replacement follows, so the child never sees two.
    if (path.empty() || !variable.starts_with("PATH=")) {
      environment.push_back(variable);
    }
  }
  if (!path.empty()) {
    environment.push_back("PATH=" + path);
  }
  std::vector<char*> envp;
  for (std::string& variable : environment) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must come after the open: standard error then shares the file and its write position, so both
  // streams appear in the order written.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  // Runs the binary at the given path without searching PATH, and returns an error number instead
  // of setting errno.
  int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    throw std::runtime_error("cannot run " + argumentTexts[0]);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outputFile)};
}
