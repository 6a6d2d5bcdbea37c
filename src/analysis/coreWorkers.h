// Work spread over the machine's cores: the same worker on as many threads
// as there are cores (the calling one among them), for at most `tasks`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Runs `worker` on min(tasks, cores) threads and waits for them all; the
// workers share out the tasks themselves (an atomic counter, say).
template <typename Worker>
void runOnCores(std::size_t tasks, const Worker& worker) {
  const std::size_t threads = std::min<std::size_t>(tasks, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) {
    pool.emplace_back(worker);
  }
  worker();
  for (std::thread& thread : pool) {
    thread.join();
  }
}
