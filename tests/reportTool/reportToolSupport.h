// Shared helpers of the report tool tests: a writer that produces report
// text by the layouts (as the model's writers do), scratch directories and
// running the tool.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reports/reportLayouts.h"

struct WrittenValue {
  int year;
  int country;  // 0 for a world value
  std::string variable;
  std::string text;  // as written, without padding
};

struct RenderedReport {
  std::string text;
  std::vector<WrittenValue> values;  // each world value once per line
};

// The value of one field; a world value written in every country block is
// asked for once per line, with country 0.
using NumberSource = std::function<double(const FieldLayout& field, int year, int country)>;

// `periods` periods of the report, every number written with formatReal.
// Country names in poprates.txt are the country identifiers, blank-filled.
RenderedReport renderReport(const ReportLayout& layout, int periods, const NumberSource& number);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& text);

// The directory of the twelve expected reports of the reference world.
std::filesystem::path referenceReports();

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct ScratchDirectory {
  std::filesystem::path path;
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

// Copies the reference reports into a new directory `name` inside `parent`.
std::filesystem::path copyReferenceRun(const std::filesystem::path& parent, const std::string& name);

struct ToolResult {
  int exitCode;
  std::string output;  // standard output and standard error
};

// Runs worldsim-report with `arguments` (no shell); `path` replaces PATH
// when not empty.
ToolResult runReportTool(const std::vector<std::string>& arguments, const std::string& path = "");
