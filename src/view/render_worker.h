// Draws the projector view's frames on a thread of its own, so a window stays responsive while
// a frame is rendered. Each channel is rendered with more detail than shown and averaged down
// (picture_averaging.h). Requests are coalesced: a new request replaces one that has not started
// yet, so while the box changes faster than frames can be drawn (an arrow key held on the warp
// page), the frames skip to the newest state instead of falling behind. A request equal to the
// one drawn last is dropped: it would draw the same frame.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "view/box_output.h"
#include "view/channel_renderer.h"
#include "view/view_layout.h"

namespace korvel2::view {

struct ViewRequest {
  BoxOutput box;
  ViewShows shows = ViewShows::CurrentChannel;
  int currentChannel = 0;
  int areaWidth = 0;  // pixels of the drawing area
  int areaHeight = 0;
  SourcePicture source = SourcePicture::TestCard;

  friend bool operator==(const ViewRequest&, const ViewRequest&) = default;
};

struct ViewFrame {
  std::uint64_t number = 0;  // 1 for the first frame drawn, then counting up
  ViewShows shows = ViewShows::CurrentChannel;
  int currentChannel = 0;
  // The channel sizes as the box reported them, for telling why a channel is not shown.
  std::array<link::Resolution, kBoxChannels> outputResolution{};
  ViewLayout layout;
  // The scale the channels were rendered at before being averaged down to the layout's
  // (picture_averaging.h); equal to it when they were rendered as shown.
  double detailScale = 0.0;
  // Each placed channel's picture (layout.places[i].size); 0 x 0 for the others.
  std::array<Picture, kBoxChannels> pictures;
  // Not empty when the frame could not be drawn; then nothing is placed.
  std::string problem;
};

class RenderWorker {
 public:
  // `frameReady` is called on the worker's thread after each frame is finished; it should only
  // hand the news over (a queued call) and let the frame be taken with takeFrame.
  explicit RenderWorker(std::function<void()> frameReady);
  // Lets a frame being drawn end, then stops the thread; frameReady is not called afterwards.
  ~RenderWorker();

  RenderWorker(const RenderWorker&) = delete;
  RenderWorker& operator=(const RenderWorker&) = delete;

  // Draws `request` next (see above).
  void request(ViewRequest request);
  // The newest finished frame, once; none when no frame was finished since the last call.
  std::optional<ViewFrame> takeFrame();
  // True when no request waits, none is being drawn and no finished frame waits to be taken.
  bool idle() const;

 private:
  void run(std::stop_token stop);
  ViewFrame draw(const ViewRequest& request);

  std::function<void()> m_frameReady;
  mutable std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::optional<ViewRequest> m_waiting;
  std::optional<ViewRequest> m_lastTaken;  // the request drawn last or being drawn
  bool m_drawing = false;
  std::optional<ViewFrame> m_finished;
  std::uint64_t m_framesDrawn = 0;
  // Used on the worker's thread only: each renderer keeps its channel's test card between
  // frames; the detailed picture is averaged down into the frame's.
  std::array<ChannelRenderer, kBoxChannels> m_renderers;
  Picture m_detail;
  std::jthread m_thread;  // last: it starts when everything above exists, stops first
};

}  // namespace korvel2::view
