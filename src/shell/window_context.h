// What the feature controllers work on: the state the window owns (device link, warp model,
// picture settings, uniformity tables, clock), the box's cursor and pattern, and what the window
// itself does for them. Controllers get this instead of the window, so no handler can reach
// another feature's controls.
#pragma once

#include <QString>

#include "adjust/channel_picture.h"
#include "adjust/uniformity_tables.h"

namespace korvel2::link {
class Clock;
class DeviceLink;
}  // namespace korvel2::link

namespace korvel2::warp {
struct ChannelWarp;
class WarpModel;
}  // namespace korvel2::warp

namespace korvel2 {

class BoxCursor;

// What the window itself does that a feature may need: its channel handling, for the features
// that act across channels (the keyboard map selects and resets channels; loading a settings file
// shows the current channel again), and its diagnostic log.
class WindowActions {
 public:
  virtual ~WindowActions() = default;

  // Every setting of `channel` back to its default; leaves `channel` current.
  virtual void InitData(int channel) = 0;
  // The current channel's settings into every control.
  virtual void UpdataChannelData() = 0;
  // Makes `channel` current, as its channel button does.
  virtual void BtnChClick(int channel) = 0;
  // Bit n set for every channel n the box reported.
  virtual unsigned ChannelMask() const = 0;
  // One line of the diagnostic log.
  virtual void AppendLog(const QString& line) = 0;
  // What showing the current page does on the box (its cursor and pattern), again: after an
  // action that showed something else on the box, such as a camera alignment.
  virtual void showCurrentPageAgain() = 0;

  // Shows `text` in the window's non-modal warning, the one that also reports an exchange the
  // box left unanswered; a warning still open takes the new text instead of a second box
  // appearing, so an action that ended because the box stopped answering tells the user once.
  virtual void showWarning(const QString& text) = 0;
  // How many exchanges the box has left unanswered since the window was made, and the name of
  // the last one ("XTable chunk 27"): an action that waited for the box compares the count with
  // the one from before its wait.
  virtual int unansweredExchangeCount() const = 0;
  virtual QString lastUnansweredExchange() const = 0;

  // What the box keeps in its own storage, as the window last put it there: the current
  // channel was saved into map slot `slot` (0..9) or profile `profile` (0..4), or profile
  // `profile` was loaded into the current channel (the window then shows what it knows of it).
  virtual void savedToSlot(int slot) = 0;
  virtual void savedToProfile(int profile) = 0;
  virtual void loadedProfile(int profile) = 0;
};

struct WindowContext {
  link::DeviceLink& link;
  warp::WarpModel& warp;
  adjust::PictureSettings& picture;
  adjust::UniformityTables& uniformity;
  link::Clock& clock;
  BoxCursor& cursor;
  WindowActions& window;

  // The channel every command and every per-channel value refers to (kept by the link).
  int CurrentChannel() const;
  bool Connected() const;
  adjust::ChannelPicture& currentPicture() const;
  warp::ChannelWarp& currentWarp() const;
};

}  // namespace korvel2
