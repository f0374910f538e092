/*
 * Runs the upload, status and mesh-export commands. runUpload reads and checks a .k2job or warp
 * settings file, opens one box session and hands over to one of two paths. uploadJob drives a
 * JobUpload through runUntil, and uploadWarpFile sends each channel's tables from applyWarpFile's
 * callback. On success both paths release the box and record the channels that reached it as the
 * box's last session. runStatus connects to every present box in turn and prints its channels as
 * text or JSON. runExportMesh builds one channel's tables from either kind of file and writes the
 * mesh.
 */
#include "cli_commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "adjust/uniformity_tables.h"
#include "box_last_session.h"
#include "channel_tables.h"
#include "job/job_state.h"
#include "job/job_upload.h"
#include "job_input.h"
#include "tool_command_line.h"
#include "tool_output.h"
#include "warp/warp_file.h"

namespace korvel2::tools {

namespace {

constexpr std::string_view kTool = "korvel2-cli";

// Each failure goes through reportFailure under the tool's name, and its return value becomes the
// exit code.
int fail(const std::string& problem) {
  return reportFailure(kTool, problem);
}

// Only the .k2job extension selects the job reader; any other name is read as a warp settings
// file.
bool isJobFile(const std::filesystem::path& file) {
  return file.extension() == ".k2job";
}

// {1, 3} gives "CH 1, CH 3"; an empty list gives empty text.
std::string channelList(const std::vector<int>& channels) {
  std::string text;
  for (const int channel : channels) {
    text += (text.empty() ? "CH " : ", CH ") + std::to_string(channel);
  }
  return text;
}

// Everything the file holds for the box's channels has reached the box. The one place an
// upload is known to have succeeded: the box's last session takes the channels sent.
void uploadSucceeded(const BoxSession& session, const std::string& boxKey,
                     const std::filesystem::path& file, const std::vector<job::ChannelJob>& sent) {
  std::fprintf(stderr, "Sent %s to the box.\n", file.string().c_str());
  rememberSentChannels(boxKey, session.firmware(), sent);
}

// A warp that reached the box on `channel` (1..4): the channel as the box's last session knew
// it, or at its defaults, with the new warp.
job::ChannelJob sentWarpChannel(const std::optional<job::Job>& previous, int channel,
                                const warp::WarpFileChannel& warp) {
  // Starts from the default uniformity tables for the 0-based index channel - 1. A channel from
  // the previous session replaces the whole start, keeping that channel's own tables.
  job::ChannelJob sent;
  adjust::UniformityTables defaults;
  defaults.InitUniformity(channel - 1);
  sent.uniformityGain = defaults.UniGainTable(channel - 1);
  sent.uniformityOffset = defaults.UniBiasTable(channel - 1);
  if (previous) {
    for (const job::ChannelJob& kept : previous->channels) {
      // If the previous session lists the channel more than once, the last entry wins.
      if (kept.channel == channel) {
        sent = kept;
      }
    }
  }
  // Set after the copy, so the new warp always replaces the kept one.
  sent.channel = channel;
  sent.warp = warp;
  return withFinalGrid(sent);
}

int uploadJob(BoxSession& session, const std::filesystem::path& file, job::Job loaded) {
  // A copy is kept because `loaded` moves into the upload, and it supplies the channel jobs
  // recorded afterwards.
  const job::Job sentJob = loaded;
  job::JobUpload upload(session.link(), {session.xTable(), session.yTable()}, std::move(loaded),
                        session.channelMask());
  // Sends the box's timeouts to the upload, so it can name the channel left unanswered.
  session.onTimeout([&upload](std::string_view exchange) { upload.exchangeTimedOut(exchange); });
  upload.onProgress([](const job::UploadProgress& step) {
    std::fprintf(stderr, "CH %d (channel %d of %d): step %d of %d, %.*s\n", step.channel,
                 step.channelNumber, step.channelCount, step.step, step.stepCount,
                 static_cast<int>(step.stepName.size()), step.stepName.data());
  });
  std::optional<job::UploadSummary> summary;
  upload.onFinished([&summary](const job::UploadSummary& done) { summary = done; });
  upload.start();
  // Returns once onFinished has fired, or earlier if the connection ends, so a missing summary
  // means the box went away.
  session.runUntil([&] { return summary.has_value(); });
  if (!summary) {
    return fail("the box was disconnected");
  }
  // Channels the box lacks are only reported; the upload can still succeed.
  if (!summary->notOnBox.empty()) {
    std::fprintf(stderr, "Not on this box, not sent: %s.\n",
                 channelList(summary->notOnBox).c_str());
  }
  // Problem, unanswered exchange and disconnection are checked in turn, and each fails before
  // anything is recorded.
  if (!summary->problem.empty()) {
    return fail(file.string() + ": " + summary->problem);
  }
  if (summary->unanswered) {
    return fail("CH " + std::to_string(*summary->unanswered) + " was not acknowledged: the box " +
                "did not answer (" + summary->unansweredExchange + ")");
  }
  if (summary->disconnected) {
    return fail("the box was disconnected during the upload");
  }
  // Read before release destroys the link, because the key is needed afterwards.
  const std::string boxKey = session.link().BoxSerial();
  session.release();
  std::vector<job::ChannelJob> sent;
  // Only channels that the summary lists as sent are recorded, each with its final grid.
  for (const job::ChannelJob& channel : sentJob.channels) {
    if (std::find(summary->sent.begin(), summary->sent.end(), channel.channel) !=
        summary->sent.end()) {
      sent.push_back(withFinalGrid(channel));
    }
  }
  uploadSucceeded(session, boxKey, file, sent);
  return kExitSuccess;
}

int uploadWarpFile(BoxSession& session, const std::filesystem::path& file,
                   const warp::WarpResult<warp::WarpFileContents>& contents) {
  // The channels the file holds a warp for and the box has; the others are named.
  unsigned mask = 0;
  std::vector<int> notOnBox;
  for (int channel = 0; channel < warp::kChannelCount; ++channel) {
    if (contents.value().channels[static_cast<std::size_t>(channel)].isUnset()) {
      continue;
    }
    if ((session.channelMask() >> channel) & 1U) {
      mask |= 1U << channel;
    } else {
      notOnBox.push_back(channel + 1);
    }
  }
  if (!notOnBox.empty()) {
    std::fprintf(stderr, "Not on this box, not sent: %s.\n", channelList(notOnBox).c_str());
  }
  int timeouts = 0;
  std::string unanswered;
  // Timeouts are counted locally. The per-channel callback returns false once one is counted or
  // the link has dropped.
  session.onTimeout([&](std::string_view exchange) {
    ++timeouts;
    unanswered = exchange;
  });
  warp::WarpModel model;
  link::DeviceLink& link = session.link();
  const warp::WarpStatus applied =
      warp::applyWarpFile(model, contents.value(), mask, [&](int channel) {
        std::fprintf(stderr, "CH %d: warp tables\n", channel + 1);
        link.setCurrentChannel(channel);
        session.xTable() = model.XTable;
        session.yTable() = model.YTable;
        link.SendTable();
        session.runUntil([&] { return !link.TransferBusy(); });
        return link.Connected() && timeouts == 0;
      });
  // Link problems are checked before the file's status, so a lost box or silent box is reported
  // instead of the status that followed from it.
  if (!link.Connected()) {
    return fail("the box was disconnected during the upload");
  }
  if (timeouts != 0) {
    return fail("the box did not answer (" + unanswered + ")");
  }
  if (!applied) {
    return fail(file.string() + ": " + applied.message());
  }
  const std::string boxKey = session.link().BoxSerial();
  session.release();
  // Recalled after release; each sent channel starts from its entry in the previous session.
  const std::optional<job::Job> previous = recallSession(boxKey);
  std::vector<job::ChannelJob> sent;
  for (int channel = 0; channel < warp::kChannelCount; ++channel) {
    if ((mask >> channel) & 1U) {
      sent.push_back(sentWarpChannel(previous, channel + 1,
                                     contents.value().channels[static_cast<std::size_t>(channel)]));
    }
  }
  uploadSucceeded(session, boxKey, file, sent);
  return kExitSuccess;
}

}  // namespace

int runUpload(const BoxSessionOptions& options, const std::filesystem::path& file) {
  // The file is read and checked before the box is even opened: a file that cannot be used
  // changes nothing anywhere.
  std::string problem;
  std::optional<job::Job> loaded;
  std::optional<warp::WarpResult<warp::WarpFileContents>> contents;
  if (isJobFile(file)) {
    loaded = readJobInput(file, problem);
    if (!loaded) {
      return fail(problem);
    }
  } else {
    // Kept as a WarpResult, so uploadWarpFile gets the checked contents without reading the file
    // again.
    contents.emplace(warp::readWarpFile(file));
    if (!*contents) {
      return fail(file.string() + ": " + contents->message());
    }
  }
  BoxSession session(options);
  // Refused as a usage problem before connecting, so with several boxes and no serial no box is
  // touched.
  if (const std::string several = severalBoxesProblem(session, options); !several.empty()) {
    return refuseUsage(kTool, several);
  }
  if (!session.connect(options.serial, problem)) {
    return fail(problem);
  }
  return loaded ? uploadJob(session, file, std::move(*loaded))
                : uploadWarpFile(session, file, *contents);
}

int runStatus(const BoxSessionOptions& options, bool json) {
  nlohmann::ordered_json boxes = nlohmann::ordered_json::array();
  std::string text;
  // The first session both lists the boxes and serves the first one; each later box gets a fresh
  // session with its own serial.
  auto lister = std::make_unique<BoxSession>(options);
  const std::vector<link::HidDeviceInfo> found = lister->boxes();
  // A serial with no matching box is a failure. No serial and no boxes prints an empty result as
  // success.
  if (found.empty() && !options.serial.empty()) {
    return fail("no box with serial " + options.serial);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::string& serial = found[i].serialNumber;
    // One session per box: each connects to its own.
    std::unique_ptr<BoxSession> session = i == 0 ? std::move(lister) : nullptr;
    if (!session) {
      BoxSessionOptions forThisBox = options;
      forThisBox.serial = serial;
      session = std::make_unique<BoxSession>(forThisBox);
    }
    std::string problem;
    // A box that fails to connect ends the whole command, and nothing gathered for earlier boxes
    // is printed.
    if (!session->connect(serial, problem)) {
      return fail("box " + serial + ": " + problem);
    }
    nlohmann::ordered_json channels = nlohmann::ordered_json::array();
    text += "Box " + serial + ": firmware " + std::to_string(session->firmware()) + "\n";
    for (int channel = 0; channel < 4; ++channel) {
      if (((session->channelMask() >> channel) & 1U) == 0) {
        continue;
      }
      const link::Resolution output =
          session->information().output[static_cast<std::size_t>(channel)];
      const link::Resolution input =
          session->information().input[static_cast<std::size_t>(channel)];
      channels.push_back({{"channel", channel + 1},
                          {"output", {output.width, output.height}},
                          {"input", {input.width, input.height}}});
      text += "  CH " + std::to_string(channel + 1) + ": output " + std::to_string(output.width) +
              " x " + std::to_string(output.height) + ", input " + std::to_string(input.width) +
              " x " + std::to_string(input.height) + "\n";
    }
    boxes.push_back(
        {{"serial", serial}, {"firmware", session->firmware()}, {"channels", channels}});
    session->release();
  }
  if (json) {
    // Prints one line shaped
    // {"boxes":[{"serial":…,"firmware":…,"channels":[{"channel":1,"output":[w,h],"input":[w,h]}]}]}.
    std::printf("%s\n", nlohmann::ordered_json{{"boxes", boxes}}.dump().c_str());
  } else {
    std::printf("%s", found.empty() ? "No box found.\n" : text.c_str());
  }
  return kExitSuccess;
}

int runExportMesh(const std::filesystem::path& file, int channel, MeshFormat format,
                  const std::string& output) {
  std::string problem;
  std::unique_ptr<warp::WarpModel> model;
  if (isJobFile(file)) {
    std::optional<job::Job> loaded = readJobInput(file, problem);
    if (!loaded) {
      return fail(problem);
    }
    // buildJobChannel signals failure with a null model and sets `problem`; the null check below
    // covers it.
    model = buildJobChannel(*loaded, channel, problem);
  } else {
    warp::WarpResult<warp::WarpFileContents> contents = warp::readWarpFile(file);
    if (!contents) {
      return fail(file.string() + ": " + contents.message());
    }
    // An unset channel is refused under its 1-based name before any table is built.
    if (contents.value().channels[static_cast<std::size_t>(channel)].isUnset()) {
      return fail(file.string() + ": CH " + std::to_string(channel + 1) + " is not in the file");
    }
    warp::WarpResult<std::unique_ptr<warp::WarpModel>> built = buildChannelTables(file, channel);
    if (!built) {
      return fail(file.string() + ": " + built.message());
    }
    model = std::move(built.value());
  }
  if (!model) {
    return fail(file.string() + ": " + problem);
  }
  const std::string mesh = exportMesh(*model, channel, format);
  // An empty result means the mesh was written; any other text is the problem to report.
  const std::string written = writeToolOutput(
      output, std::span(reinterpret_cast<const std::uint8_t*>(mesh.data()), mesh.size()));
  if (!written.empty()) {
    return fail(written);
  }
  return kExitSuccess;
}

}  // namespace korvel2::tools
