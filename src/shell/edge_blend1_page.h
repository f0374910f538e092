#pragma once

#include <QWidget>

#include "ui_edge_blend1_page.h"

namespace korvel2 {

// One page of the window's page control: the first edge-blend page: blend widths, blend gamma and
// black-level offsets. The controls are laid out in edge_blend1_page.ui; the window reaches them
// through `ui`.
class EdgeBlend1Page : public QWidget {
  Q_OBJECT

 public:
  explicit EdgeBlend1Page(QWidget* parent = nullptr);

  Ui::EdgeBlend1Page ui;
};

}  // namespace korvel2
