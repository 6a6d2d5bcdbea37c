// Work spread over the machine's cores: the same worker on as many threads
// as there are cores (the calling one among them), for at most `tasks`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// What the threads of one piece of work may hold together beyond what it
// shares: with more, fewer threads (a large ensemble's resamples take
// longer, in bounded memory).
inline constexpr std::size_t threadMemory = std::size_t{128} << 20;

// Runs `worker` on min(tasks, cores) threads, and no more than
// threadMemory holds of `bytesEach` a thread (at least one), and waits for
// them all; the workers share out the tasks themselves (an atomic counter,
// say).
template <typename Worker>
void runOnCores(std::size_t tasks, const Worker& worker, std::size_t bytesEach = 0) {
  std::size_t threads = std::min<std::size_t>(tasks, std::max(1u, std::thread::hardware_concurrency()));
  if (bytesEach > 0) {
    threads = std::max<std::size_t>(1, std::min(threads, threadMemory / bytesEach));
  }
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) {
    pool.emplace_back(worker);
  }
  worker();
  for (std::thread& thread : pool) {
    thread.join();
  }
}
