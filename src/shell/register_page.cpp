#include "register_page.h"

#include <QTableWidgetItem>
#include <algorithm>
#include <stdexcept>

namespace korvel2 {

namespace {

constexpr int kGridCells = 17;
constexpr int kRegistersPerRow = 16;

QString twoHexDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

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
    const QString heading = twoHexDigits(index - 1);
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
  const int row = address / kRegistersPerRow + 1;
  const int column = address % kRegistersPerRow + 1;
  ui.RegGrid->item(row, column)->setText(twoHexDigits(value));
}

std::uint8_t RegisterPage::bank() const {
  const QString text = ui.RegGrid->item(1, 1)->text();
  bool converted = false;
  const int value = text.toInt(&converted, 16);
  // Signs and blanks are no hexadecimal digits, though toInt would take them.
  if (!converted || text.isEmpty() || !text.front().isLetterOrNumber()) {
    throw std::invalid_argument("'0x" + text.toStdString() + "' is not a valid integer value");
  }
  return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t RegisterPage::selectedRegister() const {
  const int row = std::max(ui.RegGrid->currentRow(), 1);
  const int column = std::max(ui.RegGrid->currentColumn(), 1);
  return static_cast<std::uint8_t>((row - 1) * kRegistersPerRow + (column - 1));
}

}  // namespace korvel2
