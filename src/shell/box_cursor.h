// The box's cursor and test pattern on the current channel: where the cursor stands (on the
// selected warp point or uniformity node), whether it shows, its colour, and the pattern. The
// pattern decides the cursor's colour, so the pattern list of the warp page is kept in step
// here too. Nothing is sent while no box is connected (the link's senders check).
#pragma once

#include "adjust/channel_picture.h"

class QComboBox;

namespace korvel2::link {
class DeviceLink;
}

namespace korvel2::warp {
class WarpModel;
}

namespace korvel2 {

class BoxCursor {
 public:
  // All must outlive the cursor. `patternList` is the warp page's CBPatternSel.
  BoxCursor(link::DeviceLink& link, warp::WarpModel& warp, const adjust::PictureSettings& picture,
            QComboBox& patternList);

  // The cursor on the default position of the selected warp point.
  void DrawCursor();
  void ShowCursor(bool show);
  // `flag` 0: the limit colour; otherwise the colour of the channel's test pattern.
  void SetCursorColor(int flag);
  // The cursor on the selected uniformity node.
  void DrawUniformityCursor();
  // Test pattern `patternIndex` (0 "Off" .. 7) on the box.
  void EnablePattern(int patternIndex);

  // The pattern list shows the channel's PatternIndex; that is no choice of the user, so its
  // change handler does not run and nothing is sent.
  void showPatternIndex();
  // What showing a page without pattern or cursor does first: the list shows the channel's
  // pattern, the box shows none and hides the cursor.
  void switchOffPatternAndCursor();

 private:
  int currentChannel() const;

  link::DeviceLink& m_link;
  warp::WarpModel& m_warp;
  const adjust::PictureSettings& m_picture;
  QComboBox& m_patternList;
};

}  // namespace korvel2
