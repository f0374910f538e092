// A feature controller holds the connections and the handlers of one feature's controls (the
// warp page, the edge-blend pages, the video wall, ...). The window creates one of each, in the
// order its channel update shows them, and walks them for the steps every feature takes part
// in; a feature overrides the steps it has a part in.
#pragma once

#include <QObject>
#include <string_view>

#include "window_context.h"

namespace korvel2 {

class FeatureController : public QObject {
  Q_OBJECT

 public:
  explicit FeatureController(WindowContext& context, QObject* parent = nullptr);

  // Its part of InitData: the feature's defaults for `channel` that live outside the channel's
  // picture settings (the window resets those as a whole). Sends nothing.
  virtual void initChannel(int channel);
  // Its part of UpdataChannelData: shows the current channel's values in its controls. Setting
  // a control runs that control's change handler, as a user change would.
  virtual void showChannel();
  // Its part of the page show handlers: what showing `page` (a PageIndex) does on the box.
  virtual void pageShown(int page);
  // Its part of the last reports before a disconnect, while the link still sends: what it
  // switched on that the box should not keep showing.
  virtual void beforeDisconnect();
  // Its part of the window's reset to the unconnected look (DisConnect).
  virtual void disconnected();
  // The box reported a new output size for the current channel and the window laid the
  // channel's grid out anew: 2x2 mode, the cursor on the first point, nothing edited.
  virtual void gridLaidOut();
  // The box left `exchange` unanswered (the link's time-out); a feature that waits for the box
  // in an operation of its own passes it on.
  virtual void exchangeTimedOut(std::string_view exchange);

 protected:
  WindowContext& context() const { return m_context; }

 private:
  WindowContext& m_context;
};

}  // namespace korvel2
