// Cost of a simulated camera picture during an alignment, side by side with the renderer's
// cost of the channel it shows: the 2 x 1 example wall (a 1920 x 1080 camera, two 1920 x 1080
// channels), the cursor moving to another grid point before every picture, as in a capture.
// Read the ratios from one run's table: a picture against rendering the one channel whose
// cursor moved, and finding the cursor in the difference of two pictures.
#include <benchmark/benchmark.h>

#include <string>

#include "align/camera/scene.h"
#include "align/camera/simulated_camera.h"
#include "align/cursor_detection.h"
#include "view/box_output_source.h"
#include "view/channel_renderer.h"

namespace {

namespace align = korvel2::align;
namespace view = korvel2::view;

// A box whose output the benchmark sets.
class BenchOutput final : public view::BoxOutputSource {
 public:
  view::BoxOutput output;
  view::BoxOutput snapshot() const override { return output; }

 protected:
  bool written(const korvel2::link::Report&) override { return false; }
  bool received(const korvel2::link::Report&) override { return false; }
};

align::Scene exampleScene() {
  return align::readSceneFile(std::string(KORVEL2_SOURCE_DIR) + "/examples/align/wall-2x1.json")
      .value();
}

void twoChannels(BenchOutput& box) {
  box.output.channels[0] = view::defaultChannelOutput(0, 1920, 1080);
  box.output.channels[1] = view::defaultChannelOutput(1, 1920, 1080);
}

// Moves the cursor of CH 1 to the next of 81 grid points.
void moveCursor(BenchOutput& box, int step) {
  const int point = step % 81;
  box.output.channels[0]->cursor = {true, 8 + 236 * (point % 9), 8 + 132 * (point / 9),
                                    {0xFF, 0xFF, 0xFF}};
}

void BM_RenderOneChannel(benchmark::State& state) {
  view::ChannelOutput output = view::defaultChannelOutput(0, 1920, 1080);
  view::ChannelRenderer renderer;
  int step = 0;
  for (auto _ : state) {
    output.cursor = {true, 8 + 236 * (step % 9), 8 + 132 * (step / 9 % 9), {0xFF, 0xFF, 0xFF}};
    ++step;
    benchmark::DoNotOptimize(renderer.render(output));
  }
}
BENCHMARK(BM_RenderOneChannel)->Unit(benchmark::kMillisecond);

void BM_SimulatedPicture(benchmark::State& state) {
  BenchOutput box;
  twoChannels(box);
  align::SimulatedCamera camera(exampleScene(), box);
  camera.capture();  // the footprints and first renders, made once per scene
  int step = 0;
  for (auto _ : state) {
    moveCursor(box, step++);
    benchmark::DoNotOptimize(camera.capture());
  }
}
BENCHMARK(BM_SimulatedPicture)->Unit(benchmark::kMillisecond);

void BM_DetectCursor(benchmark::State& state) {
  BenchOutput box;
  twoChannels(box);
  align::SimulatedCamera camera(exampleScene(), box);
  const align::GreyImage hidden = camera.capture();
  moveCursor(box, 40);
  const align::GreyImage shown = camera.capture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(align::detectCursor(hidden, shown));
  }
}
BENCHMARK(BM_DetectCursor)->Unit(benchmark::kMillisecond);

}  // namespace
