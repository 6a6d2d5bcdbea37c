/*
 * Packs the record of one run into a flat string of bytes and unpacks it again. encodeRun appends
 * the fields in a fixed order, and decodeRun takes them through a Reader that moves forward over
 * the message. The bytes carry no field names or version, so both functions must change together,
 * in order and in width. Numbers are copied as they lie in memory, so both ends need the same byte
 * order.
 */
#include "designs/evaluatedRun.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// T must be trivially copyable. Callers name it explicitly to fix the width, whatever type the
// argument has.
template <typename T>
void put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes first, so a text may hold any byte: "abc" takes 8 + 3 bytes.
void putText(std::string& out, std::string_view text) {
  put<std::uint64_t>(out, text.size());
  out.append(text);
}

// Holds only a view, so the message must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  T take() {
    T value;
    // Copied because a number may start at an unaligned position.
    std::memcpy(&value, need(sizeof value), sizeof value);
    return value;
  }
  std::string text() {
    const auto size = take<std::uint64_t>();
    return std::string(need(size), size);
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  const char* need(std::uint64_t size) {
    // Comparing with the bytes left avoids the overflow that at_ + size could have with a huge
    // length.
    if (size > bytes_.size() - at_) throw std::runtime_error("a worker sent a torn result");
    const char* start = bytes_.data() + at_;
    at_ += size;
    return start;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

const char* statusName(RunEnd status) {
  switch (status) {
    case RunEnd::completed: return "completed";
    case RunEnd::stopped: return "stopped";
    case RunEnd::timeout: return "timeout";
    case RunEnd::crashed: return "crashed";
    case RunEnd::cancelled: return "cancelled";
  }
  return "?";
}

std::string encodeRun(const EvaluatedRun& record) {
  std::string out;
  put<std::int32_t>(out, record.run);
  const RunResult& result = record.result;
  put<std::int32_t>(out, static_cast<std::int32_t>(result.status));
  put<std::int32_t>(out, result.exitCode);
  put<std::int32_t>(out, result.year);
  put<double>(out, result.seconds);
  putText(out, result.routine);
  putText(out, result.message);
  put<std::uint64_t>(out, record.kept.outcomes.size());
  for (const std::optional<double>& outcome : record.kept.outcomes) {
    // The flag tells a missing value from a real 0; either way an outcome takes 9 bytes.
    put<std::uint8_t>(out, outcome.has_value());
    put<double>(out, outcome.value_or(0));
  }
  putText(out, record.kept.dataRows);
  return out;
}

EvaluatedRun decodeRun(std::string_view message) {
  Reader in(message);
  EvaluatedRun record;
  record.run = in.take<std::int32_t>();
  const auto status = in.take<std::int32_t>();
  // The bound relies on `cancelled` being the last enumerator.
  if (status < 0 || status > static_cast<std::int32_t>(RunEnd::cancelled))
    throw std::runtime_error("a worker sent an unknown run status");
  record.result.status = static_cast<RunEnd>(status);
  record.result.exitCode = in.take<std::int32_t>();
  record.result.year = in.take<std::int32_t>();
  record.result.seconds = in.take<double>();
  record.result.routine = in.text();
  record.result.message = in.text();
  const auto outcomes = in.take<std::uint64_t>();
  // Rejects an absurd count before the loop, since each outcome needs more than one byte.
  if (outcomes > message.size()) throw std::runtime_error("a worker sent a torn result");
  for (std::uint64_t i = 0; i < outcomes; ++i) {
    const bool has = in.take<std::uint8_t>() != 0;
    const double value = in.take<double>();
    record.kept.outcomes.push_back(has ? std::optional<double>(value) : std::nullopt);
  }
  record.kept.dataRows = in.text();
  if (!in.atEnd()) throw std::runtime_error("a worker sent a torn result");
  return record;
}
