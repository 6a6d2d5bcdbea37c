// Progress of a long ensemble on standard error: a bar redrawn in place on
// a terminal, a plain line every `interval` seconds otherwise.
#pragma once

#include <chrono>
#include <cstdio>

class Progress {
 public:
  // `total` runs to do in this session.
  Progress(long long total, bool terminal, double interval);

  // Shows `done` runs of which `failed` did not complete, if it is time to.
  void show(long long done, long long failed);
  // The last state, ending the bar's line.
  void finish(long long done, long long failed);

 private:
  void draw(long long done, long long failed);

  long long total_;
  bool terminal_;
  double interval_;
  std::chrono::steady_clock::time_point start_, lastShown_;
  bool shown_ = false;
};
