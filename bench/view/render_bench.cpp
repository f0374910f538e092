// Cost of rendering a channel's output against the floor of moving the same pixels: a plain
// copy of a 1920 x 1080 picture. Compare each Render case with PlainCopy in the same run; the
// ratio is what the view costs per pixel over touching it once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "link/clock.h"
#include "sim/virtual_box.h"
#include "view/box_output_source.h"
#include "view/channel_renderer.h"
#include "view/picture_averaging.h"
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

void renderLoop(benchmark::State& state, const view::ChannelOutput& output) {
  view::ChannelRenderer renderer;
  view::Picture picture;
  renderer.render(output, picture);  // the test card is drawn once, outside the timing
  for (auto _ : state) {
    renderer.render(output, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
}

void BM_RenderWarped(benchmark::State& state) {
  renderLoop(state, editedOutput());
}

void BM_RenderAllAdjustments(benchmark::State& state) {
  renderLoop(state, adjustedOutput());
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
  for (auto _ : state) {
    renderer.render(box, pictures, quarter);
    benchmark::DoNotOptimize(pictures[0].pixels.data());
    benchmark::ClobberMemory();
  }
}

// A frame of the projector window at its default size (one channel in about 790 x 440 pixels),
// as its render thread draws it: the layout, the channel rendered with the detail the budget
// allows (here every output pixel), then averaged down to the shown size.
void BM_RenderViewWindowFrame(benchmark::State& state) {
  view::BoxOutput box;
  box.outputResolution[0] = {kWidth, kHeight};
  box.channels[0] = adjustedOutput();
  view::ChannelRenderer renderer;
  view::Picture detailed;
  view::Picture shown;
  for (auto _ : state) {
    const view::ViewLayout layout =
        view::layOutView(box, view::ViewShows::CurrentChannel, 0, 790, 440);
    renderer.render(*box.channels[0], detailed,
                    {view::SourcePicture::TestCard, view::detailScale(layout, box)});
    shown.resize(layout.places[0].size.width, layout.places[0].size.height);
    view::averageDown(detailed, shown);
    benchmark::DoNotOptimize(shown.pixels.data());
    benchmark::ClobberMemory();
  }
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
BENCHMARK(BM_RenderWarped)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAllAdjustments)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWallQuarter)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderViewWindowFrame)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotVirtualBox)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

}  // namespace
