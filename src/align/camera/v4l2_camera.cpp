/*
 * Lists the V4L2 capture nodes in a folder and drives one camera by memory-mapped streaming,
 * turning its RGB24 frames into grey pictures. openV4l2Camera opens the node with the plain system
 * call to check that it captures and streams, hands the descriptor to libv4l2, and then setUp
 * negotiates the format while startStreaming requests, maps and queues the buffers and starts the
 * stream. capture() gives back every frame already finished, lets one or more further frames pass,
 * and converts the next one; each buffer it takes is queued again so the driver keeps them in
 * rotation. Failures while opening come back as a WarpStatus, and failures while capturing are
 * thrown.
 */
#include "align/camera/v4l2_camera.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "align/grey_level.h"

namespace korvel2::align {
namespace {

// Enough for the driver to keep filling one while the others wait to be read or dropped.
constexpr unsigned kBufferCount = 4;

// Uses the generic category, so the text matches what strerror gives for the same errno value.
std::string errorText(int error) {
  return std::generic_category().message(error);
}

// The number after "video" in a node's name, or -1 when the name is not video<digits>.
int videoNodeNumber(const std::string& name) {
  // A bare "video" fails the size test. from_chars must consume every remaining character:
  // "video12" gives 12, while "video1a" stops at 'a' and gives -1.
  constexpr std::string_view prefix = "video";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    return -1;
  }
  int number = -1;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, number);
  return error == std::errc() && end == last ? number : -1;
}

// What the opened node itself can do: a driver with several nodes reports the whole device in
// `capabilities` and the node in `device_caps`.
std::uint32_t nodeCapabilities(const v4l2_capability& capability) {
  // When V4L2_CAP_DEVICE_CAPS is set, device_caps holds what this node can do; otherwise
  // capabilities is all there is.
  return (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps
                                                               : capability.capabilities;
}

// The node's capabilities when it is a V4L2 device that captures video.
std::optional<v4l2_capability> queryCaptureDevice(int fd) {
  v4l2_capability capability{};
  int result = 0;
  // Plain ioctl, not v4l2_ioctl, because the descriptor has not been handed to libv4l2 here. In
  // listCameras it never is.
  do {
    result = ::ioctl(fd, VIDIOC_QUERYCAP, &capability);
  } while (result != 0 && errno == EINTR);
  if (result != 0 || (nodeCapabilities(capability) & V4L2_CAP_VIDEO_CAPTURE) == 0) {
    return std::nullopt;
  }
  return capability;
}

std::string cardName(const v4l2_capability& capability) {
  // card is a fixed-size byte array that may fill up without a terminator, so strnlen keeps the
  // read inside it.
  const auto* text = reinterpret_cast<const char*>(capability.card);
  return std::string(text, strnlen(text, sizeof capability.card));
}

// v4l2_ioctl, repeated when a signal interrupts it.
int deviceControl(int fd, unsigned long request, void* argument) {
  int result = 0;
  do {
    result = v4l2_ioctl(fd, request, argument);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Index 0 is only a placeholder for VIDIOC_DQBUF, where the driver writes the index of the buffer
// it returns.
v4l2_buffer mappedBuffer(unsigned index = 0) {
  v4l2_buffer buffer{};
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  buffer.index = index;
  return buffer;
}

}  // namespace

// The error_code form of directory_iterator means a missing or unreadable folder ends the loop
// without throwing, which gives an empty list.
std::vector<CameraDevice> listCameras(const std::filesystem::path& folder) {
  std::vector<std::pair<int, CameraDevice>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const int number = videoNodeNumber(entry.path().filename().string());
    if (number < 0) {
      continue;
    }
    // The node is opened only to query it and is closed again whatever the result.
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    if (const auto capability = queryCaptureDevice(fd)) {
      found.push_back({number, {entry.path(), cardName(*capability)}});
    }
    ::close(fd);
  }
  // The sort is numeric because directory order is unspecified, and so video10 comes after video9
  // rather than next to video1.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CameraDevice> cameras;
  for (auto& [number, camera] : found) {
    cameras.push_back(std::move(camera));
  }
  return cameras;
}

// Input rows are bytesPerLine apart, but the output is packed at width bytes per row. Each source
// pixel is read as R, G, B in that order.
GreyImage greyFromRgb24(const std::uint8_t* rgb, int width, int height, std::size_t bytesPerLine) {
  GreyImage image{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) *
                                            static_cast<std::size_t>(height))};
  std::uint8_t* grey = image.pixels.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* pixel = rgb + static_cast<std::size_t>(y) * bytesPerLine;
    for (int x = 0; x < width; ++x, pixel += 3) {
      *grey++ = greyLevel(pixel[0], pixel[1], pixel[2]);
    }
  }
  return image;
}

warp::WarpResult<std::unique_ptr<V4l2Camera>> openV4l2Camera(const std::filesystem::path& path,
                                                             int wantedWidth, int wantedHeight,
                                                             const V4l2CaptureSettings& settings) {
  // Checked before anything is opened, so a bad size never touches the device.
  if (wantedWidth <= 0 || wantedHeight <= 0) {
    return warp::WarpStatus::failure("a camera picture needs a width and height above 0");
  }
  // Opened directly first, so a missing node or missing rights get the system's own words,
  // then handed to libv4l2, which converts the camera's format.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    std::string message = "cannot open " + path.string() + ": " + errorText(error);
    if (error == EACCES || error == EPERM) {
      message += " — is the user in the video group?";
    }
    return warp::WarpStatus::failure(message);
  }
  const auto capability = queryCaptureDevice(fd);
  if (!capability) {
    ::close(fd);
    return warp::WarpStatus::failure(path.string() + " does not capture video");
  }
  if ((nodeCapabilities(*capability) & V4L2_CAP_STREAMING) == 0) {
    ::close(fd);
    return warp::WarpStatus::failure(path.string() +
                                     " cannot stream pictures, which the alignment needs");
  }
  // If this fails the descriptor is still ours and is closed here. Once it succeeds, libv4l2 holds
  // it, and the destructor closes it with v4l2_close.
  if (v4l2_fd_open(fd, 0) < 0) {
    const int error = errno;
    ::close(fd);
    return warp::WarpStatus::failure("cannot read " + path.string() +
                                     " through libv4l2: " + errorText(error));
  }
  // The constructor is private, so make_unique cannot reach it. If setUp fails, returning releases
  // the camera, and the destructor unmaps whatever buffers were mapped and closes the descriptor.
  std::unique_ptr<V4l2Camera> camera(new V4l2Camera(path, fd, settings));
  if (warp::WarpStatus status = camera->setUp(wantedWidth, wantedHeight); !status) {
    return status;
  }
  return camera;
}

V4l2Camera::V4l2Camera(std::filesystem::path path, int fd, V4l2CaptureSettings settings)
    : path_(std::move(path)), fd_(fd), settings_(settings) {}

// STREAMOFF is sent only once the stream has started, since setUp may have failed before that.
V4l2Camera::~V4l2Camera() {
  if (streaming_) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    deviceControl(fd_, VIDIOC_STREAMOFF, &type);
  }
  for (const MappedBuffer& buffer : buffers_) {
    v4l2_munmap(buffer.start, buffer.length);
  }
  v4l2_close(fd_);
}

std::string V4l2Camera::failure(const std::string& what) const {
  return "the camera " + path_.string() + " " + what;
}

// VIDIOC_S_FMT may change the request to the nearest size the driver has, and may even change the
// format, so the values it writes back are checked and used.
warp::WarpStatus V4l2Camera::setUp(int wantedWidth, int wantedHeight) {
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = static_cast<std::uint32_t>(wantedWidth);
  format.fmt.pix.height = static_cast<std::uint32_t>(wantedHeight);
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  format.fmt.pix.field = V4L2_FIELD_NONE;
  if (deviceControl(fd_, VIDIOC_S_FMT, &format) != 0) {
    return warp::WarpStatus::failure(path_.string() + " gave no RGB picture: " + errorText(errno));
  }
  if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 || format.fmt.pix.width == 0 ||
      format.fmt.pix.height == 0) {
    return warp::WarpStatus::failure(path_.string() + " gave no RGB picture");
  }
  width_ = static_cast<int>(format.fmt.pix.width);
  height_ = static_cast<int>(format.fmt.pix.height);
  // Drivers may pad rows or leave bytesperline at 0, so it is raised to at least 3 * width. For
  // example, 640 wide with 0 reported gives 1920.
  bytesPerLine_ = std::max<std::size_t>(format.fmt.pix.bytesperline, 3u * format.fmt.pix.width);
  return startStreaming();
}

// REQBUFS may grant a different number of buffers than the kBufferCount asked for, so
// request.count is used from here on.
warp::WarpStatus V4l2Camera::startStreaming() {
  v4l2_requestbuffers request{};
  request.count = kBufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (deviceControl(fd_, VIDIOC_REQBUFS, &request) != 0) {
    return warp::WarpStatus::failure(path_.string() +
                                     " cannot stream pictures: " + errorText(errno));
  }
  if (request.count < 2) {
    // With one buffer every frame would be exposed while the last one is read.
    return warp::WarpStatus::failure(path_.string() + " offers too few picture buffers");
  }
  // The last row needs only its pixels, not its padding, which matches greyFromRgb24's
  // precondition. For 640 x 480 with a stride of 1920: 1920 * 479 + 1920 = 921600 bytes.
  const std::size_t frameBytes =
      bytesPerLine_ * static_cast<std::size_t>(height_ - 1) + 3u * static_cast<std::size_t>(width_);
  for (unsigned index = 0; index < request.count; ++index) {
    v4l2_buffer buffer = mappedBuffer(index);
    if (deviceControl(fd_, VIDIOC_QUERYBUF, &buffer) != 0) {
      return warp::WarpStatus::failure(path_.string() +
                                       " cannot stream pictures: " + errorText(errno));
    }
    if (buffer.length < frameBytes) {
      return warp::WarpStatus::failure(path_.string() + " gave a picture buffer too small for " +
                                       std::to_string(width_) + " x " + std::to_string(height_));
    }
    void* start =
        v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
    if (start == MAP_FAILED) {
      return warp::WarpStatus::failure(path_.string() +
                                       " cannot share its pictures: " + errorText(errno));
    }
    // Recorded before QBUF, so the destructor unmaps this buffer even if queueing it fails.
    buffers_.push_back({start, buffer.length});
    if (deviceControl(fd_, VIDIOC_QBUF, &buffer) != 0) {
      return warp::WarpStatus::failure(path_.string() +
                                       " cannot stream pictures: " + errorText(errno));
    }
  }
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (deviceControl(fd_, VIDIOC_STREAMON, &type) != 0) {
    return warp::WarpStatus::failure(path_.string() + " does not start: " + errorText(errno));
  }
  streaming_ = true;
  return warp::WarpStatus::success();
}

// Throws rather than returning a status, because it runs inside capture(), whose interface reports
// failures by exception.
void V4l2Camera::requeue(unsigned index) {
  v4l2_buffer buffer = mappedBuffer(index);
  if (deviceControl(fd_, VIDIOC_QBUF, &buffer) != 0) {
    throw std::runtime_error(failure("stopped taking pictures: " + errorText(errno)));
  }
}

void V4l2Camera::dropReadyFrames() {
  // Bounded, so a camera faster than this loop cannot hold it: twice round the buffers empties
  // what was ready when the call began.
  for (std::size_t dropped = 0; dropped < 2 * buffers_.size(); ++dropped) {
    v4l2_buffer buffer = mappedBuffer();
    // The descriptor was opened with O_NONBLOCK, so DQBUF returns EAGAIN instead of blocking once
    // no finished frame is left.
    if (deviceControl(fd_, VIDIOC_DQBUF, &buffer) != 0) {
      if (errno == EAGAIN) {
        return;
      }
      throw std::runtime_error(failure("stopped taking pictures: " + errorText(errno)));
    }
    requeue(buffer.index);
  }
}

// One deadline covers the whole wait, including frames discarded for V4L2_BUF_FLAG_ERROR, so a
// stream of damaged frames still ends in a time-out.
unsigned V4l2Camera::waitForFrame() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + settings_.timeout;
  for (;;) {
    v4l2_buffer buffer = mappedBuffer();
    if (deviceControl(fd_, VIDIOC_DQBUF, &buffer) == 0) {
      if ((buffer.flags & V4L2_BUF_FLAG_ERROR) == 0) {
        return buffer.index;
      }
      requeue(buffer.index);  // a damaged frame: wait for the next
      continue;
    }
    if (errno != EAGAIN) {
      const int error = errno;
      throw std::runtime_error(failure("stopped taking pictures: " + errorText(error) +
                                       (error == ENODEV ? " — was it unplugged?" : "")));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The remaining time is truncated to whole milliseconds, so less than 1 ms left counts as
    // timed out.
    if (left.count() <= 0) {
      throw std::runtime_error(
          failure("gave no picture within " + std::to_string(settings_.timeout.count()) + " ms"));
    }
    pollfd waiting{fd_, POLLIN, 0};
    // A poll interrupted by a signal just goes round the loop again, retrying DQBUF and
    // recomputing the time left.
    if (::poll(&waiting, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      throw std::runtime_error(failure("cannot be waited for: " + errorText(errno)));
    }
    if ((waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      throw std::runtime_error(failure("stopped taking pictures — was it unplugged?"));
    }
  }
}

GreyImage V4l2Camera::capture() {
  dropReadyFrames();
  // The frame the camera is taking now was begun before this call: let it pass, and any the
  // camera is known to hold back, and keep the one after.
  const int framesToPass = 1 + std::max(0, settings_.extraFramesToSkip);
  // With extraFramesToSkip = 1 (negative values count as 0), two frames are waited for and handed
  // back, and the third is kept.
  for (int passed = 0; passed < framesToPass; ++passed) {
    requeue(waitForFrame());
  }
  const unsigned index = waitForFrame();
  const auto* rgb = static_cast<const std::uint8_t*>(buffers_[index].start);
  // Converted before requeueing, because once the buffer is queued the driver may overwrite it.
  GreyImage image = greyFromRgb24(rgb, width_, height_, bytesPerLine_);
  requeue(index);
  return image;
}

}  // namespace korvel2::align
