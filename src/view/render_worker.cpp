#include "view/render_worker.h"

#include <exception>
#include <utility>

#include "view/picture_averaging.h"

namespace korvel2::view {

RenderWorker::RenderWorker(std::function<void()> frameReady)
    : m_frameReady(std::move(frameReady)),
      m_thread([this](std::stop_token stop) { run(std::move(stop)); }) {}

RenderWorker::~RenderWorker() {
  m_thread.request_stop();
  m_thread.join();
}

void RenderWorker::request(ViewRequest request) {
  {
    std::lock_guard lock(m_mutex);
    const std::optional<ViewRequest>& latest = m_waiting ? m_waiting : m_lastTaken;
    if (latest && *latest == request) {
      return;
    }
    // A request that turns the view back to what it showed last replaces the one waiting,
    // and then there is nothing to draw.
    if (m_waiting && m_lastTaken && *m_lastTaken == request) {
      m_waiting.reset();
      return;
    }
    m_waiting = std::move(request);
  }
  m_wake.notify_one();
}

std::optional<ViewFrame> RenderWorker::takeFrame() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_finished, std::nullopt);
}

bool RenderWorker::idle() const {
  std::lock_guard lock(m_mutex);
  return !m_waiting && !m_drawing && !m_finished;
}

void RenderWorker::run(std::stop_token stop) {
  while (true) {
    ViewRequest job;
    {
      std::unique_lock lock(m_mutex);
      if (!m_wake.wait(lock, stop, [this] { return m_waiting.has_value(); })) {
        return;  // stop requested
      }
      job = std::move(*m_waiting);
      m_waiting.reset();
      m_lastTaken = job;
      m_drawing = true;
    }
    ViewFrame frame = draw(job);
    {
      std::lock_guard lock(m_mutex);
      frame.number = ++m_framesDrawn;
      m_finished = std::move(frame);
      m_drawing = false;
    }
    m_frameReady();
  }
}

ViewFrame RenderWorker::draw(const ViewRequest& request) {
  ViewFrame frame;
  frame.shows = request.shows;
  frame.currentChannel = request.currentChannel;
  frame.outputResolution = request.box.outputResolution;
  try {
    frame.layout = layOutView(request.box, request.shows, request.currentChannel, request.areaWidth,
                              request.areaHeight);
    frame.detailScale = detailScale(frame.layout, request.box);
    for (const ChannelPlace& place : frame.layout.places) {
      const auto ch = static_cast<std::size_t>(place.channel);
      const ChannelOutput& output = *request.box.channels[ch];
      Picture& picture = frame.pictures[ch];
      if (frame.detailScale == frame.layout.scale) {
        m_renderers[ch].render(output, picture, {request.source, frame.layout.scale});
        continue;
      }
      // Toned after averaging: the tone model then runs on the shown pixels only, not on the
      // several output pixels behind each of them.
      m_renderers[ch].render(output, m_detail, {request.source, frame.detailScale, false});
      picture.resize(place.size.width, place.size.height);
      averageDown(m_detail, picture);
      m_renderers[ch].tone(output, picture);
    }
  } catch (const std::exception& error) {
    // The layout places only channels the renderer takes; should that ever fail, the view says
    // so instead of ending the program from this thread.
    frame.layout = {};
    frame.pictures = {};
    frame.problem = error.what();
  }
  return frame;
}

}  // namespace korvel2::view
