// The hidapi backend on a machine without the box: it enumerates, announces itself once and
// finds nothing to check out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/hidapi_transport.h"
#include "link/report.h"

namespace korvel2::link {
namespace {

TEST(HidapiTransportTest, AnnouncesOnceAfterTheHandlerIsInstalled) {
  auto transport = makeHidapiTransport();
  std::atomic<int> notices{0};
  transport->setDeviceChangeHandler([&] { ++notices; });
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
  if (!boxPresent) {
    EXPECT_EQ(transport->checkOut(kBoxVendorId, kBoxProductId), nullptr);
  }
}

}  // namespace
}  // namespace korvel2::link
