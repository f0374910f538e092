#pragma once

#include <QWidget>
#include <cstdint>

#include "register_cells.h"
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
  // register cell, and selects the cell of register 0x00.
  void fillRegisterGrid();
  // Every register cell back to "00".
  void clearRegisterValues();
  // Shows `value` in the cell of register `address` as two upper-case hexadecimal digits.
  void showRegisterValue(std::uint8_t address, std::uint8_t value);

  // The text of the register cell in grid column `column` and row `row` (1..16 each).
  QString cellText(int column, int row) const;
  void setCellText(int column, int row, const QString& text);
  // Its hexadecimal value; a text that is not one throws std::invalid_argument, the
  // conversion error every number the tool reads from its grid can raise.
  int cellValue(int column, int row) const;

  // The bank the tool reads: the value in the cell of register 0x00, the chip's bank-select
  // register. A cell that does not hold a hexadecimal number throws std::invalid_argument.
  std::uint8_t bank() const;
  // The address of the selected cell's register.
  std::uint8_t selectedRegister() const;

  Ui::RegisterPage ui;
};

}  // namespace korvel2
