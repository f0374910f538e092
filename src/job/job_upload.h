// JobUpload: sends a whole job to a connected box, channel by channel, as one operation.
//
// For every job channel the box has, in ascending order: the warp tables built from the job
// channel, every picture parameter in the order of adjust::kPictureParameters (with the busy
// pause after the ones that need it), then uniformity as a reset, the nodes that differ from
// the defaults and the enable switch. Nothing is ever saved into a slot of the box.
//
// The upload never waits: it queues one step at a time on the link and moves on when the
// link's whenDone() callback says the step has been answered, so the owner's event loop (the
// window's, or the command-line tool's) keeps running. A job channel the box does not have is
// left out and named in the summary. The box leaving a step unanswered, a cancel or the end of
// the connection stops the upload after the step in flight; the finished callback runs exactly
// once, with what reached the box.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job/job.h"
#include "link/device_link.h"
#include "link/link_tables.h"

namespace korvel2::job {

// The tables the link was made with (LinkTables::XTable / YTable): the upload puts each
// channel's tables there just before it asks the link to send them, and the link copies them.
struct LinkTableSlots {
  link::WarpTable& XTable;
  link::WarpTable& YTable;
};

struct UploadProgress {
  int channel = 1;        // the job channel being sent, 1..4
  int channelNumber = 1;  // n of channelCount
  int channelCount = 1;
  int step = 1;  // k of stepCount, within the channel
  int stepCount = 1;
  std::string_view stepName;  // "warp tables", "edge_blend.left", …, "uniformity switch"
};

// What an upload achieved. Channels are numbered 1..4, as in the job.
struct UploadSummary {
  // Job channels every step of which the box acknowledged.
  std::vector<int> sent;
  // Job channels the box does not have: not sent.
  std::vector<int> notOnBox;
  // The channel whose step the box left unanswered; the upload stopped there.
  std::optional<int> unanswered;
  std::string unansweredExchange;  // what the link named in its time-out, e.g. "XTable chunk 27"
  // Why nothing was sent at all: the job cannot be sent as it stands (a channel's tables
  // cannot be built, a value the box does not take) or there was no connection.
  std::string problem;
  bool cancelled = false;
  // The connection ended during the upload.
  bool disconnected = false;

  // Everything the job holds for the box's channels was acknowledged.
  bool complete() const {
    return problem.empty() && !unanswered && !cancelled && !disconnected;
  }
};

class JobUpload {
 public:
  using ProgressHandler = std::function<void(const UploadProgress&)>;
  using FinishedHandler = std::function<void(const UploadSummary&)>;

  // `boxChannels`: bit n set when the box has channel n + 1 (an output other than 0 x 0).
  // `link` and `tables` must outlive the upload.
  JobUpload(link::DeviceLink& link, LinkTableSlots tables, Job job, unsigned boxChannels);
  ~JobUpload();

  JobUpload(const JobUpload&) = delete;
  JobUpload& operator=(const JobUpload&) = delete;

  void onProgress(ProgressHandler handler) { progress_ = std::move(handler); }
  void onFinished(FinishedHandler handler) { finished_ = std::move(handler); }

  // Checks the whole job first (nothing is sent when any channel to send is unusable), then
  // queues the first step. Once only.
  void start();
  // Stops after the step the box is working on; the summary says cancelled. Harmless once
  // finished.
  void cancel();
  // The owner's LinkWindow forwards the link's time-outs here while the upload runs: the step
  // in flight was left unanswered.
  void exchangeTimedOut(std::string_view exchange);

  bool running() const { return started_ && !done_; }

 private:
  struct PreparedChannel {
    const ChannelJob* job = nullptr;
    link::WarpTable XTable{};
    link::WarpTable YTable{};
  };

  // Builds every channel's tables and checks its values; the problem, or empty.
  std::string prepare();
  // Runs when the link has answered everything queued so far: ends the upload or queues the
  // next step.
  void advance();
  void queueStep(const PreparedChannel& channel, int step);
  void finish();

  link::DeviceLink& link_;
  LinkTableSlots tables_;
  const Job job_;
  const unsigned boxChannels_;
  ProgressHandler progress_;
  FinishedHandler finished_;

  std::vector<PreparedChannel> channels_;
  std::size_t channelIndex_ = 0;
  int step_ = -1;  // the step of channels_[channelIndex_] in flight; -1 before the first
  bool started_ = false;
  bool done_ = false;
  bool cancelRequested_ = false;
  std::optional<std::string> timedOut_;  // the exchange of the step in flight that timed out
  UploadSummary summary_;
  // Callbacks queued on the link hold a weak reference: they do nothing once the upload is gone.
  std::shared_ptr<JobUpload*> self_;
};

}  // namespace korvel2::job
