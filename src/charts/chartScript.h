// One gnuplot script that draws a set of charts, each as PNG and SVG, into a
// directory that is replaced only once every chart is drawn.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct Script {
  std::filesystem::path directory;
  std::string text;
  std::vector<std::string> names;
  int dataFiles = 0;
};

// A number as gnuplot reads it; NaN for none.
std::string chartNumber(double value);

// A string column of a data file: in double quotes, without double quotes
// or control characters inside.
std::string dataString(const std::string& text);

// A new data file in the script's data/ directory, as the script names it.
std::string writeData(Script& script, const std::string& content);

// The chart `name` as PNG and SVG, each drawn by `body`.
void addChart(Script& script, const std::string& name, int width, int height, const std::string& body);

// Runs the script `fill` writes in a staged copy of `target` and commits
// the charts it names. Returns their names. Throws std::runtime_error.
std::vector<std::string> drawScript(const std::filesystem::path& target, const std::function<void(Script&)>& fill);
