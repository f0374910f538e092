// Several virtual boxes on one transport, as several Tavrix boxes on one USB bus: enumeration
// lists every plugged box, each with its own serial number and device path; each box keeps its
// own state, faults and cable, and is checked out on its own (by serial number, or the first
// free one). It lets the paths that deal with more than one box run without hardware.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "box/box_config.h"
#include "link/clock.h"
#include "link/hid_transport.h"
#include "sim/virtual_box.h"
#include "sim/virtual_box_timing.h"

namespace korvel2::sim {

// How many virtual boxes one transport offers at most.
inline constexpr int kMostVirtualBoxes = 8;

// The serial number of virtual box `index` (from 0): kVirtualBoxSerial for the first, then
// counting on (K2VIRTUAL0002, ...), so the first of several is the one box of `--virtual-box`.
std::string virtualBoxSerial(int index);

class VirtualBoxes final : public link::HidTransport {
 public:
  // `count` boxes (1..kMostVirtualBoxes; anything else is a programming error,
  // std::out_of_range), each made with `config` and `timing`. `clock` must outlive them.
  VirtualBoxes(link::Clock& clock, int count,
               box::BoxConfig config = box::BoxConfig::fourChannelPreset(),
               VirtualBoxTiming timing = VirtualBoxTiming::instant());
  ~VirtualBoxes() override;

  std::size_t size() const { return boxes_.size(); }
  // Box `index` (from 0), for its cable, faults and state.
  VirtualBox& box(std::size_t index) { return *boxes_.at(index); }
  const VirtualBox& box(std::size_t index) const { return *boxes_.at(index); }

  // Transport.
  std::vector<link::HidDeviceInfo> enumerate() override;
  // Every box tells the handler of its changes; the handler hears one announcement at once, on
  // the calling thread, however many boxes there are.
  void setDeviceChangeHandler(DeviceChangeHandler handler) override;
  // The first plugged box that is not checked out yet.
  std::unique_ptr<link::HidDevice> checkOut(std::uint16_t vendorId,
                                            std::uint16_t productId) override;
  std::unique_ptr<link::HidDevice> checkOutSerial(std::uint16_t vendorId, std::uint16_t productId,
                                                  std::string_view serialNumber) override;

 private:
  std::vector<std::unique_ptr<VirtualBox>> boxes_;
};

}  // namespace korvel2::sim
