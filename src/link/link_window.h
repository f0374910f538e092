// What the link tells the main window, and the few things it asks of it. The link reports states
// (box present, connection up or down, what the box answered); how the window shows them is the
// window's business. The window implements it; the link calls it on the UI thread only.
#pragma once

#include <span>
#include <string_view>

#include "box/register_messages.h"
#include "link/box_information.h"
#include "link/exchange_table.h"
#include "link/report.h"

namespace korvel2::link {

class LinkWindow {
 public:
  virtual ~LinkWindow() = default;

  // One line of the link log (TntMemo1).
  virtual void appendLog(std::string_view line) = 0;
  // The box is among the HID devices (true) or not: whether a connection can be made.
  virtual void boxPresenceChanged(bool present) = 0;
  // A connection starts: the window takes its connected look. Called before the link counts as
  // connected, so nothing the window does now reaches the box.
  virtual void connecting() = 0;
  // True once a connection is up and its first requests are out; false whenever the link is not
  // connected any more (a disconnect, a device-list change, a box that could not be opened).
  virtual void connectionChanged(bool connected) = 0;

  // First step of a user disconnect, while the box is still connected: the window returns the
  // box to normal (BackToNormal with its enabled channel buttons) and empties the undo stacks.
  virtual void beforeDisconnect() = 0;
  // Resets the window to its unconnected look.
  virtual void DisConnect() = 0;

  // The box's information reply; InputResolution and BoxType are already stored.
  virtual void SetupChannel(const BoxInformation& information) = 0;
  // A resolution notice for the current channel; the records are already stored.
  virtual void inputResolutionChanged(const Resolution& input) = 0;
  virtual void outputResolutionChanged(const Resolution& output) = 0;

  // Register tool: the box acknowledged its write (0x2001).
  virtual void registerWriteDone() = 0;
  // Register tool: the box's (address, value) pairs (0x2002), at most 240.
  virtual void registerValues(std::span<const box::RegisterPair> pairs) = 0;
  // Register tool: the lower half of a bank has arrived; read the upper half (ReadBank2).
  virtual void ReadBank2() = 0;

  // An acknowledged exchange got no reply in time; `exchange` names it (also in the log).
  virtual void exchangeTimedOut(std::string_view exchange) = 0;
  // The link has work queued, waits for the box or is still writing (true), or has none left
  // (false). Called on each change only.
  virtual void linkBusyChanged(bool busy) { (void)busy; }

  // What the status line tells the user; a window that shows none may ignore them.
  // The box's version reply (also logged as "Ver :N").
  virtual void boxVersion(int version) { (void)version; }
  // A multi-step exchange advanced: `done` of `total` steps are answered. `subject` is the
  // channel (0..3) of a warp-table transfer or the slot (0..9) of a Save to Box.
  virtual void exchangeProgress(ExchangeKind kind, int subject, int done, int total) {
    (void)kind, (void)subject, (void)done, (void)total;
  }
  // A multi-step exchange got its last answer: the box applied a channel's tables or saved a
  // slot (same subjects as above). Not called for an exchange that timed out.
  virtual void exchangeEnded(ExchangeKind kind, int subject) { (void)kind, (void)subject; }
};

}  // namespace korvel2::link
