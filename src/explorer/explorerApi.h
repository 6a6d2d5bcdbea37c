// What the explorer's page asks of the server, request body to response
// body: the input table, the variable dictionary, runs, downloads, ensembles.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "scenario/changedWorld.h"

// A request the page made wrongly (bad JSON, a missing field, a change the
// command line would refuse, a value outside its range): answered with
// `status` and the message.
struct RequestError : std::runtime_error {
  int status;
  RequestError(int httpStatus, const std::string& message) : std::runtime_error(message), status(httpStatus) {}
};

struct ExplorerSettings {
  std::string world;                               // the world directory
  std::vector<std::filesystem::path> ensembles;    // directories that hold ensembles, or are ones
  double timeLimit = 10;                           // seconds a run may take
};

class ExplorerApi {
 public:
  // Reads the world; throws RunError or ScenarioError as a run of it would.
  explicit ExplorerApi(ExplorerSettings settings);

  // GET /api/world: the world, every input (unit, range, role, meaning, base
  // value), every variable (unit, meaning, countries), the ensembles.
  const std::string& world() const { return worldJson_; }

  // POST /api/run {"changes": [{"kind": "set"|"scale", "argument": "NAME=VALUE@20"}],
  // "variables": [NAMES], "countries": [IDS] (default all)}:
  // {"stop": null|{...}, "series": {VARIABLE: {COUNTRY: [VALUES by year]}}}.
  std::string run(const std::string& body) const;
  // POST /api/scenario and /api/csv with the same changes: the scenario file,
  // and every variable of the run as data.csv holds them.
  std::string scenarioFile(const std::string& body) const;
  std::string csv(const std::string& body) const;
  // POST /api/read-scenario {"name": FILE, "text": TEXT}: the changes of a
  // scenario file, {"changes": [...]}, read as worldsim --scenario reads it.
  std::string readScenario(const std::string& body) const;

  // GET /api/ensemble?path=P, /api/fan?path=P&variable=V&country=C and
  // /api/point?path=P&run=N (the changes of a run). P is one of the
  // ensembles world() lists; any other path is refused (403).
  std::string ensemble(const std::string& path) const;
  std::string fan(const std::string& path, const std::string& variable, const std::string& country) const;
  std::string point(const std::string& path, const std::string& run) const;

 private:
  std::filesystem::path ensembleDirectory(const std::string& path) const;

  ExplorerSettings settings_;
  ChangedWorld base_;
  std::vector<std::filesystem::path> ensembleList_;  // the ensembles found, as the page names them
  std::string worldJson_;
};
