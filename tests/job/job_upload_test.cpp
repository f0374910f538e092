// Sending a whole job to the virtual box: what the box receives, in what order, what fits and
// what does not, a cancel halfway and a box that stops answering.
#include "job/job_upload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "adjust/picture_parameters.h"
#include "link_harness.h"
#include "warp/warp_file.h"
#include "warp/warp_model.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

// Command words that pick out report kinds in what the box received: picture parameter commands,
// register writes (one per uniformity node and the uniformity switch), the uniformity reset, and
// the apply that closes a channel's warp tables.
constexpr std::uint32_t kParameterWord = 0x3001;
constexpr std::uint32_t kRegisterWriteWord = 0x2001;
constexpr std::uint32_t kResetUniformityWord = 0x0301;
constexpr std::uint32_t kApplyWord = 0x1003;

// A channel as a fresh job has it: only its number and output size set, and the first 640
// uniformity gains at unity, so no node differs from the defaults.
job::ChannelJob freshChannel(int channel) {
  job::ChannelJob result;
  result.channel = channel;
  result.warp.OutputWidth = 1920;
  result.warp.OutputHeight = 1080;
  for (std::size_t node = 0; node < 640; ++node) {
    result.uniformityGain[node] = adjust::UnityGain;
  }
  return result;
}

// CH 1 keystoned, blended on the left, with its own curve, two uniformity nodes and uniformity
// on; CH 2 as a fresh job has it.
job::Job twoChannelJob() {
  job::Job job;
  job::ChannelJob first = freshChannel(1);
  first.warp.WarpCornerOffset[1] = {-40, 25};
  first.picture.EdgeLeft = 120;
  first.picture.GammaTrans = 18;
  first.picture.ColorGainB = 61;
  first.picture.HZoom = 3;
  first.picture.HPan = 2;
  first.picture.UniEnable = 1;
  // These two changed nodes are why the upload test expects two node writes for CH 1 before its
  // switch.
  first.uniformityGain[5] = 9000;
  first.uniformityOffset[300] = -7;
  job.channels = {first, freshChannel(2)};
  return job;
}

// The tables loading the same warp from a settings file gives each channel.
std::map<int, std::pair<link::WarpTable, link::WarpTable>> tablesAsLoadingBuildsThem(
    const job::Job& job) {
  // Places each job channel in the file slot CH n - 1 and sets bit n - 1 of the mask, so CH 1 and
  // CH 2 give 0b11; the callback gets a zero-based channel and stores the model's X and Y tables
  // under the 1-based number.
  warp::WarpFileContents contents;
  unsigned mask = 0;
  for (const job::ChannelJob& channel : job.channels) {
    contents.channels[static_cast<std::size_t>(channel.channel - 1)] = channel.warp;
    mask |= 1u << (channel.channel - 1);
  }
  warp::WarpModel model;
  std::map<int, std::pair<link::WarpTable, link::WarpTable>> tables;
  EXPECT_TRUE(warp::applyWarpFile(model, contents, mask, [&](int channel) {
                tables[channel + 1] = {model.XTable, model.YTable};
                return true;
              }).ok());
  return tables;
}

// The 10 text bytes from offset 33 of a parameter command, e.g. "S00" + "LEB" + "+120" is exactly
// 10 characters; the code is therefore at substr(3, 3).
std::string parameterText(const link::Report& report) {
  return std::string(reinterpret_cast<const char*>(report.data() + 33), 10);
}

// Bit n is set when zero-based output n has a non-zero width; on the one-channel box only bit 0 is
// set, which is what puts CH 2 into notOnBox.
unsigned channelsOf(const link::BoxInformation& information) {
  unsigned mask = 0;
  for (int channel = 0; channel < 4; ++channel) {
    if (information.output[static_cast<std::size_t>(channel)].width != 0) {
      mask |= 1u << channel;
    }
  }
  return mask;
}

class JobUploadTest : public testing::Test {
 protected:
  // The window's timeout hook forwards to the upload only once makeUpload has made one, since
  // timeouts can be reported before that.
  explicit JobUploadTest(box::BoxConfig config = box::BoxConfig::fourChannelPreset()) : h(config) {
    h.window.onTimeout = [this](std::string_view exchange) {
      if (upload) {
        upload->exchangeTimedOut(exchange);
      }
    };
  }

  // Clears what the connect sent, so every test counts only the upload's own reports.
  void SetUp() override {
    h.connect();
    h.box.clearReceived();
  }

  // Reads the box's channels from the last setup report, so it needs SetUp's connect first;
  // calling it again replaces the upload and its callbacks.
  void makeUpload(job::Job job) {
    upload = std::make_unique<job::JobUpload>(h.link, job::LinkTableSlots{h.xTable, h.yTable},
                                              std::move(job),
                                              channelsOf(h.window.setupReports.back()));
    upload->onProgress([this](const job::UploadProgress& step) { progress.push_back(step); });
    upload->onFinished([this](const job::UploadSummary& done) {
      summaries.push_back(done);
    });
  }

  // False if the finished callback never fires or the harness does not settle afterwards.
  bool runToTheEnd() {
    return h.pumpUntil([&] { return !summaries.empty(); }) && h.settle();
  }

  LinkHarness h;
  std::unique_ptr<job::JobUpload> upload;
  std::vector<job::UploadProgress> progress;
  std::vector<job::UploadSummary> summaries;
};

TEST_F(JobUploadTest, SendsEachChannelsTablesParametersAndUniformityInOrder) {
  const job::Job job = twoChannelJob();
  const auto expectedTables = tablesAsLoadingBuildsThem(job);
  makeUpload(job);
  upload->start();
  ASSERT_TRUE(runToTheEnd());

  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_TRUE(summaries[0].complete());
  EXPECT_EQ(summaries[0].sent, (std::vector<int>{1, 2}));
  EXPECT_TRUE(summaries[0].notOnBox.empty());

  // at walks the received reports in order; every check below advances it past exactly what one
  // step sent.
  const auto sent = h.box.received();
  std::size_t at = 0;
  for (const job::ChannelJob& channel : job.channels) {
    SCOPED_TRACE("CH " + std::to_string(channel.channel));
    const std::uint8_t channelByte = static_cast<std::uint8_t>(channel.channel - 1);
    // The warp tables: 42 X chunks, 42 Y chunks and the apply command for this channel.
    ASSERT_GE(sent.size(), at + 85);
    EXPECT_EQ(sent[at].commandWord(), 0x1001u);
    EXPECT_EQ(sent[at + 84].commandWord(), kApplyWord);
    // The apply command carries the zero-based channel as a 32-bit value at byte 9.
    EXPECT_EQ(link::getU32(sent[at + 84].bytes, 9), channelByte);
    // 85 = 42 X chunks + 42 Y chunks + 1 apply.
    at += 85;
    // Every picture parameter in table order, encoded by its row, the busy pause after those
    // that keep the box busy.
    for (const adjust::PictureParameter& row : adjust::kPictureParameters) {
      ASSERT_LT(at, sent.size());
      const sim::ReceivedReport& report = sent[at++];
      EXPECT_EQ(report.commandWord(), kParameterWord);
      EXPECT_EQ(report.bytes[9], channelByte);
      // The row's member pointer selects that parameter's value from the channel's picture
      // settings.
      const int value = channel.picture.*row.field;
      // Tenths rows are written as a decimal fraction, so GammaTrans 18 reaches the box as "+1.8"
      // under EBG.
      const box::ValueField field = row.encoding == adjust::ValueEncoding::Tenths
                                        ? box::encodeDecimalFraction(value)
                                        : box::EncodeParameterValue(value);
      EXPECT_EQ(parameterText(report.bytes),
                "S00" + std::string(row.code) + std::string(field.begin(), field.end()));
      if (row.busyAfter) {
        // A busy row's next report must not go out sooner than the busy wait after it.
        EXPECT_GE(sent[at].time - report.time, link::DeviceLink::kBusyCommandWait)
            << row.code;
      }
    }
    // Uniformity: the reset, the nodes that differ from the defaults, the switch.
    EXPECT_EQ(sent[at].commandWord(), kResetUniformityWord);
    EXPECT_EQ(sent[at].bytes[9], channelByte);
    ++at;
    // The loop runs nodes + 1 times, the last write being the switch: CH 1 sends two nodes and the
    // switch, CH 2 only the switch.
    const int nodes = channel.channel == 1 ? 2 : 0;
    for (int node = 0; node <= nodes; ++node) {
      EXPECT_EQ(sent[at].commandWord(), kRegisterWriteWord);
      EXPECT_EQ(sent[at].bytes[9], channelByte);
      ++at;
    }
  }
  // Nothing beyond both channels' steps went out.
  EXPECT_EQ(at, sent.size());

  h.box.inspect([&](const box::BoxProtocol& box) {
    for (int channel = 1; channel <= 2; ++channel) {
      const box::ChannelState& state = box.channel(channel - 1);
      ASSERT_TRUE(state.appliedX.has_value());
      // The box's applied tables must equal what loading the same warp from a file builds, not
      // merely be present.
      EXPECT_EQ(*state.appliedX, expectedTables.at(channel).first);
      EXPECT_EQ(*state.appliedY, expectedTables.at(channel).second);
    }
    const box::ChannelState& first = box.channel(0);
    EXPECT_EQ(first.parameters.at("LEB"), "+120");
    EXPECT_EQ(first.parameters.at("EBG"), "+1.8");
    EXPECT_EQ(first.parameters.at("HPN"), "+002");
    EXPECT_EQ(first.uniformityGain[5], 9000);
    EXPECT_EQ(first.uniformityBias[300], -7);
    EXPECT_TRUE(first.uniformityEnabled());
    EXPECT_EQ(box.channel(1).parameters.at("LEB"), "+000");
    EXPECT_FALSE(box.channel(1).uniformityEnabled());
    // CH 3 is not in the job, so no tables were applied there.
    EXPECT_FALSE(box.channel(2).appliedX.has_value());
  });

  // Progress names every step of both channels, the tables first.
  ASSERT_EQ(progress.size(), 2u * 39u);
  EXPECT_EQ(progress.front().stepName, "warp tables");
  EXPECT_EQ(progress[1].stepName, "edge_blend.left");
  EXPECT_EQ(progress.back().channel, 2);
  EXPECT_EQ(progress.back().channelNumber, 2);
  EXPECT_EQ(progress.back().channelCount, 2);
  // Steps count from 1 within a channel, so the last of 39 is step 39.
  EXPECT_EQ(progress.back().step, 39);
  EXPECT_EQ(progress.back().stepName, "uniformity switch");
}

TEST_F(JobUploadTest, LeavesTheOwnersCurrentChannelAsItWas) {
  // The upload addresses each job channel in turn, yet the owner's choice of CH 3 must read back
  // unchanged afterwards.
  h.link.setCurrentChannel(3);
  makeUpload(twoChannelJob());
  upload->start();
  ASSERT_TRUE(runToTheEnd());
  EXPECT_TRUE(summaries.at(0).complete());
  EXPECT_EQ(h.link.CurrentChannel(), 3);
}

class OneChannelBoxTest : public JobUploadTest {
 protected:
  static box::BoxConfig oneChannel() {
    // Empties preset channels 1 to 3 (zero-based), leaving a box with only CH 1.
    box::BoxConfig config = box::BoxConfig::fourChannelPreset();
    for (std::size_t channel = 1; channel < 4; ++channel) {
      config.channels[channel] = {};
    }
    return config;
  }
  OneChannelBoxTest() : JobUploadTest(oneChannel()) {}
};

TEST_F(OneChannelBoxTest, LoadsWhatFitsAndNamesWhatDoesNot) {
  makeUpload(twoChannelJob());
  upload->start();
  ASSERT_TRUE(runToTheEnd());

  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_TRUE(summaries[0].complete());
  EXPECT_EQ(summaries[0].sent, std::vector<int>{1});
  EXPECT_EQ(summaries[0].notOnBox, std::vector<int>{2});
  for (const sim::ReceivedReport& report : h.box.received()) {
    if (report.commandWord() == kParameterWord || report.commandWord() == kRegisterWriteWord) {
      // Every parameter and register write addresses zero-based channel 0; nothing was sent for CH
      // 2.
      EXPECT_EQ(report.bytes[9], 0);
    }
  }
  EXPECT_EQ(progress.back().channelCount, 1);
}

TEST_F(JobUploadTest, CancelStopsAfterTheStepInFlight) {
  makeUpload(twoChannelJob());
  // Replaces the handler set by makeUpload and cancels from inside the progress report of CH 1's
  // gamma step.
  upload->onProgress([this](const job::UploadProgress& step) {
    progress.push_back(step);
    if (step.channel == 1 && step.stepName == "blend_curve.gamma") {
      upload->cancel();
    }
  });
  upload->start();
  ASSERT_TRUE(runToTheEnd());

  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_TRUE(summaries[0].cancelled);
  EXPECT_FALSE(summaries[0].complete());
  // CH 1 never finished, so no channel counts as sent.
  EXPECT_TRUE(summaries[0].sent.empty());
  const auto sent = h.box.received();
  ASSERT_FALSE(sent.empty());
  // The last report out is that step's EBG command: the step already under way completes, nothing
  // follows it.
  EXPECT_EQ(parameterText(sent.back().bytes).substr(3, 3), "EBG");
  // No report addressed zero-based channel 1, so CH 2 was never started.
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const sim::ReceivedReport& report) { return report.bytes[9] == 1; }),
            0);
}

TEST_F(JobUploadTest, ABoxThatStopsAnsweringEndsTheUploadAtThatChannel) {
  // The third parameter of CH 2 gets no answer.
  const std::size_t parameters = adjust::kPictureParameters.size();
  // Occurrences count from 1 across the whole upload: all of CH 1's parameters, then CH 2's third.
  h.box.faults().dropReplyTo(sim::CommandOccurrence{kParameterWord, parameters + 3});
  makeUpload(twoChannelJob());
  upload->start();
  // Waits until that dropped command is out, then moves the harness clock past the reply timeout
  // so the timeout check can reach the upload through the fixture's hook.
  ASSERT_TRUE(h.pumpUntil([&] {
    const auto sent = h.box.received();
    return std::count_if(sent.begin(), sent.end(), [](const sim::ReceivedReport& report) {
             return report.commandWord() == kParameterWord;
           }) == static_cast<long>(parameters + 3);
  }));
  h.clock.advance(link::DeviceLink::kReplyTimeout);
  h.link.checkExchangeTimeouts();
  ASSERT_TRUE(runToTheEnd());

  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].sent, std::vector<int>{1});
  EXPECT_EQ(summaries[0].unanswered, 2);
  EXPECT_EQ(summaries[0].unansweredExchange, "ParameterCommand TEB");
  EXPECT_FALSE(summaries[0].complete());
  // Nothing after the unanswered step went out (the resynchronising version request aside).
  const auto sent = h.box.received();
  // The unanswered TEB command is next to last; only the version request follows it.
  EXPECT_EQ(parameterText(sent[sent.size() - 2].bytes).substr(3, 3), "TEB");
  EXPECT_EQ(sent.back().commandWord(), 0x0001u);
}

TEST_F(JobUploadTest, AJobThatCannotBeSentIsRefusedBeforeAnythingGoesOut) {
  struct Case {
    const char* what;
    void (*spoil)(job::Job&);
    const char* problem;
  };
  const Case cases[] = {
      {"pan beyond its zoom", [](job::Job& job) { job.channels[1].picture.HPan = 1; },
       "CH 2: video_wall.pan_h is out of range"},
      {"blend width below its smallest", [](job::Job& job) { job.channels[0].picture.EdgeTop = 20; },
       "CH 1: edge_blend.top is out of range"},
      {"uniformity gain too large",
       [](job::Job& job) { job.channels[1].uniformityGain[7] = 20000; },
       "CH 2: uniformity node 7 is out of range"},
  };
  // The fixture, and so the box, is shared by all cases: summaries are cleared each time, and the
  // received check relies on no earlier case having sent anything either.
  for (const Case& spoilt : cases) {
    SCOPED_TRACE(spoilt.what);
    summaries.clear();
    job::Job job = twoChannelJob();
    spoilt.spoil(job);
    makeUpload(job);
    upload->start();
    ASSERT_TRUE(runToTheEnd());
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].problem, spoilt.problem);
    EXPECT_TRUE(h.box.received().empty());
  }
}

}  // namespace
}  // namespace korvel2::test
