#pragma once

#include <QWidget>

#include "ui_edge_blend2_page.h"

namespace korvel2 {

// One page of the window's page control: the second edge-blend page: blend shifts, corners and
// colour gain and offset. The controls are laid out in edge_blend2_page.ui; the window reaches them
// through `ui`.
class EdgeBlend2Page : public QWidget {
  Q_OBJECT

 public:
  explicit EdgeBlend2Page(QWidget* parent = nullptr);

  Ui::EdgeBlend2Page ui;
};

}  // namespace korvel2
