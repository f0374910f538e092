/*
 * Drives one camera alignment over the box as a chain of asynchronous stages. It uploads a
 * capture-stage job with still patterns, captures the cursors on the wall channels, fits the
 * camera model (dropping outliers and fitting again) and solves the wall. It can then upload the
 * solution and capture again to check it. Each stage starts the next from its finished callback,
 * deferred by later(), so the finished upload or capture object can be reset first. Once anything
 * has been sent, restore() uploads either the base job or the solution. finish() reports the
 * collected outcome at most once.
 */
#include "alignment/alignment_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "alignment/capture_stage.h"
#include "box/pattern_registers.h"
#include "warp/cursor_marker.h"

namespace korvel2::alignment {

namespace {

std::string channelName(int channel) {
  return "CH " + std::to_string(channel);
}

// A sighting this many times farther from the fitted model than the median one (and at least
// kOutlierFloor camera pixels off) is a reflection or a stray light, not the cursor.
constexpr double kOutlierFactor = 6.0;
constexpr double kOutlierFloor = 2.0;

// The vector is taken by value so nth_element can reorder a copy. For an even count it gives the
// upper middle value: {1, 4, 9, 16} gives 9. An empty list gives 0, which leaves the outlier limit
// at kOutlierFloor.
double median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

const job::ChannelJob* findChannel(const job::Job& job, int channel) {
  const auto found = std::find_if(job.channels.begin(), job.channels.end(),
                                  [&](const job::ChannelJob& c) { return c.channel == channel; });
  // The pointer points into job.channels and is valid only while that job stays unchanged.
  return found == job.channels.end() ? nullptr : &*found;
}

}  // namespace

std::string AlignmentProgress::describe() const {
  const std::string where = channelName(channel) + " (channel " + std::to_string(channelNumber) +
                            " of " + std::to_string(channelCount) + ")";
  switch (stage) {
    case AlignmentStage::Preparing:
      return "Preparing the box: sending " + where;
    case AlignmentStage::Capturing:
    case AlignmentStage::Verifying: {
      const std::string verb = stage == AlignmentStage::Capturing ? "Capturing " : "Checking ";
      // Upload progress always carries point and pointCount 0. So in the Verifying stage, a
      // pointCount of 0 marks the upload of the solved warp, not a capture.
      if (pointCount == 0) {
        return verb + "the solved warp: sending " + where;
      }
      if (point == 0) {
        return verb + where + ": picture without the cursor";
      }
      return verb + where + ", point " + std::to_string(point) + " of " +
             std::to_string(pointCount);
    }
    case AlignmentStage::Restoring:
      return "Restoring the box: sending " + where;
  }
  // This is reached only for a stage value outside the listed cases.
  return {};
}

AlignmentRun::AlignmentRun(link::DeviceLink& link, job::LinkTableSlots tables,
                           align::Camera& camera, job::Job base, unsigned boxChannels,
                           AlignmentSettings settings)
    : link_(link),
      tables_(tables),
      camera_(camera),
      base_(std::move(base)),
      boxChannels_(boxChannels),
      settings_(std::move(settings)),
      self_(std::make_shared<AlignmentRun*>(this)) {}

AlignmentRun::~AlignmentRun() = default;

void AlignmentRun::later(std::function<void()> step) {
  // Runs after the callback that asks for it has returned, so that the operation whose end it
  // reports can be let go.
  link_.uiQueue().post([weak = std::weak_ptr<AlignmentRun*>(self_), step = std::move(step)] {
    // The step lambdas capture `this`. The lock keeps them from running on a destroyed run.
    if (const auto self = weak.lock()) {
      step();
    }
  });
}

// Appends to wallChannels_ (in row order) and captureChannels_ without clearing them, so it must
// run only once; start() guards that with started_. An empty string means the setup is usable.
std::string AlignmentRun::checkSetup() {
  if (const warp::WarpStatus valid = align::checkWallLayout(settings_.layout); !valid) {
    return valid.message();
  }
  if (camera_.width() <= 0 || camera_.height() <= 0) {
    return "the camera gives no picture size";
  }
  for (const align::WallTile& tile : align::wallTiles(settings_.layout)) {
    const std::string name = channelName(tile.channel);
    // boxChannels_ has bit n-1 set for channel n. For example, 0b0101 means channels 1 and 3.
    if (((boxChannels_ >> (tile.channel - 1)) & 1U) == 0) {
      return name + " has a tile but the box has no such channel";
    }
    const job::ChannelJob* channel = findChannel(base_, tile.channel);
    if (channel == nullptr) {
      return name + " has a tile but nothing is known of it";
    }
    auto geometry = align::channelGeometry(channel->warp.OutputWidth, channel->warp.OutputHeight);
    if (!geometry) {
      return name + ": " + geometry.message();
    }
    wallChannels_.push_back(tile.channel);
    captureChannels_.push_back({tile.channel, geometry.value()});
  }
  // Captures go through the channels in channel-number order, whatever the tile order is.
  std::sort(captureChannels_.begin(), captureChannels_.end(),
            [](const CaptureChannel& a, const CaptureChannel& b) { return a.channel < b.channel; });
  return {};
}

void AlignmentRun::start() {
  if (started_) {
    return;
  }
  // started_ is set first, so a second start or a later cancel sees the run as under way.
  started_ = true;
  if (!link_.Connected()) {
    outcome_.problem = "the box is not connected";
    outcome_.disconnected = true;
  } else {
    outcome_.problem = checkSetup();
  }
  if (!outcome_.problem.empty()) {
    // Nothing was sent: the box still shows what it had.
    outcome_.restored = true;
    // finish() runs synchronously here, inside start().
    finish();
    return;
  }
  prepare();
}

void AlignmentRun::cancel() {
  // Cancelling before start finishes at once, because nothing was sent.
  if (!started_) {
    started_ = true;
    outcome_.cancelled = true;
    outcome_.restored = true;
    finish();
    return;
  }
  if (done_ || cancelRequested_) {
    return;
  }
  cancelRequested_ = true;
  outcome_.cancelled = true;
  if (restoring_) {
    return;  // the box is being given back what it had: let that finish
  }
  // Otherwise the cancel flag is also checked after each upload's patterns are sent, where it
  // turns the run to restore().
  if (capture_) {
    capture_->cancel();
  }
  if (upload_) {
    upload_->cancel();
  }
}

void AlignmentRun::exchangeTimedOut(std::string_view exchange) {
  if (capture_) {
    capture_->exchangeTimedOut(exchange);
  }
  if (upload_) {
    upload_->exchangeTimedOut(exchange);
  }
}

void AlignmentRun::prepare() {
  // The capture-stage job for the wall channels is sent first, then the first capture starts.
  sendStage(captureStage(base_, wallChannels_), AlignmentStage::Preparing,
            [this] { captureCursors(false); });
}

void AlignmentRun::sendStage(const job::Job& job, AlignmentStage stage,
                             std::function<void()> then) {
  // The upload is kept in upload_ so that cancel() and exchangeTimedOut() can reach it.
  upload_ = std::make_unique<job::JobUpload>(link_, tables_, channelsOf(job, wallChannels_),
                                             boxChannels_);
  upload_->onProgress([this, stage](const job::UploadProgress& progress) {
    if (progress_) {
      progress_({stage, progress.channel, progress.channelNumber, progress.channelCount, 0, 0});
    }
  });
  // `job` is copied into the callback because callers pass temporaries, such as captureStage's
  // result, that are gone by the time the upload finishes.
  upload_->onFinished([this, job, then = std::move(then)](const job::UploadSummary& summary) {
    later([this, job, then, summary] {
      upload_.reset();
      // A lost link ends the run without any attempt to send the old job back.
      if (linkLost(summary)) {
        return;
      }
      if (!summary.complete()) {
        if (!summary.problem.empty() && outcome_.problem.empty()) {
          outcome_.problem =
              "the box could not be sent the alignment's settings: " + summary.problem;
        }
        // When a restoring upload fails, the run finishes rather than starting another restore.
        if (restoring_) {
          finish();
        } else {
          restore();
        }
        return;
      }
      // `then` runs from whenDone's callback, which holds only a weak pointer, so it does nothing
      // once the run is gone.
      sendPatterns(job);
      link_.whenDone([weak = std::weak_ptr<AlignmentRun*>(self_), then] {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        AlignmentRun& run = **self;
        if (!run.link_.Connected()) {
          run.outcome_.disconnected = true;
          run.finish();
        } else if (run.cancelRequested_ && !run.restoring_) {
          run.restore();
        } else {
          then();
        }
      });
    });
  });
  upload_->start();
}

void AlignmentRun::sendPatterns(const job::Job& job) {
  // The owner's current channel is saved and set back at the end, because setCurrentChannel
  // changes link state shared with it.
  const int ownersChannel = link_.CurrentChannel();
  // The loop index is 0-based: bit `channel` of the mask and job channel channel + 1.
  for (int channel = 0; channel < 4; ++channel) {
    if (((boxChannels_ >> channel) & 1U) == 0) {
      continue;
    }
    // While the camera looks, every channel shows the still pattern, wall or not: a moving
    // picture anywhere in view would be taken for a cursor.
    int pattern = kCapturePatternIndex;
    if (restoring_) {
      // When restoring, each channel gets the pattern index from the job being sent, or 0 if that
      // job lacks the channel.
      const job::ChannelJob* kept = findChannel(job, channel + 1);
      pattern = kept != nullptr ? kept->PatternIndex : 0;
    }
    link_.setCurrentChannel(channel);
    // The pattern index is clamped so it always falls inside kPatternCode.
    link_.EnablePattern(box::kPatternCode[static_cast<std::size_t>(
        std::clamp(pattern, 0, static_cast<int>(box::kPatternCode.size()) - 1))]);
  }
  link_.setCurrentChannel(ownersChannel);
}

bool AlignmentRun::linkLost(const job::UploadSummary& summary) {
  // Only a dropped link or an unanswered exchange counts as lost. The box's state is then unknown,
  // so restored is set to false and the run finishes without sending anything.
  if (summary.disconnected) {
    outcome_.disconnected = true;
  } else if (summary.unanswered) {
    outcome_.unansweredExchange = summary.unansweredExchange;
  } else {
    return false;
  }
  outcome_.restored = false;
  finish();
  return true;
}

namespace {

// The widest the cursor marker appears in the camera, in camera pixels, by the fitted model at
// each channel's centre.
int cursorSizeInCamera(const align::CameraModel& model,
                       const std::vector<CaptureChannel>& channels) {
  // Steps kCursorMarkerSize along x and along y from each channel's centre through seenAt, and
  // keeps the longest camera distance rounded up, so 7.2 becomes 8.
  double widest = 0.0;
  for (const CaptureChannel& channel : channels) {
    const Eigen::Vector2d centre(channel.geometry.width / 2.0, channel.geometry.height / 2.0);
    const Eigen::Vector2d seen = model.seenAt(channel.channel, centre);
    for (const Eigen::Vector2d& step : {Eigen::Vector2d(warp::kCursorMarkerSize, 0),
                                        Eigen::Vector2d(0, warp::kCursorMarkerSize)}) {
      widest = std::max(widest, (model.seenAt(channel.channel, centre + step) - seen).norm());
    }
  }
  return static_cast<int>(std::ceil(widest));
}

}  // namespace

void AlignmentRun::captureCursors(bool verifying) {
  CaptureSettings settings{captureChannels_, latticePoints(settings_.points), settings_.detection,
                           boxChannels_};
  if (verifying) {
    // Under the solved warp the box samples the marker's thin outline sparsely, so it may
    // reach the camera in pieces: pieces within a marker's size of each other are one cursor.
    settings.detection.mergeGap = std::max(
        settings.detection.mergeGap, cursorSizeInCamera(outcome_.fit->model, captureChannels_));
  }
  capture_ = std::make_unique<CursorCapture>(link_, camera_, std::move(settings));
  const AlignmentStage stage = verifying ? AlignmentStage::Verifying : AlignmentStage::Capturing;
  capture_->onProgress([this, stage](const CaptureProgress& progress) {
    if (progress_) {
      progress_({stage, progress.channel, progress.channelNumber, progress.channelCount,
                 progress.point, progress.pointCount});
    }
  });
  capture_->onFinished([this, verifying](const CaptureResult& result) {
    later([this, verifying, result] {
      // capture_ is reset here, after its finished callback has returned.
      capture_.reset();
      captured(result, verifying);
    });
  });
  capture_->start();
}

void AlignmentRun::captured(const CaptureResult& result, bool verifying) {
  (verifying ? outcome_.verifyCapture.emplace() : outcome_.capture) = result;
  if (result.disconnected || result.unansweredExchange) {
    outcome_.disconnected = result.disconnected;
    outcome_.unansweredExchange = result.unansweredExchange;
    finish();
    return;
  }
  // Only the first problem is kept, here and elsewhere.
  if (!result.problem.empty() && outcome_.problem.empty()) {
    outcome_.problem = result.problem;
  }
  // An incomplete check capture still restores, and restore may then apply the solution.
  if (!result.complete()) {
    restore();
    return;
  }
  if (!verifying) {
    solve();
    return;
  }
  // A failed check is recorded as a problem, but restore still runs and may apply the solution.
  auto report = align::verifyWall(outcome_.fit->model, settings_.layout, outcome_.solution->job,
                                  result.sightings);
  if (report) {
    outcome_.verification = std::move(report.value());
  } else if (outcome_.problem.empty()) {
    outcome_.problem = "the check could not be made: " + report.message();
  }
  restore();
}

void AlignmentRun::solve() {
  // residuals[i] is read as the residual of sightings[i].
  std::vector<align::CursorSighting> sightings = outcome_.capture.sightings;
  auto fit = align::fitCameraModel(sightings, camera_.width(), camera_.height());
  if (fit) {
    // Outliers: sightings far off the model every other point agrees on are left out, and the
    // model fitted again without them.
    const double limit = std::max(kOutlierFloor, kOutlierFactor * median(fit.value().residuals));
    std::vector<align::CursorSighting> kept;
    for (std::size_t i = 0; i < sightings.size(); ++i) {
      const double off = fit.value().residuals[i];
      if (off <= limit) {
        kept.push_back(sightings[i]);
        continue;
      }
      char distance[32];
      std::snprintf(distance, sizeof distance, "%.1f", off);
      outcome_.capture.missed.push_back(
          {sightings[i].channel, sightings[i].point,
           std::string("seen ") + distance +
               " camera pixels away from where the other points place it (a reflection or "
               "another light?): left out"});
    }
    // The model is fitted again only when something was dropped, and the outlier pass is not
    // repeated. If the second fit fails, the run fails below.
    if (kept.size() != sightings.size()) {
      outcome_.capture.sightings = kept;
      fit = align::fitCameraModel(kept, camera_.width(), camera_.height());
    }
  }
  if (!fit) {
    outcome_.problem = "the camera model could not be fitted: " + fit.message();
    restore();
    return;
  }
  // The fit is stored before solving, because the check capture's merge gap reads outcome_.fit.
  outcome_.fit = std::move(fit.value());
  auto solution = align::solveWall(outcome_.fit->model, settings_.layout, base_);
  if (!solution) {
    outcome_.problem = "the wall could not be solved: " + solution.message();
    restore();
    return;
  }
  outcome_.solution = std::move(solution.value());
  if (!settings_.verify) {
    restore();
    return;
  }
  // The solved job goes out as a capture stage, so the check capture sees the solved warp.
  sendStage(captureStage(base_, wallChannels_, &outcome_.solution->job), AlignmentStage::Verifying,
            [this] { captureCursors(true); });
}

void AlignmentRun::restore() {
  if (restoring_ || done_) {
    return;
  }
  restoring_ = true;
  // The solution is applied only if the settings ask for it, a solution exists and no cancel came.
  // Otherwise base_ is sent back.
  const bool apply = settings_.applyWhenDone && outcome_.solution && !cancelRequested_;
  const job::Job& finalJob = apply ? outcome_.solution->job : base_;
  // restoring_ is already set at this point, so a failed upload finishes instead of restoring
  // again, and cancel() leaves the upload running.
  sendStage(finalJob, AlignmentStage::Restoring, [this, apply] {
    outcome_.restored = true;
    outcome_.applied = apply;
    finish();
  });
}

void AlignmentRun::finish() {
  // done_ ensures finished_ is called at most once, whichever path gets here first.
  if (done_) {
    return;
  }
  done_ = true;
  if (finished_) {
    finished_(outcome_);
  }
}

}  // namespace korvel2::alignment
