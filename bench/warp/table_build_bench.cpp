// Cost of BuildWarpTables against the floor of the same work: one precomputed cubic
// evaluated per sample for x and one for y over the same 16-pixel sample lattice, stored as
// table words. Compare the times of each BuildWarpTables case with the Floor case of the same
// size in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "warp/local_spline.h"
#include "warp/table_sampling.h"
#include "warp/warp_model.h"

namespace {

namespace warp = korvel2::warp;

// A channel with a bent grid and a keystone, as after some editing.
warp::WarpModel editedModel(int mode, int width, int height) {
  warp::WarpModel model;
  model.SetGridMode(0, mode);
  if (!model.SetOutputResolution(0, width, height).ok()) {
    return model;
  }
  warp::ChannelWarp& channel = model.channel(0);
  channel.GridOffset[8][8] = {24, -16};
  channel.GridOffset[4][12] = {-10, 6};
  channel.GridOffset[12][4] = {8, 10};
  channel.WarpCornerOffset[1] = {-40, 12};
  channel.WarpCornerOffset[2] = {20, -8};
  model.RenewGrid(0);
  return model;
}

void BM_BuildWarpTables(benchmark::State& state) {
  const auto mode = static_cast<int>(state.range(0));
  const auto width = static_cast<int>(state.range(1));
  const auto height = static_cast<int>(state.range(2));
  warp::WarpModel model = editedModel(mode, width, height);
  if (!model.BuildWarpTables(0).ok()) {
    state.SkipWithError("the build failed");
    return;
  }
  for (auto _ : state) {
    warp::WarpStatus status = model.BuildWarpTables(0);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(model.XTable.data());
    benchmark::DoNotOptimize(model.YTable.data());
  }
}

// The irreducible part of a build: for every sample of the lattice, one cubic evaluated for
// source x (the cubic of the sample's table value s, as each horizontal sample line has its
// own) and one for source y (the cubic of the sample's table row r), each stored as a word.
void BM_Floor(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  const int lastRow = (width - 1) / warp::kSampleSpacing + 1;
  const int lastValue = (height - 1) / warp::kSampleSpacing + 1;
  std::array<warp::SplineSegment, warp::kTableRowValues> xCubics;
  std::array<warp::SplineSegment, warp::kTableRows> yCubics;
  for (int s = 0; s < warp::kTableRowValues; ++s) {
    xCubics[s] = {3.0f + 0.01f * s, 0.998f, 1.5e-5f, -2.0e-9f};
  }
  for (int r = 0; r < warp::kTableRows; ++r) {
    yCubics[r] = {-2.0f + 0.01f * r, 1.002f, -1.0e-5f, 3.0e-9f};
  }
  warp::WarpTable xTable{};
  warp::WarpTable yTable{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(xCubics.data());
    benchmark::DoNotOptimize(yCubics.data());
    for (int r = 0; r <= lastRow; ++r) {
      const auto xs = static_cast<float>(r * warp::kSampleSpacing);
      for (int s = 0; s <= lastValue; ++s) {
        const auto ys = static_cast<float>(s * warp::kSampleSpacing);
        xTable[warp::tableIndex(r, s)] = warp::tableWord(warp::evaluateSegment(xCubics[s], xs));
        yTable[warp::tableIndex(r, s)] = warp::tableWord(warp::evaluateSegment(yCubics[r], ys));
      }
    }
    benchmark::DoNotOptimize(xTable.data());
    benchmark::DoNotOptimize(yTable.data());
  }
}

// The machine is shared: with --benchmark_repetitions the fastest repetition is the figure
// least disturbed by other work.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_Floor)
    ->ComputeStatistics("min", fastest)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({1984, 1232});
BENCHMARK(BM_BuildWarpTables)
    ->ComputeStatistics("min", fastest)
    ->ArgNames({"mode", "width", "height"})
    ->Args({0, 1920, 1080})
    ->Args({1, 1920, 1080})
    ->Args({5, 1920, 1080})
    ->Args({6, 1920, 1080})
    ->Args({6, 1984, 1232});

}  // namespace
