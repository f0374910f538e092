// Outcome of a warp operation that can fail: success, or a failure with a message for the
// user. Callers must look at it; nothing in this layer throws on bad input.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace korvel2::warp {

class [[nodiscard]] WarpStatus {
 public:
  static WarpStatus success() { return WarpStatus(); }
  static WarpStatus failure(std::string message) { return WarpStatus(std::move(message)); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Empty on success.
  const std::string& message() const { return message_; }

 private:
  WarpStatus() = default;
  explicit WarpStatus(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

// A value, or the failure that prevented it.
template <typename T>
class [[nodiscard]] WarpResult {
 public:
  WarpResult(T value) : value_(std::move(value)), status_(WarpStatus::success()) {}
  WarpResult(WarpStatus failure) : status_(std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const WarpStatus& status() const { return status_; }
  const std::string& message() const { return status_.message(); }

 private:
  std::optional<T> value_;
  WarpStatus status_;
};

}  // namespace korvel2::warp
