/*
 * Draws a set of charts with one gnuplot run inside a staged directory. drawScript makes the data
 * directory first, then lets fill add data files and chart commands to a shared Script, writes
 * that script out and runs it there. The PNG and SVG of each name are checked before the files are
 * committed to the target; an exception after staging discards the staged directory and is
 * rethrown.
 */
#include "charts/chartScript.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "reports/reportFile.h"
#include "reportTool/charts.h"
#include "reportTool/gnuplotRunner.h"
#include "reportTool/reportReader.h"
#include "reportTool/stagedDirectory.h"
#include "running/ensembleDirectory.h"

namespace fs = std::filesystem;

std::string chartNumber(double value) {
  if (!std::isfinite(value)) {
    return "NaN";
  }
  return shortestReal(value);
}

std::string dataString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // A replaced quote or line break cannot end the column or the row early: a"b becomes a'b.
    quoted += c == '"' || static_cast<unsigned char>(c) < 32 ? '\'' : c;
  }
  return quoted + "\"";
}

std::string writeData(Script& script, const std::string& content) {
  // Counting up before use makes the first file data/d1.dat and keeps the names distinct within a
  // script.
  std::string name = "data/d" + std::to_string(++script.dataFiles) + ".dat";
  writeWholeFile(script.directory / name, content);
  return name;
}

void addChart(Script& script, const std::string& name, int width, int height, const std::string& body) {
  const char* terminals[][2] = {
      {".png", "pngcairo size %d,%d font 'DejaVu Sans,11' noenhanced background rgb 'white'"},
      {".svg", "svg size %d,%d dynamic font 'DejaVu Sans,11' noenhanced background rgb 'white'"},
  };
  for (auto [extension, terminal] : terminals) {
    char definition[160];
    std::snprintf(definition, sizeof definition, terminal, width, height);
    // body runs once per terminal and must end in a newline, since the closing set output follows
    // it directly. reset keeps one chart's settings out of the next.
    script.text += "reset\nset terminal " + std::string(definition) + "\nset output " +
                   gnuplotString(name + extension) + "\n" + body + "set output\n";
  }
  script.names.push_back(name);
}

std::vector<std::string> drawScript(const fs::path& target, const std::function<void(Script&)>& fill) {
  StagedDirectory staged = stageDirectory(target);
  try {
    Script script;
    script.directory = staged.temporary;
    fs::create_directory(staged.temporary / "data");
    fill(script);
    const std::string scriptName = "charts.gp";
    writeWholeFile(staged.temporary / scriptName, script.text);
    runGnuplot(staged.temporary, scriptName);
    std::vector<std::string> files;
    for (const std::string& name : script.names) {
      for (const char* extension : {".png", ".svg"}) {
        const std::string file = name + extension;
        std::error_code error;
        if (!fs::is_regular_file(staged.temporary / file, error) ||
            !chartIsComplete(file, readRegularFile(staged.temporary / file))) {
          throw std::runtime_error("gnuplot did not draw " + file);
        }
        files.push_back(file);
      }
    }
    commitFiles(staged, files);
    return script.names;
  } catch (...) {
    discardDirectory(staged);
    throw;
  }
}
