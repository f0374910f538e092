#include "controllers/register_controller.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "application.h"
#include "link/device_link.h"
#include "register_page.h"

namespace korvel2 {

namespace {

// A cell that holds no number stops the handler that reads it, and the user reads the
// conversion error in the application's error box. It is shown here rather than left to the
// application's last-resort catch, so it never unwinds through Qt's event delivery (which is
// not written for exceptions and leaks the events it was delivering).
template <typename Handler>
void showingCellErrors(Handler&& handler) {
  try {
    handler();
  } catch (const CellConversionError&) {
    showException(std::current_exception());
  }
}

// The register `steps` cells after (column, row), left to right and top to bottom, from the last
// register back to the first.
RegisterCell cellAfter(int column, int row, int steps) {
  return registerCell((registerAddress(column, row) + steps) % 256);
}

// The grid's cell editing as the tool sees it: every key typed in a cell editor (Enter
// confirms the edit before the grid takes it), and the edited text once the grid has stored it.
// The program's own changes of a cell never pass through here.
class RegisterCellDelegate : public QStyledItemDelegate {
 public:
  RegisterCellDelegate(RegisterController& controller, QObject* parent)
      : QStyledItemDelegate(parent), m_controller(controller) {}

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    QStyledItemDelegate::setModelData(editor, model, index);
    m_controller.RegGridSetEditText(index.column(), index.row(),
                                    model->data(index, Qt::EditRole).toString());
  }

 protected:
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      m_controller.RegGridKeyPress(static_cast<QKeyEvent*>(event)->key());
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }

 private:
  RegisterController& m_controller;
};

}  // namespace

RegisterController::RegisterController(WindowContext& context, RegisterPage& page, QObject* parent)
    : FeatureController(context, parent), m_page(page) {
  const Ui::RegisterPage& ui = m_page.ui;
  m_page.fillRegisterGrid();
  QTableWidget& grid = *ui.RegGrid;
  // Typing or F2 edits a cell; a double click reads the register instead.
  grid.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  grid.setItemDelegate(new RegisterCellDelegate(*this, &grid));
  connect(&grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    showingCellErrors([&] { RegGridSelectCell(column, row); });
  });
  connect(&grid, &QTableWidget::cellDoubleClicked, this,
          [this] { showingCellErrors([this] { RegGridDblClick(); }); });
  connect(ui.BtnReadBank, &QPushButton::clicked, this,
          [this] { showingCellErrors([this] { BtnReadBankClick(); }); });
  connect(ui.EdIntToHex, &QLineEdit::textChanged, this, &RegisterController::EdIntToHexChange);

  // The bit boxes' click handlers CBBit7Click .. CBBit0Click, one row per bit.
  const struct {
    const char* handler;
    QCheckBox* box;
    int bit;
  } bitBoxes[] = {{"CBBit7Click", ui.CBBit7, 7}, {"CBBit6Click", ui.CBBit6, 6},
                  {"CBBit5Click", ui.CBBit5, 5}, {"CBBit4Click", ui.CBBit4, 4},
                  {"CBBit3Click", ui.CBBit3, 3}, {"CBBit2Click", ui.CBBit2, 2},
                  {"CBBit1Click", ui.CBBit1, 1}, {"CBBit0Click", ui.CBBit0, 0}};
  for (const auto& row : bitBoxes) {
    m_bitBoxes[static_cast<std::size_t>(7 - row.bit)] = row.box;
    connect(row.box, &QCheckBox::clicked, this,
            [this, bit = row.bit] { showingCellErrors([&] { CBBitClick(bit); }); });
  }
}

void RegisterController::disconnected() {
  // The link has cleared its register flags; the grid forgets the values it showed.
  m_editCommitted = false;
  m_page.clearRegisterValues();
}

void RegisterController::RegGridSelectCell(int ACol, int ARow) {
  if (ACol < 1 || ARow < 1) {
    return;  // the headings cannot be selected
  }
  context().window.AppendLog(QStringLiteral("C:%1 R:%2").arg(ACol).arg(ARow));
  showSelection(ACol, ARow);
}

void RegisterController::showSelection(int column, int row) {
  const Ui::RegisterPage& ui = m_page.ui;
  ui.STBank->setText(QStringLiteral("0x") + m_page.cellText(1, 1));
  ui.STAddr->setText(QStringLiteral("0x") + registerText(registerAddress(column, row)));
  ui.STValue->setText(QStringLiteral("0x") + m_page.cellText(column, row));

  // A cell that is no number stops here with the boxes still held: they do nothing until a
  // later selection gets through.
  m_bitBoxesUpdating = true;
  const int value = m_page.cellValue(column, row);
  for (int bit = 7; bit >= 0; --bit) {
    m_bitBoxes[static_cast<std::size_t>(7 - bit)]->setChecked(((value >> bit) & 1) != 0);
  }

  // Little-endian from the selected register; the raw views show the most significant first.
  std::array<int, 4> bytes{};
  std::array<QString, 4> texts;
  for (int i = 0; i < 4; ++i) {
    const auto [c, r] = cellAfter(column, row, i);
    texts[static_cast<std::size_t>(i)] = m_page.cellText(c, r);
    bytes[static_cast<std::size_t>(i)] = m_page.cellValue(c, r);
  }
  const std::uint32_t two = static_cast<std::uint32_t>(bytes[0] + 256 * bytes[1]);
  const std::uint32_t four = static_cast<std::uint32_t>(bytes[0]) +
                             256U * static_cast<std::uint32_t>(bytes[1]) +
                             65536U * static_cast<std::uint32_t>(bytes[2]) +
                             16777216U * static_cast<std::uint32_t>(bytes[3]);
  ui.STRaw2Bytes->setText(texts[1] + QLatin1Char(' ') + texts[0]);
  ui.STDec2Bytes->setText(QString::number(two));
  ui.STRaw4Bytes->setText(texts[3] + QLatin1Char(' ') + texts[2] + QLatin1Char(' ') + texts[1] +
                          QLatin1Char(' ') + texts[0]);
  ui.STDec4Bytes->setText(QString::number(four));
  m_bitBoxesUpdating = false;
}

void RegisterController::RegGridKeyPress(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    m_editCommitted = true;
  }
}

void RegisterController::RegGridSetEditText(int ACol, int ARow, const QString& Value) {
  if (!m_editCommitted || ACol < 1 || ARow < 1) {
    return;  // plain typing is only kept by the grid
  }
  // A number above 255, or no number at all, writes 0.
  int value = 0;
  if (const std::optional<int> typed = hexCellNumber(Value); typed && *typed <= 0xFF) {
    value = *typed;
    if (value < 16) {
      m_page.setCellText(ACol, ARow, registerText(value));
    }
  } else {
    m_page.setCellText(ACol, ARow, QStringLiteral("00"));
  }
  const auto address = static_cast<std::uint8_t>(registerAddress(ACol, ARow));
  // The box acknowledges the write and the tool reads the register back, so the cell ends up
  // showing what the box holds.
  context().link.writeRegister(address, static_cast<std::uint8_t>(value));
  m_editCommitted = false;
}

void RegisterController::RegGridDblClick() {
  if (!context().Connected()) {
    return;
  }
  context().link.readRegister(m_page.bank(), m_page.selectedRegister());
}

void RegisterController::BtnReadBankClick() {
  if (!context().Connected()) {
    return;
  }
  context().link.readBank(m_page.bank());
}

void RegisterController::ReadBank2() {
  // Called by the link once the first half of the bank has arrived, not by a control.
  showingCellErrors([this] {
    if (context().Connected()) {
      context().link.ReadBank2(m_page.bank());
    }
  });
}

void RegisterController::CBBitClick(int bit) {
  if (m_bitBoxesUpdating) {
    return;
  }
  const QTableWidget& grid = *m_page.ui.RegGrid;
  const int column = std::max(grid.currentColumn(), 1);
  const int row = std::max(grid.currentRow(), 1);
  int value = m_page.cellValue(column, row) & ~(1 << bit);
  if (m_bitBoxes[static_cast<std::size_t>(7 - bit)]->isChecked()) {
    value |= 1 << bit;
  }
  m_editCommitted = true;
  RegGridSetEditText(column, row, registerText(value));
}

void RegisterController::EdIntToHexChange(const QString& text) {
  // A negative number shows as its 64-bit two's complement, 16 digits.
  bool converted = false;
  const qlonglong value = text.toLongLong(&converted, 10);
  m_page.ui.STIntToHex->setText(
      converted ? QStringLiteral("%1")
                      .arg(static_cast<qulonglong>(value), 8, 16, QLatin1Char('0'))
                      .toUpper()
                : QStringLiteral("00000000"));
}

void RegisterController::registerValues(std::span<const box::RegisterPair> pairs) {
  for (const box::RegisterPair& pair : pairs) {
    m_page.showRegisterValue(pair.address, pair.value);
  }
}

void RegisterController::registerWriteDone() {
  RegGridDblClick();
}

}  // namespace korvel2
