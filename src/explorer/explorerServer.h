// The explorer's web server: the page and its API on one address, every
// request checked for the token, its size and the number of runs at once.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "explorer/explorerApi.h"

struct ServerSettings {
  std::string address = "127.0.0.1";
  int port = 8765;              // 0: any free port
  std::string token;            // every request must carry it
  std::filesystem::path page;   // the page's files (index.html, the charting library)
  int runs = 4;                 // runs at once; requests beyond wait for one to end
  std::size_t largestBody = 1 << 20;  // bytes of a request's body
  int threads = 16;             // connections served at once
  // How long a client may pause while sending a request before it is
  // answered with 400.
  int requestMilliseconds = 10000;
};

// A random token of 32 hexadecimal digits from the system's random source.
std::string randomToken();

class ExplorerServer {
 public:
  // Loads the page's files; throws std::runtime_error naming one missing.
  ExplorerServer(ServerSettings settings, const ExplorerApi& api);
  ~ExplorerServer();

  // Binds the address; returns the port. Throws std::runtime_error.
  int bind();
  // Serves until stop() (from another thread or a signal's watcher).
  void serve();
  void stop();

  // The address to open: http://ADDRESS:PORT/?token=TOKEN.
  std::string address() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
