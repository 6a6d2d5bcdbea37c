// Reading a design's TOML file: the value of each key checked for its
// type, and every fault thrown as a DesignError with the file and line.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "designs/design.h"

inline int lineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

class TomlReader {
 public:
  TomlReader(std::filesystem::path file, std::filesystem::path base) : file_(std::move(file)), base_(std::move(base)) {}

  // The whole file, parsed.
  toml::table parse() const {
    try {
      return toml::parse_file(file_.string());
    } catch (const toml::parse_error& error) {
      if (!std::filesystem::exists(file_)) fail(0, "cannot read the design file (no such file)");
      fail(static_cast<int>(error.source().begin.line), std::string(error.description()));
    }
  }

  [[noreturn]] void fail(int line, const std::string& what) const {
    throw DesignError(file_.string(), line, what);
  }
  [[noreturn]] void fail(const toml::node& node, const std::string& what) const {
    fail(lineOf(node), what);
  }

  // Refuses keys of `table` outside `known`, so that a misspelt key is not
  // silently ignored.
  void onlyKeys(const toml::table& table, std::initializer_list<std::string_view> known,
                const std::string& where) const {
    for (const auto& [key, value] : table) {
      if (std::find(known.begin(), known.end(), key.str()) == known.end())
        fail(value, "unknown key '" + std::string(key.str()) + "' " + where);
    }
  }

  // The value of `key`, which `table` (on `line`) must have.
  const toml::node& required(const toml::table& table, const char* key, int line, const std::string& missing) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) fail(line, missing);
    return *node;
  }

  std::string text(const toml::node& node, const std::string& what) const {
    if (!node.is_string()) fail(node, what + " must be a string");
    return std::string(**node.as_string());
  }

  double number(const toml::node& node, const std::string& what) const {
    if (node.is_integer()) return static_cast<double>(**node.as_integer());
    if (node.is_floating_point()) {
      const double value = **node.as_floating_point();
      if (!std::isfinite(value)) fail(node, what + " must be a finite number");
      return value;
    }
    fail(node, what + " must be a number");
  }

  long long integer(const toml::node& node, const std::string& what) const {
    if (!node.is_integer()) fail(node, what + " must be a whole number");
    return **node.as_integer();
  }

  const toml::array& array(const toml::node& node, const std::string& what) const {
    if (!node.is_array()) fail(node, what + " must be a list in [ ]");
    return *node.as_array();
  }

  std::vector<std::string> texts(const toml::node& node, const std::string& what) const {
    std::vector<std::string> result;
    for (const toml::node& item : array(node, what)) result.push_back(text(item, "each of " + what));
    return result;
  }

  const toml::table& table(const toml::node& node, const std::string& what) const {
    if (!node.is_table()) fail(node, what + " must be a table");
    return *node.as_table();
  }

  // The array of tables written as [[name]], or none.
  std::vector<const toml::table*> tables(const toml::table& root, const char* name) const {
    std::vector<const toml::table*> result;
    const toml::node* node = root.get(name);
    if (node == nullptr) return result;
    if (!node->is_array_of_tables())
      fail(*node, std::string("'") + name + "' must be written as [[" + name + "]] tables");
    for (const toml::node& item : *node->as_array()) result.push_back(item.as_table());
    return result;
  }

  std::filesystem::path relative(const std::string& path) const {
    std::filesystem::path p(path);
    return p.is_absolute() ? p : base_ / p;
  }

  const std::filesystem::path& file() const { return file_; }

  // The base world of `world = "DIR"`, which the file must have, and its line.
  std::pair<std::filesystem::path, int> world(const toml::table& root) const {
    const toml::node* node = root.get("world");
    if (node == nullptr) fail(0, "world = \"DIR\", the directory of the base world, is missing");
    return {relative(text(*node, "world")), lineOf(*node)};
  }
  // The scenario files of `scenarios = ["FILE", ...]` and its line (0 without).
  std::pair<std::vector<std::filesystem::path>, int> scenarioFiles(const toml::table& root) const {
    std::pair<std::vector<std::filesystem::path>, int> files{{}, 0};
    if (const toml::node* node = root.get("scenarios")) {
      files.second = lineOf(*node);
      for (const std::string& name : texts(*node, "scenarios")) files.first.push_back(relative(name));
    }
    return files;
  }

 private:
  std::filesystem::path file_;
  std::filesystem::path base_;  // of relative paths
};
