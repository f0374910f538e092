/*
 * Drives the capture as a state machine over Phase. Each step either queues link commands and
 * resumes in advance() through whenDone(), or asks the CameraWorker for a picture and resumes in
 * pictureTaken(), which records the outcome and calls advance(). Callbacks hold a weak_ptr to
 * self_, so one arriving after destruction does nothing. finish() sets done_ and reports result_
 * once.
 */
#include "alignment/cursor_capture.h"

#include <utility>

#include "align/cursor_reference.h"
#include "warp/cursor_marker.h"

namespace korvel2::alignment {

namespace {

// Full level for red, green and blue, so the cursor is drawn white.
constexpr std::uint8_t kWhite = 0xFF;

}  // namespace

CursorCapture::CursorCapture(link::DeviceLink& link, align::Camera& camera,
                             CaptureSettings settings)
    : link_(link),
      settings_(std::move(settings)),
      self_(std::make_shared<CursorCapture*>(this)),
      worker_(camera) {}

CursorCapture::~CursorCapture() = default;

void CursorCapture::start() {
  // A second start does nothing. A cancel() before start also sets started_, which makes a later
  // start a no-op.
  if (started_) {
    return;
  }
  started_ = true;
  if (!link_.Connected()) {
    result_.problem = "the box is not connected";
  } else if (settings_.channels.empty() || settings_.points.empty()) {
    result_.problem = "there is nothing to capture";
  }
  if (!result_.problem.empty()) {
    finish();
    return;
  }
  phase_ = Phase::HideCursors;
  // Hides the cursor on every channel the box has, not only the captured ones, so no other cursor
  // appears in the pictures. For example, boxChannels 0b0101 hides channels 1 and 3.
  for (int channel = 0; channel < 4; ++channel) {
    if (((settings_.boxChannels >> channel) & 1U) != 0) {
      onChannel(channel, [this] { link_.ShowCursor(false); });
    }
  }
  for (const CaptureChannel& captured : settings_.channels) {
    onChannel(captured.channel - 1, [this] { link_.SetCursorColor(kWhite, kWhite, kWhite); });
  }
  queueThenAdvance();
}

void CursorCapture::cancel() {
  // Cancelled before start: it finishes at once with cancelled set. Otherwise the cancel is only
  // flagged, and advance() stops after the step in flight.
  if (!started_) {
    started_ = true;
    result_.cancelled = true;
    finish();
    return;
  }
  cancelRequested_ = true;
}

void CursorCapture::exchangeTimedOut(std::string_view exchange) {
  // Only the first unanswered exchange is kept, and advance() sees it through stopsHere() and
  // finishes.
  if (running() && !result_.unansweredExchange) {
    result_.unansweredExchange = std::string(exchange);
  }
}

void CursorCapture::onChannel(int channel, const std::function<void()>& commands) {
  // The link's senders take its current channel: set for these commands only, so the owner's
  // channel stays its own.
  const int ownersChannel = link_.CurrentChannel();
  // The owner's channel is given back as soon as the commands are queued, not when they are
  // answered.
  link_.setCurrentChannel(channel);
  commands();
  link_.setCurrentChannel(ownersChannel);
}

void CursorCapture::queueThenAdvance() {
  link_.whenDone([weak = std::weak_ptr<CursorCapture*>(self_)] {
    if (const auto self = weak.lock()) {
      (*self)->advance();
    }
  });
}

void CursorCapture::capturePicture() {
  const std::size_t pointCount = settings_.points.size();
  if (progress_) {
    progress_({channel().channel, static_cast<int>(channelIndex_) + 1,
               static_cast<int>(settings_.channels.size()),
               phase_ == Phase::PointPicture ? static_cast<int>(pointIndex_) + 1 : 0,
               static_cast<int>(pointCount)});
  }
  // The hidden picture goes along by value: the worker detects while this thread goes on.
  std::optional<align::GreyImage> hidden;
  // Only point pictures carry the hidden picture, so no detection runs while the hidden picture
  // itself is taken.
  if (phase_ == Phase::PointPicture) {
    hidden = hidden_;
  }
  worker_.capture([weak = std::weak_ptr<CursorCapture*>(self_), &queue = link_.uiQueue(),
                   hidden = std::move(hidden), detection = settings_.detection](
                      std::optional<align::GreyImage> picture, std::string problem) mutable {
    std::optional<align::CursorDetection> found;
    if (picture && hidden) {
      // Detection runs on the worker thread, off the owner's thread; a camera failure leaves found
      // empty.
      found = align::detectCursor(*hidden, *picture, detection);
    }
    queue.post([weak, picture = std::move(picture), problem = std::move(problem),
                found = std::move(found)]() mutable {
      if (const auto self = weak.lock()) {
        (*self)->pictureTaken(std::move(picture), std::move(problem), std::move(found));
      }
    });
  });
}

void CursorCapture::pictureTaken(std::optional<align::GreyImage> picture, std::string problem,
                                 std::optional<align::CursorDetection> detection) {
  if (done_) {
    return;
  }
  if (!picture) {
    result_.problem = "the camera gave no picture: " + problem;
  } else if (phase_ == Phase::HiddenPicture) {
    hidden_ = std::move(picture);
  } else if (detection && detection->found()) {
    const warp::CursorPosition point = settings_.points[pointIndex_];
    result_.sightings.push_back({channel().channel, point,
                                 align::cursorReferencePoint(channel().geometry, point),
                                 *detection->centre});
  } else {
    result_.missed.push_back({channel().channel, settings_.points[pointIndex_],
                              detection ? detection->message : std::string("no picture")});
  }
  advance();
}

void CursorCapture::showPoint() {
  phase_ = Phase::ShowPoint;
  onChannel(linkChannel(), [this] {
    const warp::CursorPosition point = settings_.points[pointIndex_];
    const align::ChannelGeometry& frame = channel().geometry;
    // Where the window would place the marker of this point: its default position, pulled
    // inward at the frame's edges.
    const std::int32_t x = warp::cursorMarkerCoordinate(
        frame.columnX[static_cast<std::size_t>(point.column)], frame.width);
    const std::int32_t y =
        warp::cursorMarkerCoordinate(frame.rowY[static_cast<std::size_t>(point.row)], frame.height);
    link_.DrawCursor(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    if (!cursorShown_) {
      link_.ShowCursor(true);
      cursorShown_ = true;
    }
  });
  queueThenAdvance();
}

bool CursorCapture::stopsHere() {
  // A lost connection or an unanswered exchange ends the capture at once without hiding the
  // cursor, since the link cannot go on.
  if (!link_.Connected()) {
    result_.disconnected = true;
    finish();
    return true;
  }
  if (result_.unansweredExchange) {
    finish();
    return true;
  }
  return false;
}

void CursorCapture::advance() {
  if (done_ || stopsHere()) {
    return;
  }
  // A cancel or a camera problem stops at the next phase boundary; a point picture in flight is
  // still recorded first by pictureTaken.
  const bool stopping = cancelRequested_ || !result_.problem.empty();
  switch (phase_) {
    case Phase::HideCursors:
      if (stopping) {
        break;
      }
      phase_ = Phase::HiddenPicture;
      capturePicture();
      return;
    case Phase::HiddenPicture:
      if (stopping) {
        break;
      }
      showPoint();
      return;
    case Phase::ShowPoint:
      if (stopping) {
        break;
      }
      phase_ = Phase::PointPicture;
      capturePicture();
      return;
    case Phase::PointPicture:
      // The point is counted before the check, so after the last of N points pointIndex_ equals N
      // and the channel ends.
      ++pointIndex_;
      if (!stopping && pointIndex_ < settings_.points.size()) {
        showPoint();
        return;
      }
      break;
    case Phase::HideCursor:
      cursorShown_ = false;
      if (stopping) {
        finish();
        return;
      }
      // The overview is the hidden picture of the channel just done, so after the last channel it
      // is the last hidden picture taken.
      result_.overview = hidden_;
      ++channelIndex_;
      pointIndex_ = 0;
      if (channelIndex_ == settings_.channels.size()) {
        finish();
        return;
      }
      phase_ = Phase::HiddenPicture;
      capturePicture();
      return;
    case Phase::Done:
      return;
  }
  // The channel's points are done, or the capture stops: hide the cursor it showed first.
  if (!cursorShown_) {
    // No cursor was shown on this channel (it stopped before its first point), so there is nothing
    // to hide.
    finish();
    return;
  }
  phase_ = Phase::HideCursor;
  onChannel(linkChannel(), [this] { link_.ShowCursor(false); });
  queueThenAdvance();
}

void CursorCapture::finish() {
  if (done_) {
    return;
  }
  done_ = true;
  phase_ = Phase::Done;
  // A capture stopped by a camera problem reports the problem, not a cancel, even when a cancel
  // was also asked.
  if (cancelRequested_ && result_.problem.empty()) {
    result_.cancelled = true;
  }
  if (finished_) {
    finished_(result_);
  }
}

}  // namespace korvel2::alignment
