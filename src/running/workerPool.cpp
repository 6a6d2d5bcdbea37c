#include "running/workerPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "running/progress.h"

namespace {

using Clock = std::chrono::steady_clock;

// A message between runner and worker: its length, then its bytes. The
// runner sends a variant; a worker answers with a record or with the fault
// that stopped it.
using Length = std::uint64_t;
constexpr char recordKind = 'R', faultKind = 'F';

void appendBytes(std::string& bytes, const void* from, std::size_t size) {
  if (size > 0) bytes.append(static_cast<const char*>(from), size);
}

// A variant as a message: its run, block and point, then its unit point
// and its values, each a count and the numbers' bytes.
void appendVariantMessage(std::string& bytes, const Variant& variant) {
  const std::int32_t numbers[3] = {variant.run, variant.block, variant.point};
  const Length counts[2] = {variant.unit.size(), variant.values.size()};
  const Length length = sizeof numbers + sizeof counts + (counts[0] + counts[1]) * sizeof(double);
  appendBytes(bytes, &length, sizeof length);
  appendBytes(bytes, numbers, sizeof numbers);
  appendBytes(bytes, counts, sizeof counts);
  appendBytes(bytes, variant.unit.data(), variant.unit.size() * sizeof(double));
  appendBytes(bytes, variant.values.data(), variant.values.size() * sizeof(double));
}

void readNumbers(std::string_view bytes, std::vector<double>& numbers) {
  numbers.resize(bytes.size() / sizeof(double));
  if (!numbers.empty()) std::memcpy(numbers.data(), bytes.data(), bytes.size());
}

bool readVariant(std::string_view body, Variant& variant) {
  std::int32_t numbers[3];
  Length counts[2];
  if (body.size() < sizeof numbers + sizeof counts) return false;
  std::memcpy(numbers, body.data(), sizeof numbers);
  std::memcpy(counts, body.data() + sizeof numbers, sizeof counts);
  body.remove_prefix(sizeof numbers + sizeof counts);
  const Length numbersHeld = body.size() / sizeof(double);
  if (body.size() % sizeof(double) != 0 || counts[0] > numbersHeld || counts[1] != numbersHeld - counts[0])
    return false;
  variant.run = numbers[0];
  variant.block = numbers[1];
  variant.point = numbers[2];
  readNumbers(body.substr(0, counts[0] * sizeof(double)), variant.unit);
  readNumbers(body.substr(counts[0] * sizeof(double)), variant.values);
  return true;
}

bool sendAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool receiveAll(int fd, char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = recv(fd, bytes, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool sendMessage(int fd, char kind, const std::string& body) {
  std::string message(sizeof(Length), '\0');
  const Length length = body.size() + 1;
  std::memcpy(message.data(), &length, sizeof length);
  message += kind;
  message += body;
  return sendAll(fd, message.data(), message.size());
}

// Every descriptor from 3 up but `keep`.
void closeAllBut(int keep) {
  const unsigned k = static_cast<unsigned>(keep);
  if (k > 3) close_range(3, k - 1, 0);
  close_range(k + 1, ~0U, 0);
}

// The life of a worker: set up, then variants until the runner closes its
// end. Never returns.
[[noreturn]] void workerMain(int channel, pid_t runner, Evaluator& evaluator, const sigset_t& runnerMask) {
  // Dies with the runner, also when the runner died before this line.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != runner) _exit(1);
  setpgid(0, 0);  // a worker and whatever it starts are killed as one
  closeAllBut(channel);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (null > STDERR_FILENO) close(null);
  }
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
  sigprocmask(SIG_SETMASK, &runnerMask, nullptr);
  std::string message;
  Variant variant;
  for (;;) {
    Length length = 0;
    if (!receiveAll(channel, reinterpret_cast<char*>(&length), sizeof length) || length > (Length{1} << 40)) _exit(0);
    message.resize(length);
    if (!receiveAll(channel, message.data(), message.size()) || !readVariant(message, variant)) _exit(0);
    char kind = recordKind;
    std::string body;
    try {
      body = encodeRun(evaluator.evaluate(variant));
    } catch (const std::exception& fault) {
      kind = faultKind;
      body = fault.what();
    } catch (...) {
      kind = faultKind;
      body = "a worker failed";
    }
    if (!sendMessage(channel, kind, body) || kind == faultKind) _exit(kind == faultKind ? 1 : 0);
  }
}

// Variants a worker holds at a time: the one it runs and the next, waiting
// in its socket, so that it never waits for the runner between runs.
constexpr std::size_t heldVariants = 2;

struct Worker {
  pid_t pid = -1;
  int channel = -1;               // the runner's end
  std::deque<Variant> held;       // the variants sent, the one it runs first
  Clock::time_point started;      // of the run it runs
  std::string sending;            // bytes of the variants sent that its socket has not yet taken
  std::string received;           // bytes of a message not yet whole
  bool busy() const { return !held.empty(); }
};

class Pool {
 public:
  Pool(VariantSource& variants, Evaluator& evaluator, ResultWriter& writer, const PoolSettings& settings,
       const sigset_t& runnerMask)
      : variants_(variants), evaluator_(evaluator), writer_(writer), settings_(settings), runnerMask_(runnerMask) {
    fetch();
  }
  ~Pool() { stopWorkers(); }

  // Runs the variants until all are recorded, a signal arrives, a run is
  // ended from outside or a fault stops the ensemble.
  void run(int signalFd, RunnerTotals& totals);

 private:
  bool start(std::string& why);
  void assign(Worker& worker);
  void send(Worker& worker);
  void receive(Worker& worker);
  void ended(Worker& worker);
  void timedOut(Worker& worker);
  void record(const EvaluatedRun& record);
  void stopWorkers();
  bool workLeft() const { return !again_.empty() || upcoming_.has_value(); }
  void fetch();
  Variant take();
  void giveBack(Worker& worker);
  bool anyBusy() const {
    return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.busy(); });
  }

  VariantSource& variants_;
  Evaluator& evaluator_;
  ResultWriter& writer_;
  const PoolSettings& settings_;
  const sigset_t& runnerMask_;
  std::vector<Worker> workers_;
  std::optional<Variant> upcoming_;  // the source's next variant
  std::deque<Variant> again_;        // variants sent to a worker that died before it began them
  bool stop_ = false;        // no more variants are handed out
  bool cancelled_ = false;   // a run was ended from outside
  std::string error_;
  long long done_ = 0, failed_ = 0;
};

bool Pool::start(std::string& why) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    why = std::strerror(errno);
    return false;
  }
  const pid_t runner = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    why = std::strerror(errno);
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (pid == 0) workerMain(ends[1], runner, evaluator_, runnerMask_);
  close(ends[1]);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  Worker worker;
  worker.pid = pid;
  worker.channel = ends[0];
  workers_.push_back(std::move(worker));
  return true;
}

void Pool::fetch() {
  Variant variant;
  if (variants_.next(variant))
    upcoming_ = std::move(variant);
  else
    upcoming_.reset();
}

Variant Pool::take() {
  if (again_.empty()) {
    Variant variant = std::move(*upcoming_);
    fetch();
    return variant;
  }
  Variant variant = std::move(again_.front());
  again_.pop_front();
  return variant;
}

// The variants `worker` held but had not begun, to be run by another.
void Pool::giveBack(Worker& worker) {
  while (worker.held.size() > 1) {
    again_.push_front(std::move(worker.held.back()));
    worker.held.pop_back();
  }
  worker.held.clear();
  worker.sending.clear();
}

void Pool::assign(Worker& worker) {
  while (worker.held.size() < heldVariants && workLeft()) {
    if (worker.held.empty()) worker.started = Clock::now();
    worker.held.push_back(take());
    appendVariantMessage(worker.sending, worker.held.back());
  }
  send(worker);
}

// What the worker's socket takes now of the bytes for it; the rest when the
// wait finds it has room. A worker that has died is found when its end
// reads as closed.
void Pool::send(Worker& worker) {
  std::size_t sent = 0;
  while (sent < worker.sending.size()) {
    const ssize_t n = ::send(worker.channel, worker.sending.data() + sent, worker.sending.size() - sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      sent = worker.sending.size();
      break;
    }
    sent += static_cast<std::size_t>(n);
  }
  worker.sending.erase(0, sent);
}

void Pool::record(const EvaluatedRun& record) {
  if (record.result.status == RunEnd::cancelled) {
    // Ended from outside (Ctrl-C, scancel): no result, and the ensemble stops.
    cancelled_ = stop_ = true;
    return;
  }
  writer_.record(record.run, record.result, record.kept);
  ++done_;
  if (record.result.status != RunEnd::completed) ++failed_;
}

void Pool::receive(Worker& worker) {
  char buffer[65536];
  bool closed = false;
  for (;;) {
    const ssize_t n = recv(worker.channel, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      closed = true;
      break;
    }
    worker.received.append(buffer, static_cast<std::size_t>(n));
  }
  while (worker.received.size() >= sizeof(Length)) {
    Length length = 0;
    std::memcpy(&length, worker.received.data(), sizeof length);
    if (worker.received.size() - sizeof length < length) break;
    const std::string_view message(worker.received.data() + sizeof length, length);
    if (message.empty() || message[0] != recordKind || !worker.busy()) {
      // The runner's fault, not the run's: the ensemble stops, the run unrecorded.
      if (error_.empty()) error_ = message.empty() ? "a worker sent an empty message" : std::string(message.substr(1));
      stop_ = true;
      worker.held.clear();
    } else {
      const EvaluatedRun run = decodeRun(message.substr(1));
      if (run.run != worker.held.front().run) throw std::runtime_error("a worker answered out of turn");
      record(run);
      // The next, already sent, began as this one ended.
      worker.held.pop_front();
      worker.started = Clock::now();
    }
    worker.received.erase(0, sizeof length + length);
  }
  if (closed) ended(worker);
}

// The worker's end of the socket closed: it has died or exited.
void Pool::ended(Worker& worker) {
  // Whatever it may have started, while its process id is still its own.
  kill(-worker.pid, SIGKILL);
  int status = 0;
  while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(worker.channel);
  worker.channel = -1;
  worker.pid = -1;
  if (worker.busy()) {
    EvaluatedRun lost;
    lost.run = worker.held.front().run;
    RunResult& result = lost.result;
    result.seconds = std::chrono::duration<double>(Clock::now() - worker.started).count();
    if (WIFSIGNALED(status)) {
      const int signal = WTERMSIG(status);
      result.exitCode = 128 + signal;
      result.status = signal == SIGINT || signal == SIGTERM || signal == SIGHUP ? RunEnd::cancelled : RunEnd::crashed;
      result.message = "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    } else {
      result.status = RunEnd::crashed;
      result.exitCode = WEXITSTATUS(status);
      result.message = "the worker process ended with exit code " + std::to_string(result.exitCode);
    }
    giveBack(worker);
    record(lost);
  }
}

void Pool::timedOut(Worker& worker) {
  EvaluatedRun late;
  late.run = worker.held.front().run;
  kill(-worker.pid, SIGKILL);
  kill(worker.pid, SIGKILL);
  int status = 0;
  while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(worker.channel);
  worker.channel = -1;
  worker.pid = -1;
  RunResult& result = late.result;
  result.status = RunEnd::timeout;
  result.exitCode = -1;
  result.seconds = std::chrono::duration<double>(Clock::now() - worker.started).count();
  std::ostringstream text;
  text << "stopped at the time limit of " << settings_.timeLimit << " s";
  result.message = text.str();
  giveBack(worker);
  record(late);
}

void Pool::stopWorkers() {
  for (Worker& worker : workers_) {
    if (worker.pid < 0) continue;
    // An idle worker ends when its socket closes; a busy one is killed.
    if (worker.busy()) kill(-worker.pid, SIGKILL), kill(worker.pid, SIGKILL);
    close(worker.channel);
  }
  for (Worker& worker : workers_) {
    if (worker.pid < 0) continue;
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
  }
  workers_.clear();
}

void Pool::run(int signalFd, RunnerTotals& totals) {
  if (!workLeft()) return;
  const int jobs = static_cast<int>(std::max<long long>(1, std::min<long long>(settings_.jobs, variants_.size())));
  std::string why;
  while (static_cast<int>(workers_.size()) < jobs && start(why)) {
  }
  if (workers_.empty()) throw std::runtime_error("cannot start a worker process: " + why);
  if (static_cast<int>(workers_.size()) < jobs)
    std::fprintf(stderr, "worldsim-ensemble: only %zu of %d runs at a time (a worker cannot start: %s; a limit of processes?)\n",
                 workers_.size(), jobs, why.c_str());

  const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings_.timeLimit));
  Progress progress(variants_.size(), isatty(STDERR_FILENO) != 0,
                    isatty(STDERR_FILENO) ? 0.2 : 10.0);
  std::vector<pollfd> waits;
  try {
    for (;;) {
      if (stop_) break;
      for (Worker& worker : workers_)
        assign(worker);
      if (!anyBusy()) break;

      Clock::time_point wake = Clock::now() + std::chrono::milliseconds(100);
      waits.assign(1, pollfd{signalFd, POLLIN, 0});
      for (const Worker& worker : workers_) {
        waits.push_back(pollfd{worker.channel, static_cast<short>(worker.sending.empty() ? POLLIN : POLLIN | POLLOUT), 0});
        if (worker.busy()) wake = std::min(wake, worker.started + limit);
      }
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
      if (poll(waits.data(), waits.size(), static_cast<int>(std::max<long long>(0, wait))) < 0 && errno != EINTR)
        throw std::runtime_error(std::string("cannot wait for the workers: ") + std::strerror(errno));
      if (waits[0].revents != 0) {
        signalfd_siginfo signal;
        [[maybe_unused]] const ssize_t n = read(signalFd, &signal, sizeof signal);
        totals.interrupted = true;
        break;
      }
      for (std::size_t i = 0; i < workers_.size(); ++i) {
        if ((waits[i + 1].revents & POLLOUT) != 0) send(workers_[i]);
        if ((waits[i + 1].revents & ~POLLOUT) != 0) receive(workers_[i]);
      }
      const Clock::time_point now = Clock::now();
      for (Worker& worker : workers_)
        if (worker.busy() && now - worker.started >= limit) timedOut(worker);
      const std::size_t lost = std::erase_if(workers_, [](const Worker& w) { return w.pid < 0; });
      for (std::size_t i = 0; i < lost && !stop_ && workLeft() && start(why); ++i) {
      }
      if (workers_.empty() && workLeft() && !stop_) throw std::runtime_error("cannot start a worker process: " + why);
      writer_.syncDue();
      if (settings_.progress) progress.show(done_, failed_);
    }
  } catch (const std::exception& fault) {
    if (error_.empty()) error_ = fault.what();
  }
  stopWorkers();
  if (settings_.progress) progress.finish(done_, failed_);
  totals.done = done_;
  totals.failed = failed_;
  totals.error = error_;
  totals.interrupted = totals.interrupted || cancelled_;
}

}  // namespace

RunnerTotals runInWorkers(const std::vector<const Variant*>& variants, Evaluator& evaluator, ResultWriter& writer,
                          const PoolSettings& settings) {
  HeldVariants held(variants);
  return runInWorkers(held, evaluator, writer, settings);
}

RunnerTotals runInWorkers(VariantSource& variants, Evaluator& evaluator, ResultWriter& writer,
                          const PoolSettings& settings) {
  const auto start = Clock::now();
  RunnerTotals totals;
  // The stopping signals are taken from a descriptor in the wait for the
  // workers; the workers get the mask as it was.
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
  pthread_sigmask(SIG_BLOCK, &stops, &previous);
  const int signalFd = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signalFd < 0) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw std::runtime_error(std::string("cannot take signals: ") + std::strerror(errno));
  }
  try {
    Pool pool(variants, evaluator, writer, settings, previous);
    pool.run(signalFd, totals);
  } catch (...) {
    close(signalFd);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  const timespec now{0, 0};
  while (sigtimedwait(&stops, nullptr, &now) > 0) totals.interrupted = true;  // none may be left pending
  close(signalFd);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  totals.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return totals;
}
