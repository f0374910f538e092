/*
 * Sends one job to the box as a chain of link steps, queuing one step each time advance runs.
 * prepare validates every job channel the box has and builds its warp tables into PreparedChannel
 * entries before anything is sent. start then hands control to advance through the link's whenDone
 * callback. Each advance reads the flags and step_ to decide whether to stop or count a channel as
 * sent, then has queueStep issue the next command. finish runs the finished handler once, guarded
 * by done_.
 */
#include "job/job_upload.h"

#include <array>
#include <stdexcept>
#include <string>

#include "adjust/picture_parameters.h"
#include "adjust/uniformity_tables.h"
#include "job/job_state.h"

namespace korvel2::job {

namespace {

// A channel's steps: its warp tables, one per picture parameter, then uniformity in three.
constexpr int kTablesStep = 0;
constexpr int kFirstParameterStep = 1;
constexpr int kParameterSteps = static_cast<int>(adjust::kPictureParameters.size());
// With, say, 3 picture parameters, steps 1..3 send them, 4 resets uniformity, 5 sends nodes, 6
// sets the switch and kStepCount is 7. stepName and queueStep both decode this layout.
constexpr int kUniformityResetStep = kFirstParameterStep + kParameterSteps;
constexpr int kUniformityNodesStep = kUniformityResetStep + 1;
constexpr int kUniformitySwitchStep = kUniformityNodesStep + 1;
constexpr int kStepCount = kUniformitySwitchStep + 1;

// "edge_blend.left": the parameter as a job file names it.
const std::array<std::string, adjust::kPictureParameters.size()> kParameterStepNames = [] {
  // This is built once at static initialisation, so the string_views that stepName returns stay
  // valid for the program's life.
  std::array<std::string, adjust::kPictureParameters.size()> names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const adjust::PictureParameter& row = adjust::kPictureParameters[i];
    names[i] = std::string(row.jobSection) + "." + std::string(row.jobKey);
  }
  return names;
}();

std::string_view stepName(int step) {
  if (step == kTablesStep) {
    return "warp tables";
  }
  // Step 0 was handled above, so anything below the reset step is parameter step - 1. Any step
  // past the nodes step reads as "uniformity switch".
  if (step < kUniformityResetStep) {
    return kParameterStepNames[static_cast<std::size_t>(step - kFirstParameterStep)];
  }
  if (step == kUniformityResetStep) {
    return "uniformity reset";
  }
  return step == kUniformityNodesStep ? "uniformity nodes" : "uniformity switch";
}

std::string channelProblem(int channel, const std::string& problem) {
  return "CH " + std::to_string(channel) + ": " + problem;
}

// Lays the channel out from its warp exactly as loading a warp settings file does for a
// channel the box reports, and builds its tables.
warp::WarpStatus buildTables(const ChannelJob& channel, link::WarpTable& xTable,
                             link::WarpTable& yTable) {
  warp::WarpResult<BuiltChannel> built = buildChannel(channel);
  if (!built) {
    return built.status();
  }
  xTable = built.value().xTable;
  yTable = built.value().yTable;
  return warp::WarpStatus::success();
}

// Whether a uniformity node's gain (0..16383) and offset (-512..511) fit the box's node format.
constexpr bool isUniformityNodeSendable(std::int32_t gain, std::int32_t offset) {
  return gain >= 0 && gain <= 16383 && offset >= -512 && offset <= 511;
}

// The uniformity nodes a reset leaves as they are: gain at unity, offset 0.
bool isDefaultNode(const ChannelJob& channel, int node) {
  const auto index = static_cast<std::size_t>(node);
  return channel.uniformityGain[index] == adjust::UnityGain &&
         channel.uniformityOffset[index] == 0;
}

constexpr int kKeptUniformityNodes = adjust::UniformityGridRows * adjust::UniformityGridColumns;

}  // namespace

JobUpload::JobUpload(link::DeviceLink& link, LinkTableSlots tables, Job job,
                     unsigned boxChannels)
    : link_(link),
      tables_(tables),
      job_(std::move(job)),
      boxChannels_(boxChannels),
      self_(std::make_shared<JobUpload*>(this)) {}

JobUpload::~JobUpload() = default;

std::string JobUpload::prepare() {
  for (const ChannelJob& channel : job_.channels) {
    // A channel number outside 1..4 fails the whole job, while one the box lacks is only listed.
    // job points into the const job_, whose vector never changes, so the pointer stays valid. The
    // entry is added before the build so the tables are written in place.
    if (channel.channel < 1 || channel.channel > 4) {
      return "channel " + std::to_string(channel.channel) + " does not exist (1..4)";
    }
    if (((boxChannels_ >> (channel.channel - 1)) & 1U) == 0) {
      summary_.notOnBox.push_back(channel.channel);
      continue;
    }
    if (const auto outOfRange = adjust::firstValueOutOfRange(channel.picture)) {
      return channelProblem(channel.channel, *outOfRange + " is out of range");
    }
    for (int node = 0; node < kKeptUniformityNodes; ++node) {
      const auto index = static_cast<std::size_t>(node);
      if (!isUniformityNodeSendable(channel.uniformityGain[index],
                                    channel.uniformityOffset[index])) {
        return channelProblem(channel.channel,
                              "uniformity node " + std::to_string(node) + " is out of range");
      }
    }
    PreparedChannel& prepared = channels_.emplace_back();
    prepared.job = &channel;
    if (const warp::WarpStatus built = buildTables(channel, prepared.XTable, prepared.YTable);
        !built) {
      return channelProblem(channel.channel, built.message());
    }
  }
  return {};
}

void JobUpload::start() {
  if (started_) {
    return;
  }
  started_ = true;
  if (!link_.Connected()) {
    summary_.problem = "the box is not connected";
    finish();
    return;
  }
  if (std::string problem = prepare(); !problem.empty()) {
    channels_.clear();
    summary_.problem = std::move(problem);
    finish();
    return;
  }
  // The first step waits for whatever the link still has to do (a connection's set-up).
  link_.whenDone([weak = std::weak_ptr<JobUpload*>(self_)] {
    if (const auto self = weak.lock()) {
      (*self)->advance();
    }
  });
}

void JobUpload::cancel() {
  // Before start, nothing is queued, so the upload ends at once. Afterwards only a flag is set,
  // which advance honours at the next step boundary.
  if (!started_) {
    started_ = true;
    summary_.cancelled = true;
    finish();
    return;
  }
  cancelRequested_ = true;
}

void JobUpload::exchangeTimedOut(std::string_view exchange) {
  // Only the first time-out is kept, and only after a step has been queued.
  if (running() && step_ >= 0 && !timedOut_) {
    timedOut_ = std::string(exchange);
  }
}

void JobUpload::advance() {
  if (done_) {
    return;
  }
  // The checks run in this order on purpose: a disconnect or time-out on the step in flight comes
  // first, then a finished last step counts its channel as sent, then a cancel. A channel whose
  // final step was answered is therefore reported sent even if cancel came during it.
  const bool stepInFlight = step_ >= 0;
  if (stepInFlight && !link_.Connected()) {
    summary_.disconnected = true;
    finish();
    return;
  }
  if (timedOut_) {
    summary_.unanswered = channels_[channelIndex_].job->channel;
    summary_.unansweredExchange = *timedOut_;
    finish();
    return;
  }
  // When the switch step has been answered, channelIndex_ moves on and step_ returns to -1. The
  // ++step_ below then makes it 0, the next channel's tables.
  if (stepInFlight && step_ == kStepCount - 1) {
    summary_.sent.push_back(channels_[channelIndex_].job->channel);
    ++channelIndex_;
    step_ = -1;
  }
  if (cancelRequested_) {
    summary_.cancelled = true;
    finish();
    return;
  }
  if (channelIndex_ == channels_.size()) {
    finish();
    return;
  }
  if (!link_.Connected()) {
    summary_.disconnected = true;
    finish();
    return;
  }
  ++step_;
  const PreparedChannel& channel = channels_[channelIndex_];
  // The reported numbers are 1-based: the first step of the first of two channels reads channel 1
  // of 2, step 1 of kStepCount.
  if (progress_) {
    progress_({channel.job->channel, static_cast<int>(channelIndex_) + 1,
               static_cast<int>(channels_.size()), step_ + 1, kStepCount, stepName(step_)});
  }
  queueStep(channel, step_);
  link_.whenDone([weak = std::weak_ptr<JobUpload*>(self_)] {
    if (const auto self = weak.lock()) {
      (*self)->advance();
    }
  });
}

void JobUpload::queueStep(const PreparedChannel& channel, int step) {
  const ChannelJob& job = *channel.job;
  const int linkChannel = job.channel - 1;
  const adjust::ChannelPicture& picture = job.picture;
  // The link's senders and transfers take the current channel when they are asked: it is set
  // for this step's commands only and given back at once, so the owner's channel stays its own.
  const int ownersChannel = link_.CurrentChannel();
  link_.setCurrentChannel(linkChannel);
  if (step == kTablesStep) {
    tables_.XTable = channel.XTable;
    tables_.YTable = channel.YTable;
    link_.SendTable();
  } else if (step < kUniformityResetStep) {
    const adjust::PictureParameter& row =
        adjust::kPictureParameters[static_cast<std::size_t>(step - kFirstParameterStep)];
    link_.SendPictureParameter(linkChannel, row, picture.*row.field);
  } else if (step == kUniformityResetStep) {
    link_.ResetUniformity();
  } else if (step == kUniformityNodesStep) {
    // Each node is sent with a 0 or 1 flag, whatever nonzero value UniEnable holds.
    const auto enable = static_cast<std::uint8_t>(picture.UniEnable != 0 ? 1 : 0);
    for (int node = 0; node < kKeptUniformityNodes; ++node) {
      if (!isDefaultNode(job, node)) {
        const auto index = static_cast<std::size_t>(node);
        link_.UpdateUniformity(node, job.uniformityGain[index], job.uniformityOffset[index],
                               enable);
      }
    }
  } else {
    link_.SetUniformityEnable(picture.UniEnable != 0);
  }
  link_.setCurrentChannel(ownersChannel);
}

void JobUpload::finish() {
  if (done_) {
    return;
  }
  // done_ is set before the handler runs, so a later advance or finish returns without calling it
  // again. If no handler is set, the result stays only in summary_.
  done_ = true;
  // The place where an upload has ended: a complete one has put the whole job on the box.
  if (finished_) {
    finished_(summary_);
  }
}

}  // namespace korvel2::job
