/*
 * Serves the page's files from memory and hands the /api requests to an ExplorerApi, on a pool of
 * threads. A request meets the token check first, then its route; an API route works through
 * answer, which limits the runs at once and turns a RequestError into its status and a JSON
 * message. Other exceptions reach the exception handler, and errors the library raises itself get
 * their text from the error handler. The constructor loads the files before it registers the
 * routes, and bind has to come before serve, which blocks until stop is called from another
 * thread.
 */
#include "explorer/explorerServer.h"

#include <httplib.h>

#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <semaphore>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

// The page's files, by the address they are served at.
struct PageFile {
  const char* address;
  const char* file;
  // Points to a string literal, which lasts as long as the program, so Impl::pages can keep the
  // bare pointer.
  const char* type;
};
constexpr std::array<PageFile, 5> pageFiles = {{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/explorer.js", "explorer.js", "text/javascript; charset=utf-8"},
    {"/explorer.css", "explorer.css", "text/css; charset=utf-8"},
    {"/uPlot.iife.min.js", "uPlot.iife.min.js", "text/javascript; charset=utf-8"},
    {"/uPlot.min.css", "uPlot.min.css", "text/css; charset=utf-8"},
}};

// Not the bare "application/json" nor text/..., which the library compresses
// for a browser with brotli: some 80 ms for a run's answer, and seconds for
// the data of a whole run (which goes as application/octet-stream).
constexpr const char* jsonType = "application/json; charset=utf-8";
constexpr const char* tokenHeader = "X-Worldsim-Token";
constexpr const char* tokenCookie = "worldsim-explore-token";
// The longest a request waits for a place to run before it is answered with 503.
constexpr auto runWait = std::chrono::seconds(30);

std::string fileText(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are on disk, with no change of line ends.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the page's file " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string errorBody(const std::string& message) {
  // A message may repeat bytes of the request that are not UTF-8; without the replace handler,
  // dump would throw while an error is being answered.
  return nlohmann::json({{"error", message}}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Equal texts, compared in a time that does not depend on where they differ.
bool sameText(const std::string& a, const std::string& b) {
  // Equal lengths are needed before the loop, which indexes both texts by the size of a.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differing bits are gathered with OR and never cleared: for "ab" and "cb", 0x61 ^ 0x63 gives 2,
  // the equal second letters add 0, and the result 2 means unequal.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string cookieToken(const httplib::Request& request) {
  const std::string cookies = request.get_header_value("Cookie");
  const std::string key = std::string(tokenCookie) + "=";
  // Walks the parts between semicolons. In "a=1; worldsim-explore-token=T" the first part does not
  // match, the second loses its leading space and gives T.
  for (size_t at = 0; at < cookies.size();) {
    size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    std::string part = cookies.substr(at, end - at);
    // For a part of spaces alone find_first_not_of gives npos, and erase then empties the part.
    part.erase(0, part.find_first_not_of(' '));
    if (part.starts_with(key)) return part.substr(key.size());
    at = end + 1;
  }
  return "";
}

}  // namespace

std::string randomToken() {
  std::random_device source;
  std::string token;
  constexpr const char* digits = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    // One word gives eight digits, lowest four bits first, so 0x1234abcd becomes "dcba4321"; four
    // words make the 32 digits.
    const unsigned int word = source();
    for (int shift = 0; shift < 32; shift += 4) token += digits[(word >> shift) & 0xf];
  }
  return token;
}

// Defined here so that the header needs nothing of httplib.
struct ExplorerServer::Impl {
  ServerSettings settings;
  // Only a reference: the ExplorerApi must outlive the server.
  const ExplorerApi& api;
  httplib::Server server;
  // Filled by the constructor and only read afterwards, so the handlers use it from several
  // threads without a lock.
  std::map<std::string, std::pair<std::string, const char*>> pages;  // address -> text, type
  // 1024 is the most the semaphore's type promises to hold, and the constructor limits
  // settings.runs to 1 to 1024: 0 becomes 1, as no run could ever start without a place. settings
  // must stay declared before it.
  std::counting_semaphore<1024> runs;
  int port = 0;

  Impl(ServerSettings given, const ExplorerApi& explorerApi)
      : settings(std::move(given)), api(explorerApi), runs(std::max(1, std::min(settings.runs, 1024))) {}

  // Any one of the three carriers is enough. One that is missing counts as an empty text, so
  // settings.token must not be empty; main fills in a random one.
  bool authorised(const httplib::Request& request) const {
    const std::string& token = settings.token;
    return sameText(request.get_param_value("token"), token) ||
           sameText(request.get_header_value(tokenHeader), token) || sameText(cookieToken(request), token);
  }

  // Answers with `make`'s text, or the RequestError it throws; a run waits
  // for one of the places for runs.
  template <typename Make>
  void answer(httplib::Response& response, const char* type, bool isRun, Make make) {
    // isRun is tested first, so other requests take no place. With 4 places a fifth run waits here
    // until one is released or runWait is over; the 503 returns without a release because it holds
    // no place.
    if (isRun && !runs.try_acquire_for(runWait)) {
      response.status = 503;
      response.set_content(errorBody("the explorer is busy: too many runs at once"), jsonType);
      return;
    }
    try {
      response.set_content(make(), type);
    } catch (const RequestError& error) {
      response.status = error.status;
      // An error is JSON even on the routes that answer with plain text or CSV.
      response.set_content(errorBody(error.what()), jsonType);
    }
    if (isRun) runs.release();
  }

  void routes() {
    server.set_payload_max_length(settings.largestBody);
    // An answer's header and body leave at once, without waiting for the
    // browser's delayed acknowledgement of the first (about 40 ms).
    server.set_tcp_nodelay(true);
    // Without the library's SO_REUSEPORT, which lets a second server take
    // the same port and share its requests.
    server.set_socket_options([](socket_t socket) {
      const int on = 1;
      // SO_REUSEADDR lets a restarted server take its port while closed connections of the
      // previous one still linger.
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    server.set_read_timeout(std::chrono::milliseconds(settings.requestMilliseconds));
    server.set_write_timeout(std::chrono::seconds(10));
    const int threads = std::max(1, settings.threads);
    // The library takes ownership of the pool. A run that waits for a place keeps its thread: with
    // 16 threads and 4 runs, 12 threads are left for waiting runs and all other requests.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      // Unhandled lets the request go on to its route. The check covers the page's own files as
      // well as the API.
      if (authorised(request)) return httplib::Server::HandlerResponse::Unhandled;
      response.status = 403;
      response.set_content(errorBody("no token or a wrong one: open the address the explorer printed"),
                           jsonType);
      return httplib::Server::HandlerResponse::Handled;
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr thrown) {
      std::string message = "an unexpected failure";
      try {
        // Rethrowing is the way to reach the message of an exception_ptr; what is not a
        // std::exception keeps the general text.
        std::rethrow_exception(thrown);
      } catch (const std::exception& error) {
        message = error.what();
      } catch (...) {
      }
      response.status = 500;
      response.set_content(errorBody(message), jsonType);
    });
    server.set_error_handler([this](const httplib::Request&, httplib::Response& response) {
      // The library calls this for every error status, so a body already written by answer or the
      // token check has to be left alone.
      if (!response.body.empty()) return;
      std::string what = "HTTP " + std::to_string(response.status);
      if (response.status == 400) what = "a malformed or incomplete request";
      if (response.status == 404) what = "no such page or request";
      if (response.status == 413) what = "a request larger than " + std::to_string(settings.largestBody) + " bytes";
      response.set_content(errorBody(what), jsonType);
    });
    for (const auto& [address, page] : pages) {
      // The handler keeps its own copy of the address, since it runs long after the loop has
      // ended.
      server.Get(address, [this, address = address](const httplib::Request& request, httplib::Response& response) {
        const auto& [text, type] = pages.at(address);
        // Opening the printed address stores the token as a cookie, so later requests pass without
        // it in their address. HttpOnly hides the cookie from scripts, and SameSite=Strict keeps
        // the browser from sending it with requests that other sites start.
        if (!request.get_param_value("token").empty())
          response.set_header("Set-Cookie", std::string(tokenCookie) + "=" + settings.token +
                                                "; Path=/; HttpOnly; SameSite=Strict");
        response.set_header("Cache-Control", "no-store");
        response.set_content(text, type);
      });
    }
    const char* json = jsonType;
    server.Get("/api/world", [this, json](const httplib::Request&, httplib::Response& response) {
      answer(response, json, false, [&] { return api.world(); });
    });
    server.Post("/api/run", [this, json](const httplib::Request& request, httplib::Response& response) {
      answer(response, json, true, [&] { return api.run(request.body); });
    });
    // Takes no place for runs, because the scenario file is written without running the world.
    server.Post("/api/scenario", [this](const httplib::Request& request, httplib::Response& response) {
      answer(response, "text/plain; charset=utf-8", false, [&] { return api.scenarioFile(request.body); });
    });
    server.Post("/api/read-scenario", [this, json](const httplib::Request& request, httplib::Response& response) {
      answer(response, json, false, [&] { return api.readScenario(request.body); });
    });
    server.Post("/api/csv", [this](const httplib::Request& request, httplib::Response& response) {
      response.set_header("Content-Disposition", "attachment; filename=\"data.csv\"");
      answer(response, "application/octet-stream", true, [&] { return api.csv(request.body); });
    });
    server.Get("/api/ensemble", [this, json](const httplib::Request& request, httplib::Response& response) {
      answer(response, json, false, [&] { return api.ensemble(request.get_param_value("path")); });
    });
    server.Get("/api/fan", [this, json](const httplib::Request& request, httplib::Response& response) {
      answer(response, json, false, [&] {
        return api.fan(request.get_param_value("path"), request.get_param_value("variable"),
                       request.get_param_value("country"));
      });
    });
    server.Get("/api/point", [this, json](const httplib::Request& request, httplib::Response& response) {
      answer(response, json, false,
             [&] { return api.point(request.get_param_value("path"), request.get_param_value("run")); });
    });
  }
};

ExplorerServer::ExplorerServer(ServerSettings settings, const ExplorerApi& api)
    : impl_(std::make_unique<Impl>(std::move(settings), api)) {
  // The files are read once, so a missing one fails the start, and an edited one shows only after
  // a restart. routes() registers one route for each entry, so the map must be full before it is
  // called.
  for (const PageFile& page : pageFiles)
    impl_->pages[page.address] = {fileText(impl_->settings.page / page.file), page.type};
  impl_->routes();
}

// Defined here because unique_ptr can destroy an Impl only where its type is complete.
ExplorerServer::~ExplorerServer() = default;

int ExplorerServer::bind() {
  Impl& impl = *impl_;
  if (impl.settings.port == 0) {
    // For port 0 the system chooses; the library returns the port, or a negative number on
    // failure, which the test below treats like the -1 of a fixed port in use.
    impl.port = impl.server.bind_to_any_port(impl.settings.address);
  } else if (impl.server.bind_to_port(impl.settings.address, impl.settings.port)) {
    impl.port = impl.settings.port;
  } else {
    impl.port = -1;
  }
  if (impl.port <= 0)
    throw std::runtime_error("cannot listen on " + impl.settings.address + " port " +
                             std::to_string(impl.settings.port) + " (in use, or not an address of this machine)");
  return impl.port;
}

// Works on the socket bind opened, so bind must have succeeded before.
void ExplorerServer::serve() { impl_->server.listen_after_bind(); }

void ExplorerServer::stop() { impl_->server.stop(); }

std::string ExplorerServer::address() const {
  const std::string& host = impl_->settings.address;
  const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return "http://" + shown + ":" + std::to_string(impl_->port) + "/?token=" + impl_->settings.token;
}
