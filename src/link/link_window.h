// What the link needs from the main window. The window implements it; the link calls it on the
// UI thread only.
#pragma once

#include <span>
#include <string_view>

#include "link/register_lists.h"
#include "link/report.h"

namespace korvel2::link {

// Localised text numbers of the LinkBtn captions.
inline constexpr int kTextConnect = 78;
inline constexpr int kTextDisConnect = 79;

class LinkWindow {
 public:
  virtual ~LinkWindow() = default;

  // One line of the link log (TntMemo1).
  virtual void appendLog(std::string_view line) = 0;
  virtual void setLinkButtonCaption(int localisedTextNumber) = 0;
  virtual void setLinkButtonEnabled(bool enabled) = 0;
  // Makes the first tab page active (its show handler runs).
  virtual void showFirstPage() = 0;
  // Gives the keyboard focus to the page control.
  virtual void focusPages() = 0;

  // First step of a user disconnect, while the box is still connected: the window returns the
  // box to normal (BackToNormal with its enabled channel buttons) and empties the undo stacks.
  virtual void beforeDisconnect() = 0;
  // Resets the window to its unconnected look.
  virtual void DisConnect() = 0;

  // The information reply 0x0002, still whole; InputResolution and BoxType are already stored.
  virtual void SetupChannel(const Report& informationReply) = 0;
  // A resolution notice for the current channel; the records are already stored.
  virtual void inputResolutionChanged(const Resolution& input) = 0;
  virtual void outputResolutionChanged(const Resolution& output) = 0;

  // Register tool: the box acknowledged its write (0x2001).
  virtual void registerWriteDone() = 0;
  // Register tool: the box's (address, value) pairs (0x2002), at most 240.
  virtual void registerValues(std::span<const RegisterPair> pairs) = 0;
  // Register tool: the lower half of a bank has arrived; read the upper half (ReadBank2).
  virtual void ReadBank2() = 0;

  // An acknowledged exchange got no reply in time; `exchange` names it (also in the log).
  virtual void exchangeTimedOut(std::string_view exchange) = 0;
};

}  // namespace korvel2::link
