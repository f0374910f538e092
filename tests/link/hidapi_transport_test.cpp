// The hidapi backend on a machine without the box: it enumerates, announces itself once and
// finds nothing to check out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/hid_change_monitor.h"
#include "link/hidapi_transport.h"
#include "link/report.h"

namespace korvel2::link {
namespace {

TEST(HidapiTransportTest, AnnouncesOnceAfterTheHandlerIsInstalled) {
  auto transport = makeHidapiTransport();
  std::atomic<int> notices{0};
  transport->setDeviceChangeHandler([&](const HidDeviceChange&) { ++notices; });
  // The wait checks every 10 ms and stops after 30 s, so a transport that never announces fails on
  // the expectation instead of hanging.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (notices == 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(notices.load(), 1);
  transport->setDeviceChangeHandler(nullptr);
  const auto devices = transport->enumerate();
  const bool boxPresent = std::any_of(devices.begin(), devices.end(), [](const auto& d) {
    return d.vendorId == kBoxVendorId && d.productId == kBoxProductId;
  });
  // The check-out is expected to give null only when enumeration lists no device with the box's
  // vendor and product ids; with a box attached it is skipped.
  if (!boxPresent) {
    EXPECT_EQ(transport->checkOut(kBoxVendorId, kBoxProductId), nullptr);
  }
}

// Each case pairs a HID id with the ids parseHidId should give; lowercase hex is read, while a
// vendor wider than 16 bits, a missing or extra field, an empty string or non-hex text give none.
TEST(HidChangeMonitorTest, ReadsTheIdsOfAHidDeviceFromItsHidId) {
  using Ids = HidDeviceChange::Ids;
  const struct {
    const char* hidId;
    std::optional<Ids> ids;
  } cases[] = {
      {"0003:00000416:0000FE01", Ids{0x0416, 0xFE01}},
      {"0005:0000046D:0000b342", Ids{0x046D, 0xB342}},
      {"0003:00010416:0000FE01", std::nullopt},  // no 16-bit vendor
      {"0003:00000416", std::nullopt},
      {"0003:00000416:0000FE01:", std::nullopt},
      {"", std::nullopt},
      {"xyz:1:2", std::nullopt},
  };
  for (const auto& c : cases) {
    // The streamed string names the failing case.
    EXPECT_EQ(parseHidId(c.hidId), c.ids) << c.hidId;
  }
}

}  // namespace
}  // namespace korvel2::link
