#include "view/box_output_source.h"

#include "box/state_reader.h"
#include "view/box_mirror.h"

namespace korvel2::view {
namespace {

bool givesChannelSizes(const link::Report& report) {
  const std::uint32_t code = link::replyCodeOf(report);
  return code == static_cast<std::uint32_t>(link::ReplyCode::Information) ||
         code == static_cast<std::uint32_t>(link::ReplyCode::OutputResolutionChanged);
}

class VirtualBoxOutput final : public BoxOutputSource {
 public:
  explicit VirtualBoxOutput(const box::StateReader& box) : m_box(box) {}

  BoxOutput snapshot() const override {
    BoxOutput output;
    m_box.inspect([&](const box::BoxProtocol& protocol) { output = boxOutputFrom(protocol); });
    return output;
  }

 protected:
  // The box acts on a report once the write has ended (a usb write takes 9 ms): reading its
  // state on the notice of the write to come could still find the old output.
  bool written(const link::Report&) override { return false; }
  bool delivered(const link::Report& report) override { return affectsOutput(report); }
  // The box's sizes are its own configuration; a reply that names them says they may have
  // changed (an output-resolution notice follows a change).
  bool received(const link::Report& report) override { return givesChannelSizes(report); }

 private:
  const box::StateReader& m_box;
};

class MirroredBoxOutput final : public BoxOutputSource {
 public:
  BoxOutput snapshot() const override { return m_mirror.snapshot(); }

 protected:
  bool written(const link::Report& report) override { return m_mirror.written(report); }
  bool received(const link::Report& report) override { return m_mirror.received(report); }

 private:
  BoxMirror m_mirror;
};

}  // namespace

void BoxOutputSource::setChangeListener(ChangeListener listener) {
  std::lock_guard lock(m_listenerMutex);
  m_listener = std::move(listener);
}

void BoxOutputSource::reportWritten(const link::Report& report) {
  if (written(report)) {
    changed();
  }
}

void BoxOutputSource::reportDelivered(const link::Report& report) {
  if (delivered(report)) {
    changed();
  }
}

void BoxOutputSource::reportReceived(const link::Report& report) {
  if (received(report)) {
    changed();
  }
}

void BoxOutputSource::changed() {
  // Held during the call, so that clearing the listener waits for a call in progress.
  std::lock_guard lock(m_listenerMutex);
  if (m_listener) {
    m_listener();
  }
}

std::unique_ptr<BoxOutputSource> virtualBoxOutput(const box::StateReader& box) {
  return std::make_unique<VirtualBoxOutput>(box);
}

std::unique_ptr<BoxOutputSource> mirroredBoxOutput() {
  return std::make_unique<MirroredBoxOutput>();
}

}  // namespace korvel2::view
