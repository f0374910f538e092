/*
 * Runs camera captures on a std::jthread. capture() stores a job under the mutex and wakes the
 * thread, which takes the job, captures, and hands the job the picture or the exception's message.
 * The destructor requests stop and joins.
 */
#include "alignment/camera_worker.h"

#include <exception>
#include <utility>

namespace korvel2::alignment {

CameraWorker::CameraWorker(align::Camera& camera)
    : camera_(camera), thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

CameraWorker::~CameraWorker() {
  thread_.request_stop();
  thread_.join();
}

void CameraWorker::capture(Job job) {
  {
    std::lock_guard lock(mutex_);
    // A job still waiting is replaced, not queued, so only the last one stored runs.
    waiting_ = std::move(job);
  }
  wake_.notify_one();
}

void CameraWorker::run(std::stop_token stop) {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) {
        return;
      }
      job = std::move(*waiting_);
      waiting_.reset();
    }
    std::optional<align::GreyImage> picture;
    std::string problem;
    try {
      picture = camera_.capture();
    } catch (const std::exception& error) {
      problem = error.what();
    }
    job(std::move(picture), std::move(problem));
  }
}

}  // namespace korvel2::alignment
