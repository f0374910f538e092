// Real cameras (webcams, capture cards) through Video4Linux2. libv4l2 converts whatever the
// camera sends (YUYV, MJPEG, Bayer …) to RGB24, which is turned into the alignment's grey
// pictures with the same weights as the simulated camera's.
//
// The frames come by memory-mapped streaming. capture() guarantees a picture whose exposure
// began after the call: the alignment moves the box's cursor and then captures, and a frame
// that was queued (or being exposed) before the move would show the cursor in its old place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "align/camera.h"
#include "warp/warp_status.h"

namespace korvel2::align {

struct CameraDevice {
  std::filesystem::path path;  // such as /dev/video0
  std::string card;            // the driver's name for the camera, such as "HD Pro Webcam C920"
};

// The video* nodes in `folder` that capture video, in the order of their numbers. Nodes that
// cannot be opened (no access) or are not capture devices (metadata nodes, plain files) are
// left out: a listing never fails.
std::vector<CameraDevice> listCameras(const std::filesystem::path& folder = "/dev");

struct V4l2CaptureSettings {
  // How long capture() waits for a frame before it gives up with an error.
  std::chrono::milliseconds timeout{3000};
  // Frames let pass beyond the one being exposed when capture() is called, for cameras that
  // hold finished frames back inside (some compress with a delay of a frame or two).
  int extraFramesToSkip = 0;
};

class V4l2Camera;

// Opens a camera and asks for wantedWidth x wantedHeight RGB pictures; the driver picks the
// nearest size it has, and that is what width() and height() report. A camera that cannot be
// used is refused with one line naming it, such as
// "cannot open /dev/video3: Permission denied — is the user in the video group?".
warp::WarpResult<std::unique_ptr<V4l2Camera>> openV4l2Camera(
    const std::filesystem::path& path, int wantedWidth, int wantedHeight,
    const V4l2CaptureSettings& settings = {});

class V4l2Camera final : public Camera {
 public:
  ~V4l2Camera() override;
  V4l2Camera(const V4l2Camera&) = delete;
  V4l2Camera& operator=(const V4l2Camera&) = delete;

  // Throws std::runtime_error with a message for the user when the camera stops delivering
  // (unplugged, or no frame within the settings' time-out).
  GreyImage capture() override;
  int width() const override { return width_; }
  int height() const override { return height_; }

  const std::filesystem::path& path() const { return path_; }

 private:
  friend warp::WarpResult<std::unique_ptr<V4l2Camera>> openV4l2Camera(const std::filesystem::path&,
                                                                      int, int,
                                                                      const V4l2CaptureSettings&);

  struct MappedBuffer {
    void* start = nullptr;
    std::size_t length = 0;
  };

  V4l2Camera(std::filesystem::path path, int fd, V4l2CaptureSettings settings);
  warp::WarpStatus setUp(int wantedWidth, int wantedHeight);
  warp::WarpStatus startStreaming();
  // Hands every frame already finished back to the driver unread.
  void dropReadyFrames();
  // Waits for the next finished frame (throws on time-out); returns its buffer index.
  unsigned waitForFrame();
  void requeue(unsigned index);
  std::string failure(const std::string& what) const;

  std::filesystem::path path_;
  int fd_ = -1;
  V4l2CaptureSettings settings_;
  int width_ = 0;
  int height_ = 0;
  std::size_t bytesPerLine_ = 0;
  std::vector<MappedBuffer> buffers_;
  bool streaming_ = false;
};

// The grey picture of a width x height RGB24 frame whose rows lie bytesPerLine apart
// (bytesPerLine >= 3 * width; drivers may pad rows). `rgb` holds at least
// bytesPerLine * (height - 1) + 3 * width bytes.
GreyImage greyFromRgb24(const std::uint8_t* rgb, int width, int height, std::size_t bytesPerLine);

}  // namespace korvel2::align
