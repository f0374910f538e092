// The hand-over between a worker thread and the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "link/ui_task_queue.h"

namespace korvel2::link {
namespace {

using namespace std::chrono_literals;

void waitUntilQueued(UiTaskQueue& queue) {
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (queue.waitingCount() == 0 && std::chrono::steady_clock::now() < giveUp) {
    queue.waitForTask(5ms);
  }
  ASSERT_EQ(queue.waitingCount(), 1u);
}

TEST(UiTaskQueueTest, StoppingAWaitingHandOverFreesTheWorkerAndDropsTheTask) {
  UiTaskQueue queue;
  std::atomic<bool> ran{false};
  std::atomic<bool> delivered{true};
  std::jthread worker(
      [&](std::stop_token stop) { delivered = queue.handOver([&] { ran = true; }, stop); });
  waitUntilQueued(queue);
  worker.request_stop();
  worker.join();  // returns although nobody drained
  EXPECT_FALSE(delivered);
  EXPECT_EQ(queue.drain(), 0u);
  EXPECT_FALSE(ran);
}

TEST(UiTaskQueueTest, AThrowingTaskStillReleasesItsWorker) {
  UiTaskQueue queue;
  std::atomic<bool> delivered{false};
  std::jthread worker([&](std::stop_token stop) {
    delivered = queue.handOver([] { throw std::runtime_error("dispatch failed"); }, stop);
  });
  waitUntilQueued(queue);
  EXPECT_THROW(queue.drain(), std::runtime_error);
  worker.join();
  EXPECT_TRUE(delivered);
}

TEST(UiTaskQueueTest, TasksBehindAThrowingOneAreWokenForAgain) {
  UiTaskQueue queue;
  bool laterRan = false;
  queue.post([] { throw std::runtime_error("handler failed"); });
  queue.post([&] { laterRan = true; });
  int wakes = 0;
  queue.setWakeCallback([&] { ++wakes; });
  const int wakesBefore = wakes;
  EXPECT_THROW(queue.drain(), std::runtime_error);
  EXPECT_EQ(wakes, wakesBefore + 1);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_TRUE(laterRan);
}

TEST(UiTaskQueueTest, TheWakeCallbackHearsOfEveryTaskAndOfTasksAlreadyWaiting) {
  UiTaskQueue queue;
  queue.post([] {});
  int wakes = 0;
  queue.setWakeCallback([&] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  queue.post([] {});
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(queue.drain(), 2u);
}

// What the UI thread does while it waits for the reader to end: it runs the reader's hand-overs
// (the reader may be blocked in one) and nothing else, so a device-change notice posted
// meanwhile waits for the next drain instead of re-entering the disconnect.
TEST(UiTaskQueueTest, WaitingForAWorkerRunsItsHandOversButNoPostedTask) {
  UiTaskQueue queue;
  std::vector<int> ran;
  queue.post([&] { ran.push_back(0); });
  std::atomic<bool> finished{false};
  std::jthread worker([&] {
    for (int report = 1; report <= 2; ++report) {
      queue.handOver([&ran, report] { ran.push_back(report); }, std::stop_token{});
    }
    finished = true;
    queue.notify();
  });
  queue.runHandOversUntil([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 0}));
}

}  // namespace
}  // namespace korvel2::link
