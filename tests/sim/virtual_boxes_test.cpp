// Several virtual boxes on one transport: distinct serials, each box checked out and fed on its
// own, one box's cable leaving the others listed.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/report.h"
#include "sim/virtual_boxes.h"

namespace korvel2::sim {
namespace {

// Collects the serialNumber of each device enumerate() returns, keeping its order, so a test can
// compare the whole listing at once; unplugged boxes are left out of it.
std::vector<std::string> listedSerials(VirtualBoxes& boxes) {
  std::vector<std::string> serials;
  for (const link::HidDeviceInfo& device : boxes.enumerate()) {
    serials.push_back(device.serialNumber);
  }
  return serials;
}

TEST(VirtualBoxesTest, ListsEveryBoxWithItsOwnSerialAndPath) {
  link::VirtualClock clock;
  VirtualBoxes boxes(clock, 3);
  // The three boxes are listed with serials numbered 0001 to 0003 in box order, and box 0 has
  // kVirtualBoxSerial, so a single-box setup and the first box of a set share a serial.
  const std::vector<link::HidDeviceInfo> devices = boxes.enumerate();
  ASSERT_EQ(devices.size(), 3U);
  EXPECT_EQ(listedSerials(boxes),
            (std::vector<std::string>{"K2VIRTUAL0001", "K2VIRTUAL0002", "K2VIRTUAL0003"}));
  EXPECT_EQ(devices[0].serialNumber, kVirtualBoxSerial);
  EXPECT_NE(devices[0].path, devices[1].path);
  EXPECT_NE(devices[1].path, devices[2].path);

  // box() takes a zero-based index: index 1 is the box with serial 0002, and only that serial
  // leaves the listing.
  boxes.box(1).unplug();
  EXPECT_EQ(listedSerials(boxes), (std::vector<std::string>{"K2VIRTUAL0001", "K2VIRTUAL0003"}));
}

TEST(VirtualBoxesTest, EachBoxIsCheckedOutAndFedOnItsOwn) {
  link::VirtualClock clock;
  VirtualBoxes boxes(clock, 2);
  // checkOutSerial chooses a box by its serial alone, so box 0 is still free for the plain
  // checkOut further down.
  auto second = boxes.checkOutSerial(link::kBoxVendorId, link::kBoxProductId, "K2VIRTUAL0002");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->serialNumber(), "K2VIRTUAL0002");
  // Taken already, and a serial nobody has: nothing.
  EXPECT_EQ(boxes.checkOutSerial(link::kBoxVendorId, link::kBoxProductId, "K2VIRTUAL0002"),
            nullptr);
  EXPECT_EQ(boxes.checkOutSerial(link::kBoxVendorId, link::kBoxProductId, "K2VIRTUAL0009"),
            nullptr);
  // The first free box is the first one.
  auto first = boxes.checkOut(link::kBoxVendorId, link::kBoxProductId);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->serialNumber(), "K2VIRTUAL0001");
  // Both boxes are checked out now, so checkOut finds nothing free and returns null.
  EXPECT_EQ(boxes.checkOut(link::kBoxVendorId, link::kBoxProductId), nullptr);

  const link::Report report{};
  // Only box(1), the box behind serial 0002, counts the report, which shows each checked-out
  // device is bound to its own box.
  ASSERT_TRUE(second->write(report));
  EXPECT_EQ(boxes.box(1).reportsReceived(), 1U);
  EXPECT_EQ(boxes.box(0).reportsReceived(), 0U);
}

TEST(VirtualBoxesTest, AnnouncesOnceAndPassesOnEachBoxsChanges) {
  link::VirtualClock clock;
  VirtualBoxes boxes(clock, 4);
  std::vector<link::HidDeviceChange> heard;
  // Setting a handler calls it once straight away with no device ids. That is why heard holds one
  // change before any box moves.
  boxes.setDeviceChangeHandler([&heard](const link::HidDeviceChange& change) {
    heard.push_back(change);
  });
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_FALSE(heard[0].device.has_value());

  boxes.box(3).unplug();
  ASSERT_EQ(heard.size(), 2U);
  EXPECT_EQ(heard[1].device, (link::HidDeviceChange::Ids{link::kBoxVendorId, link::kBoxProductId}));

  // An empty handler stops delivery, so plugging the box back in adds nothing to heard.
  boxes.setDeviceChangeHandler({});
  boxes.box(3).plug();
  EXPECT_EQ(heard.size(), 2U);
}

TEST(VirtualBoxesTest, RefusesACountOutsideOneToEight) {
  link::VirtualClock clock;
  // The count has to lie in 1..kMostVirtualBoxes; zero and one past the limit both throw.
  // virtualBoxSerial takes a zero-based index, so the last index gives serial 0008.
  EXPECT_THROW(VirtualBoxes(clock, 0), std::out_of_range);
  EXPECT_THROW(VirtualBoxes(clock, kMostVirtualBoxes + 1), std::out_of_range);
  EXPECT_EQ(virtualBoxSerial(kMostVirtualBoxes - 1), "K2VIRTUAL0008");
}

}  // namespace
}  // namespace korvel2::sim
