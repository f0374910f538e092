/*
 * Fills and reads the page's register grid, where row 0 and column 0 hold read-only headings and
 * the other 16 x 16 cells hold hexadecimal text. Addresses reach cells through registerCell and
 * registerAddress, and reads go through hexCellNumber, throwing CellConversionError on text that
 * does not convert. clearRegisterValues, showRegisterValue and setCellText use the items that
 * fillRegisterGrid creates, so that must run first.
 */
#include "register_page.h"

#include <QTableWidgetItem>
#include <algorithm>
#include <stdexcept>

namespace korvel2 {

namespace {

// This is one heading row or column plus 16 register rows or columns.
constexpr int kGridCells = 17;

QTableWidgetItem* makeCell(const QString& text, bool heading, const QPalette& palette) {
  auto* cell = new QTableWidgetItem(text);
  cell->setTextAlignment(Qt::AlignCenter);
  if (heading) {
    // Heading cells can be neither selected nor edited and look like a header.
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setBackground(palette.button());
  }
  return cell;
}

}  // namespace

RegisterPage::RegisterPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
}

void RegisterPage::fillRegisterGrid() {
  QTableWidget& grid = *ui.RegGrid;
  const QPalette& palette = grid.palette();
  grid.setItem(0, 0, makeCell(QString(), true, palette));
  for (int index = 1; index < kGridCells; ++index) {
    // Index r labels both row r and column r with r - 1. Row r holds registers from (r - 1) * 16,
    // and column c adds c - 1 to that.
    const QString heading = registerText(index - 1);
    grid.setItem(0, index, makeCell(heading, true, palette));
    grid.setItem(index, 0, makeCell(heading, true, palette));
  }
  for (int row = 1; row < kGridCells; ++row) {
    for (int column = 1; column < kGridCells; ++column) {
      grid.setItem(row, column, makeCell(QStringLiteral("00"), false, palette));
    }
  }
  // As in a string grid, the first cell after the headings starts selected.
  grid.setCurrentCell(1, 1);
}

void RegisterPage::clearRegisterValues() {
  for (int row = 1; row < kGridCells; ++row) {
    for (int column = 1; column < kGridCells; ++column) {
      ui.RegGrid->item(row, column)->setText(QStringLiteral("00"));
    }
  }
}

void RegisterPage::showRegisterValue(std::uint8_t address, std::uint8_t value) {
  // Address 0x12 (18) lands in column 3, row 2, one past the heading row and column.
  const RegisterCell cell = registerCell(address);
  ui.RegGrid->item(cell.row, cell.column)->setText(registerText(value));
}

QString RegisterPage::cellText(int column, int row) const {
  const QTableWidgetItem* cell = ui.RegGrid->item(row, column);
  return cell != nullptr ? cell->text() : QString();
}

void RegisterPage::setCellText(int column, int row, const QString& text) {
  ui.RegGrid->item(row, column)->setText(text);
}

int RegisterPage::cellValue(int column, int row) const {
  const QString text = cellText(column, row);
  const std::optional<int> value = hexCellNumber(text);
  if (!value) {
    throw CellConversionError(text);
  }
  return *value;
}

std::uint8_t RegisterPage::bank() const {
  // Only the low byte is kept, so a cell reading "1FF" gives bank 0xFF.
  return static_cast<std::uint8_t>(cellValue(1, 1) & 0xFF);
}

std::uint8_t RegisterPage::selectedRegister() const {
  // The current row or column is -1 when no cell is current and 0 on a heading. Both are clamped
  // to 1, so such a selection counts as the first register row or column.
  const int row = std::max(ui.RegGrid->currentRow(), 1);
  const int column = std::max(ui.RegGrid->currentColumn(), 1);
  return static_cast<std::uint8_t>(registerAddress(column, row));
}

}  // namespace korvel2
