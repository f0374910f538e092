// The hidraw device against a SOCK_SEQPACKET socket pair standing in for the node: like hidraw,
// each read() gives one whole report and each write() sends one. The peer end plays the box.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/hidraw_device.h"
#include "link/hidraw_report_descriptor.h"
#include "link/report.h"

namespace korvel2::link {
namespace {

using namespace std::chrono_literals;
using Status = ReadResult::Status;

constexpr HidReportLayout kUnnumbered{{kReportSize, kReportSize}, false};

class HidrawDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    device_.emplace(ends[0], kBoxVendorId, kBoxProductId, kUnnumbered);
    peer_ = ends[1];
  }
  void TearDown() override { closePeer(); }

  void closePeer() {
    if (peer_ >= 0) {
      ::close(peer_);
      peer_ = -1;
    }
  }

  // What the box sends: 512 data bytes, no report ID (the device numbers no reports).
  std::vector<std::uint8_t> sendFromBox(std::uint8_t first) {
    std::vector<std::uint8_t> data(kReportSize - 1);
    std::iota(data.begin(), data.end(), first);
    EXPECT_EQ(::write(peer_, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    return data;
  }

  ReadResult read(std::chrono::milliseconds timeout) { return device_->read(buffer_, timeout); }

  std::optional<HidrawDevice> device_;
  int peer_ = -1;
  Report buffer_{};
};

TEST_F(HidrawDeviceTest, ReadsAWholeReportWithReportIdZeroInFront) {
  const auto sent = sendFromBox(7);
  const ReadResult result = read(kWaitForever);
  ASSERT_EQ(result.status, Status::Report);
  EXPECT_EQ(result.length, kReportSize);
  EXPECT_EQ(buffer_[0], 0);
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), buffer_.begin() + 1));
  EXPECT_EQ(read(20ms).status, Status::TimedOut);  // one report, read once
}

TEST_F(HidrawDeviceTest, CancelFromAnotherThreadEndsAReadThatWaitsForever) {
  auto pending = std::async(std::launch::async, [this] { return read(kWaitForever).status; });
  std::this_thread::sleep_for(50ms);  // let the read reach its wait (it ends either way)
  device_->cancelRead();
  if (pending.wait_for(10s) != std::future_status::ready) {
    closePeer();  // frees the stuck read so the test fails instead of hanging
    FAIL() << "cancelRead() did not end the read";
  }
  EXPECT_EQ(pending.get(), Status::TimedOut);
}

TEST_F(HidrawDeviceTest, CancelBeforeTheReadEndsTheNextReadOnlyAndLosesNoReport) {
  device_->cancelRead();
  sendFromBox(1);
  EXPECT_EQ(read(kWaitForever).status, Status::TimedOut);  // the cancel wins over the report
  EXPECT_EQ(read(5s).status, Status::Report);              // which is still there afterwards
  EXPECT_EQ(read(0ms).status, Status::TimedOut);           // the cancel was used up
}

TEST_F(HidrawDeviceTest, AFiniteTimeoutWithNothingToReadTimesOut) {
  EXPECT_EQ(read(0ms).status, Status::TimedOut);
  EXPECT_EQ(read(30ms).status, Status::TimedOut);
}

TEST_F(HidrawDeviceTest, AGoneDeviceFailsTheReadAfterItsQueuedReports) {
  sendFromBox(1);
  closePeer();
  EXPECT_EQ(read(kWaitForever).status, Status::Report);
  EXPECT_EQ(read(kWaitForever).status, Status::Failed);
}

TEST_F(HidrawDeviceTest, FlushDiscardsTheQueuedReportsOnly) {
  for (std::uint8_t i = 0; i < 3; ++i) {
    sendFromBox(i);
  }
  device_->flush();
  EXPECT_EQ(read(0ms).status, Status::TimedOut);
  sendFromBox(9);
  ASSERT_EQ(read(5s).status, Status::Report);
  EXPECT_EQ(buffer_[1], 9);
}

TEST_F(HidrawDeviceTest, WritesOneWholeReportAndReportsAFailedWrite) {
  Report report{};
  report[0] = 0;
  report[5] = 0x42;
  ASSERT_TRUE(device_->write(report));
  std::array<std::uint8_t, kReportSize + 16> received{};
  ASSERT_EQ(::read(peer_, received.data(), received.size()), static_cast<ssize_t>(kReportSize));
  EXPECT_EQ(received[5], 0x42);

  // A socket reports a closed peer with SIGPIPE as well as EPIPE; hidraw gives ENODEV alone.
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  closePeer();
  EXPECT_FALSE(device_->write(report));
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(HidrawDeviceOpenTest, ANodeThatCannotBeOpenedGivesThePathAndTheReason) {
  const std::string path = "/dev/hidraw-korvel2-test-missing";
  std::string error;
  EXPECT_EQ(HidrawDevice::open(path, kBoxVendorId, kBoxProductId, error), nullptr);
  EXPECT_EQ(error, "Cannot open " + path + ": No such file or directory");
}

// Report descriptors, bytes as a device sends them, and the layout they declare.
struct DescriptorCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::optional<HidReportLayout> expected;
};

TEST(HidReportDescriptorTest, DeclaresTheLongestReportOfEachKind) {
  const std::vector<DescriptorCase> cases = {
      {"vendor-defined box: 512 bytes each way, no report IDs",
       {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // usage page, usage, application collection
        0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  // logical 0..255, size 8 bits
        0x96, 0x00, 0x02, 0x09, 0x01, 0x81, 0x02,  // count 512, input
        0x96, 0x00, 0x02, 0x09, 0x01, 0x91, 0x02,  // count 512, output
        0xC0},
       HidReportLayout{{513, 513}, false}},
      {"numbered reports: the longest of each kind, a feature and a long item not counted",
       {0x85, 0x01, 0x75, 0x08, 0x95, 0x10, 0x81, 0x02,  // ID 1: 16-byte input
        0x85, 0x02, 0x95, 0x3F, 0x81, 0x02,              // ID 2: 63-byte input
        0x75, 0x01, 0x95, 0x05, 0x91, 0x02,              // ID 2: 5-bit output
        0xA4, 0x75, 0x08, 0x95, 0x40, 0xB1, 0x02, 0xB4,  // pushed 64-byte feature, popped
        0x95, 0x03, 0x91, 0x02,                          // ID 2: 3 more output bits
        0xFE, 0x02, 0x10, 0xAA, 0xBB},                   // long item
       HidReportLayout{{64, 2}, true}},
      {"an item cut off by the end", {0x75, 0x08, 0x96, 0x00}, std::nullopt},
      {"a long item cut off by the end", {0xFE, 0x04, 0x10, 0xAA}, std::nullopt},
  };
  for (const DescriptorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = parseHidReportDescriptor(c.bytes);
    ASSERT_EQ(layout.has_value(), c.expected.has_value());
    if (layout) {
      EXPECT_EQ(layout->caps.inputReportLength, c.expected->caps.inputReportLength);
      EXPECT_EQ(layout->caps.outputReportLength, c.expected->caps.outputReportLength);
      EXPECT_EQ(layout->numberedReports, c.expected->numberedReports);
    }
  }
}

}  // namespace
}  // namespace korvel2::link
