#pragma once

#include <QWidget>

#include "ui_uniformity_page.h"

namespace korvel2 {

// One page of the window's page control: the uniformity page: node gain and offset, node cursor,
// update, reset and enable. The controls are laid out in uniformity_page.ui; the window reaches
// them through `ui`.
class UniformityPage : public QWidget {
  Q_OBJECT

 public:
  explicit UniformityPage(QWidget* parent = nullptr);

  Ui::UniformityPage ui;
};

}  // namespace korvel2
