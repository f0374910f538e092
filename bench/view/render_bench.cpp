// Cost of rendering a channel's output against two floors in the same run: a plain copy of a
// 1920 x 1080 picture (touching each pixel once), and a plain warp kernel that, per output
// pixel, reads the four surrounding table words of each table, interpolates them bilinearly
// and takes the nearest source pixel (what any renderer of these tables must do, without the
// cursor, zoom, pattern or tone). The counters "vs_plain_warp" and "vs_channel" (a warped
// 1920 x 1080 render) give the ratios side by side, in processor time of the benchmark's thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <vector>

#include "link/clock.h"
#include "sim/virtual_box.h"
#include "view/box_output_source.h"
#include "view/channel_renderer.h"
#include "view/picture_averaging.h"
#include "view/table_lattice.h"
#include "view/test_card.h"
#include "view/view_layout.h"
#include "view/wall_renderer.h"
#include "warp/warp_model.h"

namespace {

namespace view = korvel2::view;
namespace warp = korvel2::warp;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Channel 0 with a bent grid and a keystone, as after some editing.
view::ChannelOutput editedOutput() {
  warp::WarpModel model;
  model.SetGridMode(0, 3);
  if (!model.SetOutputResolution(0, kWidth, kHeight).ok()) {
    return view::defaultChannelOutput(0, kWidth, kHeight);
  }
  warp::ChannelWarp& channel = model.channel(0);
  channel.GridOffset[8][8] = {24, -16};
  channel.GridOffset[4][12] = {-10, 6};
  channel.GridOffset[12][4] = {8, 10};
  channel.WarpCornerOffset[1] = {-40, 12};
  channel.WarpCornerOffset[2] = {20, -8};
  model.RenewGrid(0);
  view::ChannelOutput output = view::defaultChannelOutput(0, kWidth, kHeight);
  if (model.BuildWarpTables(0).ok()) {
    output.tablesApplied = true;
    output.xTable = model.XTable;
    output.yTable = model.YTable;
  }
  output.cursor = {true, 952, 532, {0xFF, 0xFF, 0xFF}};
  return output;
}

// The same with every picture adjustment in use: blends on all sides, black level, colour,
// uniformity.
view::ChannelOutput adjustedOutput() {
  view::ChannelOutput output = editedOutput();
  output.edgeBlend.width = {300, 300, 200, 200};
  output.edgeBlend.shift = {10, 0, 0, 20};
  output.blackLevel.nonTransition = {10, 12, 8};
  output.blackLevel.transition = {2, 3, 1};
  output.colour.gain = {55, 48, 50};
  output.colour.offset = {50, 52, 47};
  output.uniformity.enabled = true;
  for (std::size_t n = 0; n < output.uniformity.gain.size(); ++n) {
    output.uniformity.gain[n] = static_cast<std::int32_t>(7600 + (n * 37) % 1200);
    output.uniformity.offset[n] = static_cast<std::int32_t>(static_cast<int>(n % 21) - 10);
  }
  return output;
}

void BM_PlainCopy(benchmark::State& state) {
  const std::vector<view::Pixel> source(static_cast<std::size_t>(kWidth) * kHeight, 0xFF404040u);
  std::vector<view::Pixel> target(source.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(source.data());
    std::copy(source.begin(), source.end(), target.begin());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}

// The floors, kept in one place so every case can be divided by them: each floor is timed once
// (its fastest of a few rounds) when a case first asks.
// Processor time of this thread: other work on a shared machine stays out of the ratios.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsPerRound(const std::function<void()>& work) {
  double best = 1e9;
  for (int round = 0; round < 7; ++round) {
    const double start = threadSeconds();
    work();
    best = std::min(best, threadSeconds() - start);
  }
  return best;
}

// The plain warp kernel over the edited channel's tables into a 1920 x 1080 picture: per row
// the lattice interpolated between its table rows, per pixel the bilinear position and the
// nearest source pixel (black outside), as table_lattice.h defines them.
void plainWarp(const view::DecodedTable& xTable, const view::DecodedTable& yTable,
               const view::Picture& source, view::Picture& target) {
  const int lastRow = (kWidth - 1) / view::kLatticeSpacing + 1;
  view::LatticeRow latticeX{};
  view::LatticeRow latticeY{};
  for (int y = 0; y < kHeight; ++y) {
    view::interpolateLatticeRow(xTable, y, lastRow, latticeX);
    view::interpolateLatticeRow(yTable, y, lastRow, latticeY);
    view::Pixel* out = target.row(y);
    for (int x = 0; x < kWidth; ++x) {
      const int sx = view::samplePixel(latticeX, x);
      const int sy = view::samplePixel(latticeY, x);
      const bool inside =
          static_cast<unsigned>(sx) < unsigned{kWidth} && static_cast<unsigned>(sy) < unsigned{kHeight};
      out[x] = inside ? source.pixels[static_cast<std::size_t>(sy) * kWidth + static_cast<std::size_t>(sx)]
                      : view::kBlack;
    }
  }
}

// The plain warp kernel's inputs: the edited channel's tables, decoded, and the test card.
struct PlainWarpWork {
  PlainWarpWork() {
    const view::ChannelOutput output = editedOutput();
    view::decodeTable(output.xTable, xTable);
    view::decodeTable(output.yTable, yTable);
    source = view::drawSourcePicture(view::SourcePicture::TestCard, kWidth, kHeight, 1);
    target.resize(kWidth, kHeight);
  }
  void operator()() {
    plainWarp(xTable, yTable, source, target);
    benchmark::DoNotOptimize(target.pixels.data());
  }

  view::DecodedTable xTable{};
  view::DecodedTable yTable{};
  view::Picture source;
  view::Picture target;
};

double plainWarpSeconds() {
  static const double seconds = [] {
    PlainWarpWork work;
    return secondsPerRound([&] {
      work();
      benchmark::ClobberMemory();
    });
  }();
  return seconds;
}

double oneChannelSeconds() {
  static const double seconds = [] {
    const view::ChannelOutput output = editedOutput();
    view::ChannelRenderer renderer;
    view::Picture picture;
    return secondsPerRound([&] {
      renderer.render(output, picture);
      benchmark::DoNotOptimize(picture.pixels.data());
    });
  }();
  return seconds;
}

// Reports the case's time per iteration against both floors.
void reportRatios(benchmark::State& state, double seconds) {
  const double perIteration = seconds / static_cast<double>(state.iterations());
  state.counters["vs_plain_warp"] = perIteration / plainWarpSeconds();
  state.counters["vs_channel"] = perIteration / oneChannelSeconds();
}

template <typename Work>
void timed(benchmark::State& state, Work&& work) {
  double seconds = 0.0;
  for (auto _ : state) {
    const double start = threadSeconds();
    work();
    seconds += threadSeconds() - start;
    benchmark::ClobberMemory();
  }
  reportRatios(state, seconds);
}

void BM_PlainWarpKernel(benchmark::State& state) {
  PlainWarpWork work;
  timed(state, work);
}

void renderLoop(benchmark::State& state, const view::ChannelOutput& output) {
  view::ChannelRenderer renderer;
  view::Picture picture;
  renderer.render(output, picture);  // the test card is drawn once, outside the timing
  timed(state, [&] {
    renderer.render(output, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  });
}

void BM_RenderWarped(benchmark::State& state) {
  renderLoop(state, editedOutput());
}

void BM_RenderAllAdjustments(benchmark::State& state) {
  renderLoop(state, adjustedOutput());
}

// A camera's view of the box: the cursor moves to another grid point before every frame.
void BM_RenderMovingCursor(benchmark::State& state) {
  view::ChannelOutput output = editedOutput();
  view::ChannelRenderer renderer;
  view::Picture picture;
  renderer.render(output, picture);
  int step = 0;
  timed(state, [&] {
    output.cursor.x = 112 + 120 * (step % 15);
    output.cursor.y = 60 + 67 * (step / 15 % 15);
    ++step;
    renderer.render(output, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  });
}

// Four channels side by side at a quarter of their size each.
void BM_RenderWallQuarter(benchmark::State& state) {
  view::BoxOutput box;
  for (int ch = 0; ch < view::kBoxChannels; ++ch) {
    box.channels[static_cast<std::size_t>(ch)] = adjustedOutput();
    box.channels[static_cast<std::size_t>(ch)]->channel = ch;
  }
  view::WallRenderer renderer;
  view::WallPictures pictures;
  const view::RenderOptions quarter{view::SourcePicture::TestCard, 0.25};
  renderer.render(box, pictures, quarter);
  timed(state, [&] {
    renderer.render(box, pictures, quarter);
    benchmark::DoNotOptimize(pictures[0].pixels.data());
  });
}

// A frame of the projector window as its render thread draws it: the layout, each placed
// channel rendered with the detail the budget allows, averaged down to the shown size, then
// toned. `shows` picks one channel (about 790 x 440 pixels, every output pixel rendered) or
// the wall of four (each channel at half its size in detail).
class WindowFrame {
 public:
  WindowFrame(view::ViewShows shows, int areaWidth, int areaHeight)
      : shows_(shows), areaWidth_(areaWidth), areaHeight_(areaHeight) {
    for (int ch = 0; ch < view::kBoxChannels; ++ch) {
      box_.outputResolution[static_cast<std::size_t>(ch)] = {kWidth, kHeight};
      box_.channels[static_cast<std::size_t>(ch)] = adjustedOutput();
      box_.channels[static_cast<std::size_t>(ch)]->channel = ch;
    }
  }

  void draw() {
    const view::ViewLayout layout = view::layOutView(box_, shows_, 0, areaWidth_, areaHeight_);
    const double detail = view::detailScale(layout, box_);
    for (const view::ChannelPlace& place : layout.places) {
      const auto ch = static_cast<std::size_t>(place.channel);
      renderers_[ch].render(*box_.channels[ch], detailed_,
                            {view::SourcePicture::TestCard, detail, false});
      shown_[ch].resize(place.size.width, place.size.height);
      view::averageDown(detailed_, shown_[ch]);
      renderers_[ch].tone(*box_.channels[ch], shown_[ch]);
      benchmark::DoNotOptimize(shown_[ch].pixels.data());
    }
  }

 private:
  view::ViewShows shows_;
  int areaWidth_;
  int areaHeight_;
  view::BoxOutput box_;
  std::array<view::ChannelRenderer, view::kBoxChannels> renderers_;
  view::Picture detailed_;
  std::array<view::Picture, view::kBoxChannels> shown_;
};

WindowFrame oneChannelFrame() {
  return {view::ViewShows::CurrentChannel, 790, 440};
}

WindowFrame wallFrame() {
  return {view::ViewShows::Wall, 1580, 440};
}

void BM_RenderViewWindowFrame(benchmark::State& state) {
  WindowFrame frame = oneChannelFrame();
  timed(state, [&] { frame.draw(); });
}

// The wall's frame also against the window's frame of one channel ("vs_channel_frame").
void BM_RenderViewWindowWallFrame(benchmark::State& state) {
  static const double oneChannelFrameSeconds = [] {
    WindowFrame frame = oneChannelFrame();
    return secondsPerRound([&] { frame.draw(); });
  }();
  WindowFrame frame = wallFrame();
  double seconds = 0.0;
  timed(state, [&] {
    const double start = threadSeconds();
    frame.draw();
    seconds += threadSeconds() - start;
  });
  state.counters["vs_channel_frame"] =
      seconds / static_cast<double>(state.iterations()) / oneChannelFrameSeconds;
}

// What the window's UI thread pays per redraw: the snapshot of the virtual box's output.
void BM_SnapshotVirtualBox(benchmark::State& state) {
  korvel2::link::VirtualClock clock;
  korvel2::sim::VirtualBox box(clock);
  const auto source = view::virtualBoxOutput(box);
  for (auto _ : state) {
    view::BoxOutput output = source->snapshot();
    benchmark::DoNotOptimize(output.channels[0]->xTable.data());
  }
}

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_PlainCopy)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWarpKernel)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWarped)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAllAdjustments)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMovingCursor)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWallQuarter)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderViewWindowFrame)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderViewWindowWallFrame)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotVirtualBox)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

}  // namespace
