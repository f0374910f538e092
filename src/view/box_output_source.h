// Where the projector view reads what the box outputs, and how it hears that this may have
// changed. A source is told of every report that crosses the link (it is a ReportObserver):
// with the virtual box it reads the box's own state (through box::StateReader); with real
// hardware it keeps a BoxMirror of the reports the program writes, so the view shows what was
// sent. The window has one code path for both.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "link/report_observer.h"
#include "view/box_output.h"

namespace korvel2::box {
class StateReader;
}

namespace korvel2::view {

class BoxOutputSource : public link::ReportObserver {
 public:
  using ChangeListener = std::function<void()>;

  // `listener` is called whenever a report may change what the box outputs: a command that
  // affectsOutput (once per applied transfer, never per chunk) or a reply that gives the
  // channels' sizes. It runs on the thread that saw the report (the writer thread for written
  // reports, the reader thread for received ones): take the snapshot from a queued call. Replacing the listener (or clearing it
  // with none) waits for a call in progress to end, so after it returns the old one is never
  // called again.
  void setChangeListener(ChangeListener listener);

  // What the box outputs now; a value, safe to take on any thread.
  virtual BoxOutput snapshot() const = 0;

  void reportWritten(const link::Report& report) final;
  void reportDelivered(const link::Report& report) final;
  void reportReceived(const link::Report& report) final;

 protected:
  // Whether the report may have changed what snapshot() gives: as it is about to be written,
  // once the box has it, and as a reply from the box.
  virtual bool written(const link::Report& report) = 0;
  virtual bool delivered(const link::Report&) { return false; }
  virtual bool received(const link::Report& report) = 0;

 private:
  void changed();

  std::mutex m_listenerMutex;
  ChangeListener m_listener;
};

// A box's own state, read with StateReader::inspect: the virtual box's (sim::VirtualBox is a
// StateReader). `box` must outlive the source.
std::unique_ptr<BoxOutputSource> virtualBoxOutput(const box::StateReader& box);

// A BoxMirror fed with every report written and the box's replies that give the channel sizes:
// the output of real hardware (or of any box), as far as the program told it.
std::unique_ptr<BoxOutputSource> mirroredBoxOutput();

}  // namespace korvel2::view
