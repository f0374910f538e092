// AlignmentRun: a whole camera alignment against a connected box, as one operation.
//
// 1. Prepare: the wall's channels are sent neutral (captureStage) and every channel of the box
//    shows the still capture pattern.
// 2. Capture the cursors (CursorCapture), fit the camera model, solve the wall.
// 3. Verify (when asked): the solved warps are sent, still with neutral pictures, the cursors
//    are captured again and compared with where the wall wants them.
// 4. Restore: the wall's channels are sent as they were (`base`), or the solution when the run
//    was asked to apply it and it was solved, and every channel gets its own pattern back. This
//    happens after a cancel, a camera failure or a fit that failed too; only a lost connection
//    or an unanswered exchange leaves the box as it is, and the outcome says so.
//
// Every step queues on the link and goes on from its result; the finished callback runs once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "align/camera.h"
#include "align/camera_model.h"
#include "align/cursor_detection.h"
#include "align/verification.h"
#include "align/wall_layout.h"
#include "align/wall_solve.h"
#include "alignment/cursor_capture.h"
#include "alignment/point_lattice.h"
#include "job/job.h"
#include "job/job_upload.h"
#include "link/device_link.h"

namespace korvel2::alignment {

struct AlignmentSettings {
  align::WallLayout layout;
  PointLattice points;
  align::DetectionSettings detection;
  // Capture again with the solved warp and report the residuals.
  bool verify = true;
  // Leave the solution on the box (the command-line tool); otherwise the box is given back what
  // it had and the caller applies the solution as it sees fit (the window, with its undo).
  bool applyWhenDone = false;
};

enum class AlignmentStage { Preparing, Capturing, Verifying, Restoring };

struct AlignmentProgress {
  AlignmentStage stage = AlignmentStage::Preparing;
  // While sending: the upload's channel k of m; while capturing: channel k of m, point n of N.
  int channel = 1;
  int channelNumber = 1;
  int channelCount = 1;
  int point = 0;
  int pointCount = 0;

  // "Capturing CH 2 (channel 2 of 4), point 17 of 81", for a progress line.
  std::string describe() const;
};

struct AlignmentOutcome {
  CaptureResult capture;
  std::optional<align::CameraFit> fit;
  std::optional<align::WallSolution> solution;
  std::optional<CaptureResult> verifyCapture;
  std::optional<align::VerificationReport> verification;
  // Why the run did not produce a solution (a bad layout, a camera failure, too few points).
  std::string problem;
  bool cancelled = false;
  bool disconnected = false;
  std::optional<std::string> unansweredExchange;
  // The box shows `base` again, or the solution when `applied`.
  bool restored = false;
  bool applied = false;

  bool solved() const { return solution.has_value(); }
};

class AlignmentRun {
 public:
  using ProgressHandler = std::function<void(const AlignmentProgress&)>;
  using FinishedHandler = std::function<void(const AlignmentOutcome&)>;

  // `base`: what the box holds now, every channel of the box (sizes, pictures, patterns).
  // `boxChannels`: bit n when the box has channel n + 1. The link, its table slots and the
  // camera must outlive the run.
  AlignmentRun(link::DeviceLink& link, job::LinkTableSlots tables, align::Camera& camera,
               job::Job base, unsigned boxChannels, AlignmentSettings settings);
  ~AlignmentRun();

  AlignmentRun(const AlignmentRun&) = delete;
  AlignmentRun& operator=(const AlignmentRun&) = delete;

  void onProgress(ProgressHandler handler) { progress_ = std::move(handler); }
  void onFinished(FinishedHandler handler) { finished_ = std::move(handler); }

  void start();
  // Stops what runs and restores the box; the outcome says cancelled.
  void cancel();
  // Forwarded by the owner while the run is going: the box left an exchange unanswered.
  void exchangeTimedOut(std::string_view exchange);

  bool running() const { return started_ && !done_; }

 private:
  // What the run does next; each step starts once the one before has ended.
  void later(std::function<void()> step);
  std::string checkSetup();
  void prepare();
  void captureCursors(bool verifying);
  void captured(const CaptureResult& result, bool verifying);
  void solve();
  void restore();
  // Sends `job` (only the wall's channels) and then the patterns; `then` runs on success.
  void sendStage(const job::Job& job, AlignmentStage stage, std::function<void()> then);
  void sendPatterns(const job::Job& job);
  // Ends the run where the link cannot go on (no connection, an unanswered exchange).
  bool linkLost(const job::UploadSummary& summary);
  void finish();

  link::DeviceLink& link_;
  job::LinkTableSlots tables_;
  align::Camera& camera_;
  const job::Job base_;
  const unsigned boxChannels_;
  const AlignmentSettings settings_;
  ProgressHandler progress_;
  FinishedHandler finished_;

  std::vector<int> wallChannels_;
  std::vector<CaptureChannel> captureChannels_;
  std::unique_ptr<job::JobUpload> upload_;
  std::unique_ptr<CursorCapture> capture_;
  AlignmentOutcome outcome_;
  bool started_ = false;
  bool done_ = false;
  bool cancelRequested_ = false;
  bool restoring_ = false;
  std::shared_ptr<AlignmentRun*> self_;
};

}  // namespace korvel2::alignment
