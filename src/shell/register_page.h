#pragma once

#include <QWidget>

#include "ui_register_page.h"

namespace korvel2 {

// The engineering page for the box's chip registers: a 17 x 17 grid whose first row and first
// column are fixed heading cells, so cell (column c, row r) shows register (r - 1) * 16 + (c - 1)
// of the current bank, plus the bit boxes and the 16/32-bit views beside it.
// The controls are laid out in register_page.ui; the window reaches them through `ui`.
class RegisterPage : public QWidget {
  Q_OBJECT

 public:
  explicit RegisterPage(QWidget* parent = nullptr);

  // Writes the headings "00".."0F" into the fixed row and column and "00" into every
  // register cell.
  void fillRegisterGrid();

  Ui::RegisterPage ui;
};

}  // namespace korvel2
