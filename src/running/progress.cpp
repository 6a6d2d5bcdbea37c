/*
 * Turns counts of finished and failed runs into progress text on standard error. show() draws at
 * most once an interval, the first counted from construction, while finish() skips that limit.
 * Both go through draw(), which takes rate and time left from the mean speed since the start. Off
 * a terminal, finish() prints only if show() has drawn before.
 */
#include "running/progress.h"

#include <string>

namespace {

// 89 gives "89 s", 150 gives "2 min" or "3 min" by rounding, and 5400 gives "1.5 h".
std::string duration(double seconds) {
  char text[32];
  if (seconds < 90) {
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  } else if (seconds < 5400) {
    std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
  } else {
    std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
  }
  return text;
}

}  // namespace

Progress::Progress(long long total, bool terminal, double interval)
    : total_(total), terminal_(terminal), interval_(interval), start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {}

void Progress::show(long long done, long long failed) {
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - lastShown_).count() < interval_) return;
  lastShown_ = now;
  draw(done, failed);
}

void Progress::finish(long long done, long long failed) {
  if (!shown_ && !terminal_) return;  // short ensembles say nothing until the end
  draw(done, failed);
  if (terminal_) std::fputc('\n', stderr);
}

void Progress::draw(long long done, long long failed) {
  shown_ = true;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = elapsed > 0 ? done / elapsed : 0;
  // With 30 of 120 runs done in 60 s, the rate is 0.5 and the 90 left give "3 min left"; before
  // the first run ends there is no estimate.
  std::string left = rate > 0 ? duration((total_ - done) / rate) + " left" : "";
  char figures[160];
  std::snprintf(figures, sizeof figures, "%lld/%lld runs, %lld failed, %.1f runs/s%s%s", done, total_, failed, rate,
                left.empty() ? "" : ", ", left.c_str());
  if (terminal_) {
    constexpr int width = 30;
    const int filled = total_ > 0 ? static_cast<int>(width * done / total_) : width;
    std::string bar(filled, '#');
    bar.resize(width, '.');
    // The carriage return overwrites the old bar, and the escape sequence clears what a longer
    // line left behind.
    std::fprintf(stderr, "\r[%s] %s\033[K", bar.c_str(), figures);
  } else {
    std::fprintf(stderr, "worldsim-ensemble: %s\n", figures);
  }
  std::fflush(stderr);
}
