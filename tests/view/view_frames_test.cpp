// What the projector window builds on: the box-output sources (the virtual box's state or a
// mirror of the written reports) and when they call for a redraw, the layout of the pictures,
// and the worker that draws the frames on its own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "box/parameter_command.h"
#include "box/table_chunks.h"
#include "link/clock.h"
#include "sim/virtual_box.h"
#include "view/box_output_source.h"
#include "view/picture_averaging.h"
#include "view/render_worker.h"
#include "view/view_layout.h"
#include "view_test_support.h"

namespace korvel2::view {
namespace {

using link::CommandWord;
using link::Report;

// --- Box-output sources ---------------------------------------------------------------------

struct SourceKind {
  const char* name;
  // make builds the source under test from the fixture's box; name becomes the suffix of the
  // instantiation.
  std::function<std::unique_ptr<BoxOutputSource>(const sim::VirtualBox&)> make;
};

class BoxOutputSources : public ::testing::TestWithParam<SourceKind> {
 protected:
  // box is set up in the initializer list because it needs clock, and clock is declared before it,
  // so it is constructed first.
  BoxOutputSources() : box(clock, box::BoxConfig::fourChannelPreset()) {
    device = box.checkOut(link::kBoxVendorId, link::kBoxProductId);
    source = GetParam().make(box);
    // What a redraw would show: taken as soon as it is called for.
    source->setChangeListener([this] {
      ++changes;
      seen = source->snapshot();
    });
  }

  // As the link writes: the observers before and after the write.
  void write(const Report& report) {
    // reportWritten comes before the device write and reportDelivered after it, in the order the
    // link uses. A source that called for a redraw on reportWritten would snapshot state the box
    // does not have yet.
    source->reportWritten(report);
    ASSERT_TRUE(device->write(report));
    source->reportDelivered(report);
  }

  // As the reader hands the box's replies over: the observers see each first.
  void receiveAll() {
    Report report{};
    // With a zero timeout only replies already queued are read, and the loop stops at the first
    // read that returns no report.
    while (device->read(report, std::chrono::milliseconds(0)).status ==
           link::ReadResult::Status::Report) {
      source->reportReceived(report);
    }
  }

  link::VirtualClock clock;
  sim::VirtualBox box;
  std::unique_ptr<link::HidDevice> device;
  std::unique_ptr<BoxOutputSource> source;
  int changes = 0;
  BoxOutput seen;
};

TEST_P(BoxOutputSources, CallForARedrawOncePerAppliedTransferOrCommandAndPerNewSize) {
  ASSERT_TRUE(device);
  Report report{};
  box::writeCommandWord(report, CommandWord::GetInformation);
  write(report);
  receiveAll();  // the information reply: the channels' sizes
  EXPECT_EQ(changes, 1);

  // The keystoned tables are built for channel 0's geometry and then sent to channel 2; both
  // channels are 1920x1080 in the four-channel preset.
  const ChannelOutput warped = testing::outputWithWarp(0, [](warp::ChannelWarp& w) {
    w.WarpCornerOffset[0] = {64, 40};
  });
  box::writeChannelCommand(report, CommandWord::SelectChannel, 2, 0);
  write(report);
  for (const auto& [word, table] : {std::pair{CommandWord::XTable, &warped.xTable},
                                    std::pair{CommandWord::YTable, &warped.yTable}}) {
    for (int row = 0; row < 125; row += 3) {
      box::writeWarpChunk(report, word, *table, row);
      write(report);
    }
  }
  EXPECT_EQ(changes, 1) << "a chunk or a channel selection calls for no redraw";
  box::writeApplyWarpTable(report, 2);
  write(report);
  EXPECT_EQ(changes, 2);
  ASSERT_TRUE(seen.channels[2]);
  EXPECT_TRUE(seen.channels[2]->tablesApplied) << "the redraw was called for before the box had it";
  // The parameter write and the acknowledgements read after it together raise the count by exactly
  // one, and the value shows up as colour.gain[0].
  box::writeParameterCommand(report, 2, "EGR", box::EncodeParameterValue(70));
  write(report);
  receiveAll();  // the acknowledgements
  EXPECT_EQ(changes, 3);

  BoxOutput output = source->snapshot();
  ASSERT_TRUE(output.channels[2]);
  EXPECT_TRUE(output.channels[2]->tablesApplied);
  EXPECT_EQ(output.channels[2]->xTable, warped.xTable);
  EXPECT_EQ(output.channels[2]->yTable, warped.yTable);
  EXPECT_EQ(output.channels[2]->colour.gain[0], 70);

  // The box reports a new output size for channel 1.
  box.setOutputResolution(1, {1280, 720});
  box.sendResolutionNotice(link::ReplyCode::OutputResolutionChanged, 1);
  receiveAll();
  EXPECT_EQ(changes, 4);
  output = source->snapshot();
  ASSERT_TRUE(output.channels[1]);
  EXPECT_EQ(output.channels[1]->width, 1280);
  EXPECT_EQ(output.channels[1]->height, 720);

  // Without a listener nothing is called.
  source->setChangeListener(nullptr);
  // The report still holds the parameter command, which called for a redraw before, so the count
  // staying at 4 is due to the missing listener.
  write(report);
  EXPECT_EQ(changes, 4);
}

// Every TEST_P runs twice, once reading the virtual box's state and once mirroring the reports;
// the name lambda labels the runs VirtualBox and Mirror.
INSTANTIATE_TEST_SUITE_P(
    BothKinds, BoxOutputSources,
    ::testing::Values(
        SourceKind{"VirtualBox", [](const sim::VirtualBox& box) { return virtualBoxOutput(box); }},
        SourceKind{"Mirror", [](const sim::VirtualBox&) { return mirroredBoxOutput(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Layout ---------------------------------------------------------------------------------

BoxOutput boxWith(const std::vector<std::pair<int, link::Resolution>>& channels) {
  // Each listed channel gets both its outputResolution and a default output at that size; channels
  // that are not listed stay empty.
  BoxOutput box;
  for (const auto& [channel, size] : channels) {
    box.outputResolution[static_cast<std::size_t>(channel)] = size;
    box.channels[static_cast<std::size_t>(channel)] =
        defaultChannelOutput(channel, size.width, size.height);
  }
  return box;
}

TEST(ViewLayout, PlacesTheChannelsAtOneScaleThatFitsCentredInTheArea) {
  const BoxOutput four =
      boxWith({{0, {1920, 1080}}, {1, {1920, 1080}}, {2, {1920, 1080}}, {3, {1920, 1080}}});
  const BoxOutput mixed = boxWith({{0, {1920, 1080}}, {2, {1280, 720}}});
  struct Case {
    const char* what;
    const BoxOutput& box;
    ViewShows shows;
    int current;
    int width;
    int height;
    ViewLayout expected;
  };
  // Worked case, wall of four in 1000x400: the three 8-pixel gaps leave 976 of the 7680 pixels of
  // width, giving scale 976/7680. Each channel is then 244x137 at x = 0, 252, 504, 756, and y =
  // (400 − 137) / 2 = 131. The gaps are not scaled: the height-bound case puts channel 2 at 1196 +
  // 960 + 8 = 2164. At 24 pixels wide the gaps take all the width, so the layout is empty.
  const Case cases[] = {
      {"current channel at half size",
       four,
       ViewShows::CurrentChannel,
       1,
       960,
       600,
       {0.5, {{1, 0, 30, {960, 540}}}}},
      {"never enlarged",
       mixed,
       ViewShows::CurrentChannel,
       2,
       3000,
       2000,
       {1.0, {{2, 860, 640, {1280, 720}}}}},
      {"current channel absent", mixed, ViewShows::CurrentChannel, 1, 960, 540, {}},
      {"wall of four, width-bound",
       four,
       ViewShows::Wall,
       3,
       1000,
       400,
       {976.0 / 7680,
        {{0, 0, 131, {244, 137}},
         {1, 252, 131, {244, 137}},
         {2, 504, 131, {244, 137}},
         {3, 756, 131, {244, 137}}}}},
      {"wall skips absent channels, aligns centres",
       mixed,
       ViewShows::Wall,
       0,
       3300,
       2000,
       {1.0, {{0, 46, 460, {1920, 1080}}, {2, 1974, 640, {1280, 720}}}}},
      {"wall, height-bound",
       mixed,
       ViewShows::Wall,
       0,
       4000,
       540,
       {0.5, {{0, 1196, 0, {960, 540}}, {2, 2164, 90, {640, 360}}}}},
      {"no area", four, ViewShows::Wall, 0, 0, 400, {}},
      {"area narrower than the gaps", four, ViewShows::Wall, 0, 24, 400, {}},
      {"no channel", BoxOutput{}, ViewShows::Wall, 0, 800, 400, {}},
  };
  // An empty expected layout has scale 0 and no places, so the absent-channel, no-area and
  // no-channel cases check for both.
  for (const Case& c : cases) {
    const ViewLayout layout = layOutView(c.box, c.shows, c.current, c.width, c.height);
    EXPECT_DOUBLE_EQ(layout.scale, c.expected.scale) << c.what;
    EXPECT_EQ(layout.places, c.expected.places) << c.what;
  }
}

// --- Averaging down -------------------------------------------------------------------------

TEST(PictureAveraging, EachShownPixelIsTheRoundedMeanOfTheBlockUnderIt) {
  Picture from;
  from.resize(5, 2);
  const std::uint8_t values[2][5] = {{0, 10, 20, 30, 44}, {100, 110, 120, 130, 140}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t v = values[y][x];
      from.at(x, y) = packPixel({v, static_cast<std::uint8_t>(255 - v), 7});
    }
  }
  Picture to;
  to.resize(2, 1);
  // The five columns split into blocks of 2 and 3. Green is 255 − v, so its means are 200 and
  // 174.33, which rounds to 174; blue stays 7.
  averageDown(from, to);
  // Columns 0..1 and 2..4 of both rows: means 55 and 80.67, rounded to 81.
  EXPECT_EQ(shown(to.at(0, 0)), shown(packPixel({55, 200, 7})));
  EXPECT_EQ(shown(to.at(1, 0)), shown(packPixel({81, 174, 7})));

  Picture same;
  same.resize(5, 2);
  // At the same size every block is one pixel, so averaging copies the picture exactly.
  averageDown(from, same);
  EXPECT_EQ(same, from);
}

// Each shown pixel is the mean of its block, so a thin grid line still lifts red more than 20
// levels above the background at scale 0.31. The search covers ±1 column, clamped at the edges,
// because the scaled line position is rounded down.
TEST(PictureAveraging, EveryGridLineOfTheCardStaysVisibleInASmallView) {
  const ChannelOutput output = defaultChannelOutput(0, 1920, 1080);
  const Picture full = ChannelRenderer().render(output, {SourcePicture::Grid, 1.0});
  Picture shownPicture;
  const PictureSize size = scaledSize(1920, 1080, 0.31);
  shownPicture.resize(size.width, size.height);
  averageDown(full, shownPicture);
  const Rgb background = unpackPixel(full.at(60, 60));
  const int row = size.height / 2 + 3;  // between two horizontal lines
  for (int line = 0; line <= 16; ++line) {
    const int x = gridLinePosition(line, 1920) * size.width / 1920;
    bool seen = false;
    for (int dx = -1; dx <= 1; ++dx) {
      const int column = std::clamp(x + dx, 0, size.width - 1);
      seen = seen || unpackPixel(shownPicture.at(column, row)).red > background.red + 20;
    }
    EXPECT_TRUE(seen) << "vertical grid line " << line;
  }
}

// The cases fit a budget of about one full-HD output's pixels. Four channels get 0.5 each, since 4
// × 0.5² = 1. The 7000-wide wall is shown at 6976/7680, which is larger than that. The 640x360
// channel is capped at 1.0. An empty layout gives 0.
TEST(PictureAveraging, TheDetailFitsTheBudgetBetweenTheShownScaleAndTheOutput) {
  const BoxOutput four =
      boxWith({{0, {1920, 1080}}, {1, {1920, 1080}}, {2, {1920, 1080}}, {3, {1920, 1080}}});
  const BoxOutput small = boxWith({{0, {640, 360}}});
  EXPECT_DOUBLE_EQ(detailScale(layOutView(four, ViewShows::CurrentChannel, 0, 600, 400), four),
                   1.0);
  EXPECT_DOUBLE_EQ(detailScale(layOutView(four, ViewShows::Wall, 0, 1000, 400), four), 0.5);
  EXPECT_DOUBLE_EQ(detailScale(layOutView(four, ViewShows::Wall, 0, 7000, 2000), four),
                   (7000.0 - 24) / 7680)
      << "never coarser than shown";
  EXPECT_DOUBLE_EQ(detailScale(layOutView(small, ViewShows::Wall, 0, 100, 100), small), 1.0)
      << "never finer than the output";
  EXPECT_DOUBLE_EQ(detailScale(ViewLayout{}, four), 0.0);
}

// --- Render worker --------------------------------------------------------------------------

// Counts the frames the worker announces and lets a test wait for them; can hold the worker in
// its announcement until released.
class FrameCounter {
 public:
  // announce runs on the worker's thread. It counts the frame, wakes any waiter, then blocks while
  // holding is set, which keeps the worker inside this frame's announcement.
  void announce() {
    std::unique_lock lock(m_mutex);
    ++m_frames;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_holding; });
  }
  void waitFor(int frames) {
    std::unique_lock lock(m_mutex);
    // Gives up after 20 seconds and fails the test through ASSERT, so a stuck worker does not hang
    // the run.
    ASSERT_TRUE(
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_frames >= frames; }));
  }
  void hold(bool holding) {
    std::lock_guard lock(m_mutex);
    // notify_all wakes a held announce so it rechecks m_holding and returns once it is false.
    m_holding = holding;
    m_changed.notify_all();
  }
  int frames() {
    std::lock_guard lock(m_mutex);
    return m_frames;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_frames = 0;
  bool m_holding = false;
};

// Waits for `frames` frames, then until the worker has nothing left to do; returns the newest
// frame it finished meanwhile.
std::optional<ViewFrame> settle(RenderWorker& worker, FrameCounter& counter, int frames) {
  counter.waitFor(frames);
  std::optional<ViewFrame> newest;
  // Polls up to 20000 times, 1 ms apart, until the worker is idle. Each frame taken replaces the
  // one kept before, so the last frame taken is returned.
  for (int tries = 0; tries < 20000; ++tries) {
    if (std::optional<ViewFrame> frame = worker.takeFrame()) {
      newest = std::move(frame);
    }
    if (worker.idle()) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return newest;
}

// Channels 1 and 4, the second with a keystone.
const BoxOutput& wallBox() {
  // Built once and shared by every request. Channel 4 is replaced with tables whose bottom-right
  // corner is moved.
  static const BoxOutput box = [] {
    BoxOutput made = boxWith({{0, {1920, 1080}}, {3, {1920, 1080}}});
    made.channels[3] = testing::outputWithWarp(
        0,
        [](warp::ChannelWarp& w) {
          w.WarpCornerOffset[3] = {-100, -60};
        },
        3);
    return made;
  }();
  return box;
}

ViewRequest wallRequest(int width, int height) {
  ViewRequest request;
  request.box = wallBox();
  request.shows = ViewShows::Wall;
  request.areaWidth = width;
  request.areaHeight = height;
  return request;
}

TEST(RenderWorker, RendersEachPlacedChannelInDetailAndAveragesItDown) {
  FrameCounter counter;
  RenderWorker worker([&] { counter.announce(); });
  const ViewRequest request = wallRequest(1000, 400);
  worker.request(request);
  const std::optional<ViewFrame> frame = settle(worker, counter, 1);
  ASSERT_TRUE(frame);
  // Frame numbers start at 1.
  EXPECT_EQ(frame->number, 1u);
  EXPECT_TRUE(frame->problem.empty());
  EXPECT_EQ(frame->layout, layOutView(request.box, ViewShows::Wall, 0, 1000, 400));
  EXPECT_DOUBLE_EQ(frame->detailScale, std::sqrt(0.5)) << "two full-HD channels share the budget";
  ChannelRenderer renderer;
  for (const ChannelPlace& place : frame->layout.places) {
    const Picture detailed =
        renderer.render(*request.box.channels[static_cast<std::size_t>(place.channel)],
                        {SourcePicture::TestCard, frame->detailScale});
    Picture expected;
    expected.resize(place.size.width, place.size.height);
    averageDown(detailed, expected);
    // Each placed channel's picture equals a render at the frame's detail scale averaged down to
    // its placed size. Channel 2 is not in the box, so its picture stays empty.
    EXPECT_EQ(frame->pictures[static_cast<std::size_t>(place.channel)], expected)
        << "CH " << place.channel + 1;
  }
  EXPECT_EQ(frame->pictures[1].width, 0);
}

// The window tones its frames after averaging them down, so tone and mean trade places. Both
// are affine per pixel, so they differ only where a shown pixel's block of output pixels spans
// a change of tone (a blend ramp, a zone's edge, uniformity nodes) or where values clamp: a
// colour gain above unity clips the card's white lines at full detail, and toned after
// averaging the thin line's share of that light comes back, up to (gain - 1) * 255 levels.
TEST(RenderWorker, TonesAfterAveragingCloseToTheFullDetailPicture) {
  const struct {
    int redGain;
    int largest;  // levels, any colour of any pixel
  } cases[] = {{50, 6}, {55, 30}};  // unity; 1.1, which clips white by 26 levels
  for (const auto& c : cases) {
    FrameCounter counter;
    RenderWorker worker([&] { counter.announce(); });
    ViewRequest request;
    request.box = boxWith({{0, {1920, 1080}}});
    ChannelOutput& output = *request.box.channels[0];
    output.edgeBlend.width = {300, 300, 200, 200};
    output.edgeBlend.shift = {10, 0, 0, 20};
    output.blackLevel.nonTransition = {10, 12, 8};
    output.blackLevel.transition = {2, 3, 1};
    // A colour gain of 50 is unity, so only the 55 case pushes red high enough to clip the white
    // lines.
    output.colour.gain = {c.redGain, 48, 50};
    output.colour.offset = {50, 52, 47};
    output.uniformity.enabled = true;
    for (std::size_t n = 0; n < output.uniformity.gain.size(); ++n) {
      output.uniformity.gain[n] = static_cast<std::int32_t>(7600 + (n * 37) % 1200);
    }
    request.shows = ViewShows::CurrentChannel;
    request.areaWidth = 790;
    request.areaHeight = 440;
    worker.request(request);
    const std::optional<ViewFrame> frame = settle(worker, counter, 1);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->problem.empty()) << frame->problem;
    const Picture& picture = frame->pictures[0];

    // This reference is toned before averaging, because the renderer applies the tone at full
    // detail and averageDown runs afterwards.
    const Picture detailed =
        ChannelRenderer().render(output, {SourcePicture::TestCard, frame->detailScale});
    Picture tonedFirst;
    tonedFirst.resize(picture.width, picture.height);
    averageDown(detailed, tonedFirst);
    int largest = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      const Rgb a = unpackPixel(picture.pixels[i]);
      const Rgb b = unpackPixel(tonedFirst.pixels[i]);
      for (const int difference : {a.red - b.red, a.green - b.green, a.blue - b.blue}) {
        largest = std::max(largest, std::abs(difference));
        total += std::abs(difference);
      }
    }
    const double mean = total / (3.0 * static_cast<double>(picture.pixels.size()));
    EXPECT_LE(largest, c.largest) << "red gain " << c.redGain;
    EXPECT_LT(mean, 0.25) << "red gain " << c.redGain;
    // A nonzero difference shows the worker really tones after averaging rather than copying the
    // reference path.
    EXPECT_GT(largest, 0) << "toned after averaging, so not the same picture";
  }
}

TEST(RenderWorker, SkipsToTheNewestRequestAndDropsOnesThatChangeNothing) {
  FrameCounter counter;
  RenderWorker worker([&] { counter.announce(); });
  counter.hold(true);  // the worker waits in its announcement of the first frame
  worker.request(wallRequest(1000, 400));
  counter.waitFor(1);
  // Twenty requests arrive while the first frame is held. On release only the newest, 519x300, is
  // drawn, as frame 2.
  for (int width = 500; width < 520; ++width) {
    worker.request(wallRequest(width, 300));
  }
  counter.hold(false);
  std::optional<ViewFrame> frame = settle(worker, counter, 2);
  EXPECT_EQ(counter.frames(), 2) << "the requests made meanwhile draw one frame, the newest";
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->number, 2u);
  EXPECT_EQ(frame->layout, layOutView(wallRequest(519, 300).box, ViewShows::Wall, 0, 519, 300));

  // The same request again draws nothing; so does one that a newer request takes back.
  worker.request(wallRequest(519, 300));
  counter.hold(true);
  ViewRequest channel = wallRequest(519, 300);
  channel.shows = ViewShows::CurrentChannel;
  worker.request(channel);
  counter.waitFor(3);
  // The wall request is followed by the channel request that frame 3 already shows, so the newest
  // request changes nothing and no fourth frame is drawn.
  worker.request(wallRequest(519, 300));
  worker.request(channel);
  counter.hold(false);
  frame = settle(worker, counter, 3);
  EXPECT_EQ(counter.frames(), 3);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->shows, ViewShows::CurrentChannel);
}

}  // namespace
}  // namespace korvel2::view
