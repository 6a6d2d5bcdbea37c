// Results of a pure computation kept for the few arguments it was last asked
// for, and bases whose logarithm serves several powers.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>

#include "model/power.h"

// Whether two keys are the same doubles bit for bit (0 and -0 differ, a NaN
// matches itself): the one comparison of the keys of every kept value.
inline bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

template <std::size_t Length>
bool sameBits(const std::array<double, Length>& a, const std::array<double, Length>& b) {
  for (std::size_t i = 0; i < Length; ++i) {
    if (!sameBits(a[i], b[i])) return false;
  }
  return true;
}

// The results for the last `Size` keys (one or more doubles) a computation
// was asked for. A key matches only bit for bit, so a kept result is the very
// double the computation would give again; a new key replaces the one used
// longest ago. The record lives with the search that repeats its arguments
// (one country in one step of the year) or, for values that later steps,
// countries or years ask for again, in the run's state; nothing is kept in
// statics. A later step only reads a result whose computation completed,
// for the same operands in the same floating-point environment, so what it
// skips could not have stopped the run.
template <typename Result, std::size_t KeyLength = 1, std::size_t Size = 2>
class RecentResults {
 public:
  using Key = std::array<double, KeyLength>;

  // The result kept for `key`, or nullptr: nothing is computed, and what is
  // kept stays as it was.
  const Result* find(const Key& key) const {
    for (std::size_t i = 0; i < Size; ++i) {
      if (lastUse_[i] != 0 && sameBits(keys_[i], key)) return &results_[i];
    }
    return nullptr;
  }

  // The result for `key`, from `compute()` when it is not kept. Computed at
  // this first use, so a fault of the computation stops the run where it
  // would have without the record.
  template <typename Compute>
  const Result& get(const Key& key, Compute&& compute) {
    if constexpr (Size == 1) {
      // One slot: nothing to count or choose.
      if (lastUse_[0] == 0 || !sameBits(keys_[0], key)) {
        results_[0] = compute();
        keys_[0] = key;
        lastUse_[0] = 1;
      }
      return results_[0];
    } else {
      std::size_t oldest = 0;
      for (std::size_t i = 0; i < Size; ++i) {
        if (lastUse_[i] != 0 && sameBits(keys_[i], key)) {
          lastUse_[i] = ++uses_;
          return results_[i];
        }
        if (lastUse_[i] < lastUse_[oldest]) oldest = i;
      }
      results_[oldest] = compute();
      keys_[oldest] = key;
      lastUse_[oldest] = ++uses_;
      return results_[oldest];
    }
  }

 private:
  std::array<Key, Size> keys_{};
  std::array<Result, Size> results_{};
  std::array<unsigned long, Size> lastUse_{};  // 0: the slot holds nothing
  unsigned long uses_ = 0;
};

// Power(x, y) for the last few (x, y) it was asked for.
template <std::size_t Size = 2>
using RecentPowers = RecentResults<double, 2, Size>;

template <std::size_t Size>
double keptPower(RecentPowers<Size>& kept, double x, double y) {
  return kept.get({x, y}, [x, y] { return Power(x, y); });
}

// A base raised to several exponents with one logarithm: raisedTo(y) is
// Power(base, y) to the last bit, since Power is exp(y * ln base). The
// logarithm is taken at the first power asked for.
class PowerBase {
 public:
  explicit PowerBase(double base) : base_(base) {}
  double base() const { return base_; }
  double raisedTo(double y) {
    if (!(base_ > 0)) return 0.0;
    if (!logged_) {
      log_ = std::log(base_);
      logged_ = true;
    }
    return std::exp(y * log_);
  }

 private:
  double base_;
  double log_ = 0;
  bool logged_ = false;
};

// Power(x, y) with the logarithms of the last `Size` bases kept: for a step
// that raises the same few bases (a price, a human capital) to several
// exponents. Each power is Power(x, y) to the last bit, as in PowerBase; a
// logarithm is taken at the first power of its base.
template <std::size_t Size = 2>
class RecentBases {
 public:
  double power(double x, double y) {
    if (!(x > 0)) return 0.0;
    return std::exp(y * logarithms_.get({x}, [x] { return std::log(x); }));
  }

 private:
  RecentResults<double, 1, Size> logarithms_{};
};

// A PowerBase that also keeps its powers to the whole exponents 0..reach:
// for a base whose powers one computation after another asks for (the run's
// 1 - depreciation rate). Each power is computed at its first use and is
// Power(base, y) to the last bit.
class PowerLadder {
 public:
  static constexpr int reach = 64;

  PowerLadder() = default;
  explicit PowerLadder(double base) : base_(base) {}
  double base() const { return base_.base(); }

  double raisedTo(double y) {
    if (!(y >= 0 && y <= reach)) return base_.raisedTo(y);
    const int rung = static_cast<int>(y);
    if (rung != y) return base_.raisedTo(y);
    if (!known_[rung]) {
      powers_[rung] = base_.raisedTo(y);
      known_[rung] = true;
    }
    return powers_[rung];
  }

 private:
  PowerBase base_{0};
  std::array<double, reach + 1> powers_{};
  std::array<bool, reach + 1> known_{};
};
