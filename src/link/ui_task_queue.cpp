#include "link/ui_task_queue.h"

#include <algorithm>
#include <utility>

namespace korvel2::link {

void UiTaskQueue::setWakeCallback(std::function<void()> wake) {
  bool pending = false;
  {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
    pending = !items_.empty() && wake_;
  }
  if (pending) {
    wake_();
  }
}

void UiTaskQueue::enqueue(Item item) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    wake = wake_;
  }
  changed_.notify_all();
  if (wake) {
    wake();
  }
}

void UiTaskQueue::post(Task task) {
  enqueue({std::move(task), nullptr});
}

bool UiTaskQueue::handOver(Task task, std::stop_token stop) {
  auto state = std::make_shared<HandOverState>();
  enqueue({std::move(task), state});
  std::unique_lock lock(mutex_);
  // Wakes on completion, and through the stop token's callback on a stop request.
  changed_.wait(lock, stop, [&] { return state->phase == Phase::Done; });
  if (state->phase == Phase::Done) {
    return true;
  }
  if (state->phase == Phase::Waiting) {
    state->phase = Phase::Abandoned;  // drain() skips it
    return false;
  }
  // Already running on the UI thread: it will finish, and finishing does not depend on us.
  changed_.wait(lock, [&] { return state->phase == Phase::Done; });
  return true;
}

std::size_t UiTaskQueue::drain() {
  return run(false);
}

std::size_t UiTaskQueue::runHandOvers() {
  return run(true);
}

void UiTaskQueue::runHandOversUntil(const std::function<bool()>& done) {
  for (;;) {
    runHandOvers();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done() || handOverWaiting(); });
    if (done()) {
      return;
    }
  }
}

void UiTaskQueue::notify() {
  // Taking the lock orders this after a waiter's check of its condition: the wake is not lost.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

bool UiTaskQueue::handOverWaiting() const {
  return std::any_of(items_.begin(), items_.end(), [](const Item& item) {
    return item.handOver && item.handOver->phase == Phase::Waiting;
  });
}

bool UiTaskQueue::takeNext(bool handOversOnly, Item& item) {
  std::lock_guard lock(mutex_);
  for (auto it = items_.begin(); it != items_.end();) {
    if (!it->handOver) {
      if (handOversOnly) {
        ++it;
        continue;
      }
    } else if (it->handOver->phase == Phase::Abandoned) {
      it = items_.erase(it);
      continue;
    } else {
      it->handOver->phase = Phase::Running;
    }
    item = std::move(*it);
    items_.erase(it);
    return true;
  }
  return false;
}

std::size_t UiTaskQueue::run(bool handOversOnly) {
  std::size_t ran = 0;
  for (;;) {
    Item item;
    if (!takeNext(handOversOnly, item)) {
      return ran;
    }
    // The waiting thread is released even when the task throws, so an error on the UI thread
    // never leaves it blocked.
    struct ReleaseWaiter {
      UiTaskQueue& queue;
      HandOverState* state;
      ~ReleaseWaiter() {
        if (state == nullptr) {
          return;
        }
        {
          std::lock_guard lock(queue.mutex_);
          state->phase = Phase::Done;
        }
        queue.changed_.notify_all();
      }
    } release{*this, item.handOver.get()};
    try {
      item.task();
    } catch (...) {
      // The error ends this run and goes to the caller; the tasks behind it, a waiting
      // reader among them, get a wake of their own so they are not left behind.
      wakeIfWaiting();
      throw;
    }
    ++ran;
  }
}

void UiTaskQueue::wakeIfWaiting() {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
      return;
    }
    wake = wake_;
  }
  if (wake) {
    wake();
  }
}

bool UiTaskQueue::waitForTask(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return !items_.empty(); });
}

std::size_t UiTaskQueue::waitingCount() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const Item& item : items_) {
    if (!item.handOver || item.handOver->phase != Phase::Abandoned) {
      ++count;
    }
  }
  return count;
}

}  // namespace korvel2::link
