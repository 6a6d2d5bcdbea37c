// A set of the runs 1 .. N of an ensemble, one bit a run: what is recorded,
// whole or to be kept, at 10^7 runs in 1.25 MB.
#pragma once

#include <cstdint>
#include <vector>

class RunSet {
 public:
  // Room for the runs 1 .. `runs`; a run above them is never in the set.
  explicit RunSet(long long runs = 0) : bits_(static_cast<std::size_t>(runs < 0 ? 0 : runs / 64 + 1)), runs_(runs) {}

  long long capacity() const { return runs_; }
  bool contains(long long run) const {
    return run >= 1 && run <= runs_ && (bits_[static_cast<std::size_t>(run / 64)] >> (run % 64) & 1) != 0;
  }
  // Adds `run`; true when it was not in the set (and is a run of 1 .. N).
  bool insert(long long run) {
    if (run < 1 || run > runs_) return false;
    std::uint64_t& word = bits_[static_cast<std::size_t>(run / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (run % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    ++size_;
    return true;
  }
  long long size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::vector<std::uint64_t> bits_;
  long long runs_ = 0;
  long long size_ = 0;
};
