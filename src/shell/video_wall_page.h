#pragma once

#include <QWidget>

#include "ui_video_wall_page.h"

namespace korvel2 {

// One page of the window's page control: the video-wall page: resolutions, zoom, pan and overlap.
// The controls are laid out in video_wall_page.ui; the window reaches them through `ui`.
class VideoWallPage : public QWidget {
  Q_OBJECT

 public:
  explicit VideoWallPage(QWidget* parent = nullptr);

  Ui::VideoWallPage ui;
};

}  // namespace korvel2
