// Takes camera pictures off the owner's thread. A capture can take a frame time or more (a real
// camera waits for a fresh exposure, the simulated one renders the box's output), and the window
// must stay responsive meanwhile: the worker captures, detects what it was asked to, and hands
// the outcome to a callback on its own thread; the caller posts it back to its thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "align/camera.h"

namespace korvel2::alignment {

class CameraWorker {
 public:
  // What the worker does with the picture, on the worker thread; a camera failure (an
  // exception from capture()) comes as `problem` with no picture.
  using Job = std::function<void(std::optional<align::GreyImage> picture, std::string problem)>;

  // `camera` must outlive the worker and is used only on the worker's thread.
  explicit CameraWorker(align::Camera& camera);
  // Waits for a capture in progress, then stops.
  ~CameraWorker();

  CameraWorker(const CameraWorker&) = delete;
  CameraWorker& operator=(const CameraWorker&) = delete;

  // Captures one picture (exposed after this call) and runs `job` with it. One at a time: the
  // caller asks for the next when the last one has been handed back.
  void capture(Job job);

 private:
  void run(std::stop_token stop);

  align::Camera& camera_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<Job> waiting_;
  std::jthread thread_;  // last: started once everything it uses exists
};

}  // namespace korvel2::alignment
