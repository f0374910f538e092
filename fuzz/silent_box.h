// A box for the reply dispatch fuzz target that never answers and has no thread of its own.
// It keeps the reports written to it, and its reads end only when cancelled: a read that timed
// out on the wall clock would run the link's reader at moments no input controls, and the
// coverage that adds would send a run with a fixed seed another way each time.
//
// Its file is left out of the coverage the fuzzer is guided by (coverage_ignore.txt): how often
// its waits check their condition depends on the threads' timing, not on the input.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "link/hid_transport.h"
#include "link/report.h"

namespace korvel2::fuzz {

class SilentBox final : public link::HidTransport {
 public:
  std::vector<link::HidDeviceInfo> enumerate() override;
  // Calls the handler once, for the first enumeration; the box never comes or goes.
  void setDeviceChangeHandler(DeviceChangeHandler handler) override;
  std::unique_ptr<link::HidDevice> checkOut(std::uint16_t vendorId,
                                            std::uint16_t productId) override;

  // Returns once the link's reader waits in a read, so that the reader's start runs at the same
  // point of every input.
  void waitForReader();

  std::vector<link::Report> written();

  // What the box shares with the device checked out from it.
  struct Line {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<link::Report> written;
    bool reading = false;
    bool cancelled = false;
  };

 private:
  Line line_;
};

}  // namespace korvel2::fuzz
