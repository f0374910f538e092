// The link at the USB box's pace, as the window lives with it: the virtual box on the real clock
// with usb timing (each report takes 9 ms on the wire each way, and each write blocks for those
// 9 ms, as a hidraw write does).
//
// Prints, from one run:
// - the longest time the UI thread spent in one link call (asking for a transfer, or dispatching
//   one reply) during whole warp-table transfers, next to the 9 ms a single write blocks: the UI
//   thread must never wait for the wire;
// - the resident memory before and after many transfers asked for back to back (each a move's
//   worth of tables), with the box's recording off as in the program;
// - how often each of the process's threads woke up during a few seconds connected and idle.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "link/clock.h"
#include "link/device_link.h"
#include "quiet_window.h"
#include "sim/virtual_box.h"

namespace korvel2 {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

double milliseconds(Steady::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

// Voluntary and involuntary context switches of every thread of the process, summed.
long contextSwitches() {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

struct Rig {
  link::SystemClock clock;
  sim::VirtualBox box{clock, box::BoxConfig::fourChannelPreset(), sim::VirtualBoxTiming::usb()};
  QuietWindow window;
  link::WarpTable x{};
  link::WarpTable y{};
  link::PerChannelUniformity gain{};
  link::PerChannelUniformity bias{};
  link::DeviceLink deviceLink{box, clock, window, {x, y, gain, bias, [](int) { return 0; }}};
  Steady::duration longestCall{};

  // Runs the UI thread's side until `done`, timing each drain of the link's queue.
  template <typename Done>
  void runUntil(Done done) {
    link::UiTaskQueue& queue = deviceLink.uiQueue();
    while (!done()) {
      queue.waitForTask(100ms);
      const auto start = Steady::now();
      queue.drain();
      longestCall = std::max(longestCall, Steady::now() - start);
    }
  }

  void connect() {
    deviceLink.uiQueue().drain();
    deviceLink.LinkBtnClick();
    runUntil([&] { return window.setUp && deviceLink.idle(); });
  }
};

void transfersAtUsbPace() {
  Rig rig;
  rig.connect();
  rig.longestCall = {};
  constexpr int kTransfers = 3;
  const auto start = Steady::now();
  for (int transfer = 0; transfer < kTransfers; ++transfer) {
    const auto asked = Steady::now();
    rig.deviceLink.SendTable();
    rig.longestCall = std::max(rig.longestCall, Steady::now() - asked);
    rig.runUntil([&] { return rig.deviceLink.idle(); });
  }
  std::printf("warp-table transfer at usb pace       %8.1f ms each (85 exchanges)\n",
              milliseconds(Steady::now() - start) / kTransfers);
  std::printf("longest UI-thread link call           %8.2f ms   (one write blocks %d ms)\n",
              milliseconds(rig.longestCall), 9);
}

void memoryOverManyTransfers() {
  Rig rig;
  rig.connect();
  constexpr int kMoves = 5000;
  const long before = residentKilobytes();
  for (int move = 0; move < kMoves; ++move) {
    rig.x[static_cast<std::size_t>(move) % rig.x.size()] = static_cast<std::int16_t>(move);
    rig.deviceLink.SendTable();  // all but the newest wait and are replaced: latest wins
    rig.deviceLink.uiQueue().drain();
  }
  rig.runUntil([&] { return rig.deviceLink.idle(); });
  const long after = residentKilobytes();
  std::printf("resident memory, %d moves             %8ld kB -> %ld kB (%+ld kB)\n", kMoves,
              before, after, after - before);
}

void idleWakeUps() {
  Rig rig;
  rig.connect();
  std::this_thread::sleep_for(200ms);  // whatever the connection still had to say
  constexpr auto kIdle = 5s;
  const long before = contextSwitches();
  std::this_thread::sleep_for(kIdle);
  const long after = contextSwitches();
  std::printf("wake-ups while connected and idle     %8.1f per second (all threads)\n",
              static_cast<double>(after - before) / std::chrono::duration<double>(kIdle).count());
}

}  // namespace
}  // namespace korvel2

int main() {
  korvel2::transfersAtUsbPace();
  korvel2::memoryOverManyTransfers();
  korvel2::idleWakeUps();
  return 0;
}
