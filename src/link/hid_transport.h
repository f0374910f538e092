// What the link needs from a HID layer: enumeration, change notification, check-out, and on the
// checked-out device report lengths, flush, whole-report writes and reads with a time-out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel2::link {

struct HidDeviceInfo {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::string path;
  // What tells this box from another of its kind: its USB serial number, or its USB port path
  // where it has none (the protocol has no serial of its own).
  std::string serialNumber;
};

// A device arriving or leaving, as far as the notice can tell: the device's ids when the
// source knows them, nothing when it does not (the first notice after a handler is installed,
// a re-enumeration that only saw the list change, a removal whose ids went with the device).
struct HidDeviceChange {
  struct Ids {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    friend bool operator==(const Ids&, const Ids&) = default;
  };
  std::optional<Ids> device;

  static HidDeviceChange unknown() { return {}; }
  static HidDeviceChange of(std::uint16_t vendorId, std::uint16_t productId) {
    return {Ids{vendorId, productId}};
  }
};

// Report lengths including the report ID byte, as the box's descriptor gives them.
struct HidCaps {
  std::size_t inputReportLength = 0;
  std::size_t outputReportLength = 0;
};

// A read time-out that never passes: the read waits until a report, a failure or cancelRead().
inline constexpr std::chrono::milliseconds kWaitForever = std::chrono::milliseconds::max();

struct ReadResult {
  enum class Status { Report, TimedOut, Failed };
  Status status = Status::TimedOut;
  std::size_t length = 0;  // bytes placed in the buffer when status is Report
};

// A checked-out device. Destroying it releases it. write() and read() may run at the same time
// on two threads (writes from the UI thread while the reader has a read pending).
class HidDevice {
 public:
  virtual ~HidDevice() = default;

  virtual std::uint16_t vendorId() const = 0;
  virtual std::uint16_t productId() const = 0;
  // The box's USB serial number, or its USB port path where it has none (as HidDeviceInfo).
  virtual std::string serialNumber() const = 0;
  virtual HidCaps caps() const = 0;
  // Discards input reports that arrived before now.
  virtual void flush() = 0;
  // Writes one whole report (report ID first); false when the write failed.
  virtual bool write(std::span<const std::uint8_t> report) = 0;
  // Reads one report (report ID first) into `buffer`, waiting at most `timeout` (kWaitForever:
  // until a report, a failure or cancelRead(), with no periodic wake-up).
  virtual ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
  // Makes a pending read return at once with TimedOut (or the next one, if none is pending).
  virtual void cancelRead() = 0;
};

class HidTransport {
 public:
  using DeviceChangeHandler = std::function<void(const HidDeviceChange&)>;

  virtual ~HidTransport() = default;

  virtual std::vector<HidDeviceInfo> enumerate() = 0;
  // Called on any thread whenever a HID device arrives or leaves (with its ids where known), and
  // once shortly after the handler is installed (with none) so the owner performs its first
  // enumeration. Installing another handler
  // (or none) returns only when the previous one is no longer running.
  virtual void setDeviceChangeHandler(DeviceChangeHandler handler) = 0;
  // The first present device with these ids, for exclusive use; null when there is none.
  virtual std::unique_ptr<HidDevice> checkOut(std::uint16_t vendorId, std::uint16_t productId) = 0;
  // The present device with these ids and this serial number (or port path); null when there is
  // none. A transport that offers one device at most needs nothing more than checkOut().
  virtual std::unique_ptr<HidDevice> checkOutSerial(std::uint16_t vendorId,
                                                    std::uint16_t productId,
                                                    std::string_view serialNumber) {
    std::unique_ptr<HidDevice> device = checkOut(vendorId, productId);
    return device && device->serialNumber() == serialNumber ? std::move(device) : nullptr;
  }
};

}  // namespace korvel2::link
