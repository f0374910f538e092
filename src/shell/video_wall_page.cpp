/*
 * Builds the video-wall page's controls from its generated form when constructed.
 */
#include "video_wall_page.h"

namespace korvel2 {

VideoWallPage::VideoWallPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
}

}  // namespace korvel2
