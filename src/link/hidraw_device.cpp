#include "link/hidraw_device.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <optional>
#include <system_error>

#include "link/report.h"

namespace korvel2::link {

namespace {

using Clock = std::chrono::steady_clock;

// What the box's descriptor states, for a node whose descriptor cannot be read: 512 data bytes
// each way behind report ID 0, which is 513 with the ID counted.
constexpr HidReportLayout kBoxLayout{{kReportSize, kReportSize}, false};

// A write that finds the node busy waits this long for room; hidraw itself blocks in write()
// until the report is sent, so this only matters for stand-ins that honour O_NONBLOCK.
constexpr int kWriteWaitMs = 5000;

// flush() reads at most this many reports, so a box that keeps sending cannot hold its caller.
constexpr int kFlushLimit = 256;

std::string systemError(int error) {
  return std::system_category().message(error);
}

HidReportLayout readLayout(int fd) {
  int size = 0;
  hidraw_report_descriptor descriptor{};
  if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 ||
      size > static_cast<int>(sizeof descriptor.value)) {
    return kBoxLayout;
  }
  descriptor.size = static_cast<__u32>(size);
  if (ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) {
    return kBoxLayout;
  }
  const std::optional<HidReportLayout> parsed = parseHidReportDescriptor(
      std::span<const std::uint8_t>(descriptor.value, descriptor.size));
  if (!parsed || (parsed->caps.inputReportLength == 0 && parsed->caps.outputReportLength == 0)) {
    return kBoxLayout;
  }
  return *parsed;
}

// poll()'s time-out for the rest of a wait: -1 waits for ever.
int pollTimeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) {
    return -1;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

std::unique_ptr<HidrawDevice> HidrawDevice::open(const std::string& path, std::uint16_t vendorId,
                                                 std::uint16_t productId, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot open " + path + ": " + systemError(errno);
    return nullptr;
  }
  // The node may have gone to another device since enumeration listed it.
  hidraw_devinfo info{};
  if (ioctl(fd, HIDIOCGRAWINFO, &info) == 0 &&
      (static_cast<std::uint16_t>(info.vendor) != vendorId ||
       static_cast<std::uint16_t>(info.product) != productId)) {
    ::close(fd);
    error = "Cannot open " + path + ": it is no longer the device enumeration listed";
    return nullptr;
  }
  try {
    return std::make_unique<HidrawDevice>(fd, vendorId, productId, readLayout(fd));
  } catch (const std::system_error& failure) {
    error = "Cannot open " + path + ": " + failure.code().message();
    return nullptr;
  }
}

HidrawDevice::HidrawDevice(int fd, std::uint16_t vendorId, std::uint16_t productId,
                           HidReportLayout layout)
    : fd_(fd), cancelFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), vendorId_(vendorId),
      productId_(productId), layout_(layout) {
  if (cancelFd_ < 0) {
    const int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::system_category(), "eventfd");
  }
  // Reads only ever follow a poll() that saw input, and flush() must stop at an empty queue:
  // neither may block. hidraw's write() ignores the flag and still blocks until the report is out.
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) {
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  }
}

HidrawDevice::~HidrawDevice() {
  ::close(cancelFd_);
  ::close(fd_);
}

void HidrawDevice::flush() {
  std::array<std::uint8_t, kReportSize> scratch;
  for (int i = 0; i < kFlushLimit;) {
    const ssize_t received = ::read(fd_, scratch.data(), scratch.size());
    if (received > 0) {
      ++i;
    } else if (received < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // empty (EAGAIN), closed or failed: nothing more to discard
    }
  }
}

bool HidrawDevice::write(std::span<const std::uint8_t> report) {
  if (report.empty()) {
    return false;
  }
  for (;;) {
    const ssize_t written = ::write(fd_, report.data(), report.size());
    if (written >= 0) {
      return static_cast<std::size_t>(written) == report.size();
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EAGAIN) {
      return false;  // ENODEV once the box is unplugged, EIO, EPIPE...
    }
    pollfd room{fd_, POLLOUT, 0};
    const int ready = poll(&room, 1, kWriteWaitMs);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      return false;
    }
  }
}

ReadResult HidrawDevice::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  // Waits longer than poll() can express are waits for ever; kWaitForever is the one in use.
  std::optional<Clock::time_point> deadline;
  if (timeout.count() <= std::numeric_limits<int>::max()) {
    deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds::zero());
  }
  for (;;) {
    std::array<pollfd, 2> watch{{{fd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}}};
    const int ready = poll(watch.data(), watch.size(), pollTimeout(deadline));
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {ReadResult::Status::Failed, 0};
    }
    if (watch[1].revents & POLLIN) {
      // Reading the eventfd resets it: one cancel ends one read.
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t ignored = ::read(cancelFd_, &count, sizeof count);
      return {ReadResult::Status::TimedOut, 0};
    }
    if (watch[0].revents & POLLIN) {
      // A report queued before the device went away is still delivered; the next read fails.
      const ReadResult result = readAvailable(buffer);
      if (result.status != ReadResult::Status::TimedOut) {
        return result;
      }
      continue;  // nothing there after all: wait for the rest of the time-out
    }
    if (watch[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      return {ReadResult::Status::Failed, 0};  // unplugged, or the node was closed under us
    }
    if (ready == 0 && pollTimeout(deadline) == 0) {
      return {ReadResult::Status::TimedOut, 0};
    }
  }
}

// One read() of a report poll() announced; TimedOut when none was there after all.
ReadResult HidrawDevice::readAvailable(std::span<std::uint8_t> buffer) {
  // A device without report IDs sends its reports without the ID byte: put the 0 in front so
  // the reply code sits where the report layout has it.
  const std::size_t idByte = layout_.numberedReports ? 0 : 1;
  if (buffer.size() <= idByte) {
    return {ReadResult::Status::Failed, 0};
  }
  for (;;) {
    const ssize_t received = ::read(fd_, buffer.data() + idByte, buffer.size() - idByte);
    if (received > 0) {
      if (idByte != 0) {
        buffer[0] = 0;
      }
      return {ReadResult::Status::Report, static_cast<std::size_t>(received) + idByte};
    }
    if (received < 0 && errno == EINTR) {
      continue;
    }
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return {ReadResult::Status::TimedOut, 0};
    }
    return {ReadResult::Status::Failed, 0};  // end of file (closed peer) or EIO once unplugged
  }
}

void HidrawDevice::cancelRead() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(cancelFd_, &one, sizeof one);
}

}  // namespace korvel2::link
