// Work handed to the UI thread. Other threads post tasks (device-change notices) or hand a task
// over and block until it has run (each input report); the UI thread runs them in drain().
//
// The owner installs a wake callback that makes its event loop call drain() soon (the Qt window
// posts a queued call); an owner without an event loop drains from its own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace korvel2::link {

class UiTaskQueue {
 public:
  using Task = std::function<void()>;

  // Installed once by the owner; called on the posting thread after every new task, and at once
  // if tasks are already waiting.
  void setWakeCallback(std::function<void()> wake);

  // Queues `task` and returns.
  void post(Task task);

  // Queues `task` and blocks until the UI thread has run it (true). When `stop` is requested while
  // the task is still waiting in the queue, the hand-over is abandoned (false): the task never
  // runs, and the caller is free at once, so a UI thread that stops the caller never waits on it.
  bool handOver(Task task, std::stop_token stop);

  // UI thread: runs every waiting task in order; returns how many ran. A task that throws ends
  // the drain and the exception propagates; tasks still waiting are woken for again.
  std::size_t drain();

  // UI thread: like drain(), but runs only the hand-overs and leaves posted tasks queued, in
  // their order, for the next drain().
  std::size_t runHandOvers();
  // UI thread: runs hand-overs as they come until `done` holds. `done` is checked with the
  // queue's lock held, so it must be cheap and must not use the queue; whatever makes it true
  // calls notify() afterwards. An exception from a hand-over propagates as in drain().
  void runHandOversUntil(const std::function<bool()>& done);
  // Makes runHandOversUntil() check its condition again.
  void notify();

  // Blocks until a task is waiting or `timeout` has passed; true when one is waiting.
  bool waitForTask(std::chrono::milliseconds timeout);

  std::size_t waitingCount() const;

 private:
  enum class Phase { Waiting, Running, Done, Abandoned };
  struct HandOverState {
    Phase phase = Phase::Waiting;
  };
  struct Item {
    Task task;
    std::shared_ptr<HandOverState> handOver;  // null for posted tasks
  };

  void enqueue(Item item);
  std::size_t run(bool handOversOnly);
  // Takes the next task to run (skipping, and dropping, abandoned hand-overs); false if none.
  bool takeNext(bool handOversOnly, Item& item);
  bool handOverWaiting() const;  // with mutex_ held
  void wakeIfWaiting();

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Item> items_;
  std::function<void()> wake_;
};

}  // namespace korvel2::link
