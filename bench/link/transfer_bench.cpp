// A full warp-table transfer (85 acknowledged exchanges) against the virtual box through the real
// reader thread and hand-over, next to a bare two-thread ping-pong through the same hand-over.
// Both report time per exchange; the transfer should cost at most twice the ping-pong. The same
// transfer with the protocol trace writing to a file shows what the trace costs when it is on.
// The three run interleaved in repetitions by default, so load from elsewhere falls on all
// alike; compare the medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "link/clock.h"
#include "link/device_link.h"
#include "link/report_trace.h"
#include "link/ui_task_queue.h"
#include "quiet_window.h"
#include "sim/virtual_box.h"

namespace korvel2 {
namespace {

using namespace std::chrono_literals;

constexpr int kExchangesPerTransfer = 85;

void perExchange(benchmark::State& state) {
  state.counters["per_exchange"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kExchangesPerTransfer,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void transferWarpTables(benchmark::State& state, link::VirtualClock& clock,
                        std::vector<link::ReportObserver*> observers) {
  sim::VirtualBox box(clock);
  QuietWindow window;
  link::WarpTable x{};
  link::WarpTable y{};
  link::PerChannelUniformity gain{};
  link::PerChannelUniformity bias{};
  link::DeviceLink deviceLink(box, clock, window, {x, y, gain, bias, [](int) { return 0; }},
                              std::move(observers));
  link::UiTaskQueue& queue = deviceLink.uiQueue();
  queue.drain();
  deviceLink.LinkBtnClick();
  while (!window.setUp) {
    queue.waitForTask(1s);
    queue.drain();
  }
  for (auto _ : state) {
    deviceLink.SendTable();
    while (deviceLink.TransferBusy()) {
      queue.waitForTask(1s);
      queue.drain();
    }
  }
  perExchange(state);
}

void BM_WarpTableTransfer(benchmark::State& state) {
  link::VirtualClock clock;
  transferWarpTables(state, clock, {});
}
BENCHMARK(BM_WarpTableTransfer)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_WarpTableTransferTraced(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "korvel2_link_bench.trace";
  {
    link::VirtualClock clock;
    link::ReportTraceFile trace(path, clock);
    transferWarpTables(state, clock, {&trace});
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WarpTableTransferTraced)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HandOverPingPong(benchmark::State& state) {
  link::UiTaskQueue queue;
  int delivered = 0;
  std::jthread worker([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      queue.handOver([&] { ++delivered; }, stop);
    }
  });
  for (auto _ : state) {
    const int target = delivered + kExchangesPerTransfer;
    while (delivered < target) {
      queue.waitForTask(1s);
      queue.drain();
    }
  }
  worker.request_stop();
  worker.join();
  perExchange(state);
}
BENCHMARK(BM_HandOverPingPong)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvel2

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char repetitions[] = "--benchmark_repetitions=10";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  // Defaults first: flags given on the command line come later and win.
  args.insert(args.begin() + 1, {interleave, repetitions, aggregatesOnly});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
