// CursorCapture: the camera watches the box's cursor visit grid points, channel by channel, as
// one operation on the device link.
//
// First every channel of the box hides its cursor and each captured channel's cursor turns
// white. Then, per captured channel: a picture with every cursor hidden; the cursor shown and
// moved to each point of the lattice in turn, a picture after each move, and the cursor found
// in its difference to the hidden picture; the cursor hidden again. The box is prepared by the
// caller (captureStage); the capture changes only the cursors.
//
// Like the job upload it never waits: it queues the commands of one step and goes on when the
// link's whenDone() says they were answered; pictures are taken on a CameraWorker and their
// outcome posted back through the link's UI task queue. A cancel, a time-out, a camera failure
// or the end of the connection stops it after the step in flight; the finished callback runs
// exactly once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "align/camera.h"
#include "align/channel_geometry.h"
#include "align/cursor_detection.h"
#include "align/cursor_sighting.h"
#include "alignment/camera_worker.h"
#include "link/device_link.h"
#include "warp/warp_geometry.h"

namespace korvel2::alignment {

struct CaptureChannel {
  int channel = 1;  // 1..4
  align::ChannelGeometry geometry;
};

struct CaptureSettings {
  std::vector<CaptureChannel> channels;
  std::vector<warp::CursorPosition> points;
  align::DetectionSettings detection;
  // Bit n: the box has channel n + 1. Every one of them hides its cursor.
  unsigned boxChannels = 0;
};

struct CaptureProgress {
  int channel = 1;        // 1..4
  int channelNumber = 1;  // k of channelCount
  int channelCount = 1;
  int point = 0;  // n of pointCount; 0 while the hidden picture is taken
  int pointCount = 0;
};

// A point the camera did not find the cursor of, with the detection's sentence.
struct MissedPoint {
  int channel = 1;
  warp::CursorPosition point{};
  std::string message;
};

struct CaptureResult {
  std::vector<align::CursorSighting> sightings;
  std::vector<MissedPoint> missed;
  // The last picture taken with every cursor hidden: the wall as the camera sees it.
  std::optional<align::GreyImage> overview;
  // The camera failed, or the capture could not start; the sentence says why.
  std::string problem;
  std::optional<std::string> unansweredExchange;
  bool cancelled = false;
  bool disconnected = false;

  bool complete() const {
    return problem.empty() && !unansweredExchange && !cancelled && !disconnected;
  }
};

class CursorCapture {
 public:
  using ProgressHandler = std::function<void(const CaptureProgress&)>;
  using FinishedHandler = std::function<void(const CaptureResult&)>;

  // `link` and `camera` must outlive the capture.
  CursorCapture(link::DeviceLink& link, align::Camera& camera, CaptureSettings settings);
  ~CursorCapture();

  CursorCapture(const CursorCapture&) = delete;
  CursorCapture& operator=(const CursorCapture&) = delete;

  void onProgress(ProgressHandler handler) { progress_ = std::move(handler); }
  void onFinished(FinishedHandler handler) { finished_ = std::move(handler); }

  void start();
  // Stops after the step in flight (hiding the cursor it showed); the result says cancelled.
  void cancel();
  // Forwarded by the owner while the capture runs: the box left a step unanswered.
  void exchangeTimedOut(std::string_view exchange);

  bool running() const { return started_ && !done_; }

 private:
  enum class Phase { HideCursors, HiddenPicture, ShowPoint, PointPicture, HideCursor, Done };

  // Queues link commands on the channel `channel` (0..3), giving the owner's channel back.
  void onChannel(int channel, const std::function<void()>& commands);
  void queueThenAdvance();
  void capturePicture();
  // Moves the cursor to the point in turn (showing it on the channel's first point).
  void showPoint();
  void pictureTaken(std::optional<align::GreyImage> picture, std::string problem,
                    std::optional<align::CursorDetection> detection);
  // Moves to the next phase once the step in flight is over.
  void advance();
  bool stopsHere();
  void finish();

  const CaptureChannel& channel() const { return settings_.channels[channelIndex_]; }
  int linkChannel() const { return channel().channel - 1; }

  link::DeviceLink& link_;
  const CaptureSettings settings_;
  ProgressHandler progress_;
  FinishedHandler finished_;

  Phase phase_ = Phase::HideCursors;
  std::size_t channelIndex_ = 0;
  std::size_t pointIndex_ = 0;
  std::optional<align::GreyImage> hidden_;
  bool started_ = false;
  bool done_ = false;
  bool cancelRequested_ = false;
  bool cursorShown_ = false;
  CaptureResult result_;
  std::shared_ptr<CursorCapture*> self_;
  // Last: destroyed first, so no picture is handed back to a capture being destroyed.
  CameraWorker worker_;
};

}  // namespace korvel2::alignment
