#pragma once

#include <QWidget>

#include "ui_warp_adjust_page.h"

namespace korvel2 {

// One page of the window's page control: the warp page: grid mode, point selection, step, grid
// moves, reset and undo, test pattern and Save to Box. The controls are laid out in
// warp_adjust_page.ui; the window reaches them through `ui`.
class WarpAdjustPage : public QWidget {
  Q_OBJECT

 public:
  explicit WarpAdjustPage(QWidget* parent = nullptr);

  Ui::WarpAdjustPage ui;
};

}  // namespace korvel2
