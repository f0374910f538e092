#include "register_page.h"

#include <QTableWidgetItem>

namespace korvel2 {

namespace {

constexpr int kGridCells = 17;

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
}

}  // namespace korvel2
