// The register tool, the engineering page for the box's chip registers: a grid of one bank's
// 256 registers, read from and written to the box, with the selected register's bits and the
// 16- and 32-bit numbers it starts shown beside it. The page stays hidden unless the program is
// started with --register-tool.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "box/register_messages.h"
#include "feature_controller.h"

class QCheckBox;

namespace korvel2 {

class RegisterPage;

class RegisterController : public FeatureController {
  Q_OBJECT

 public:
  RegisterController(WindowContext& context, RegisterPage& page, QObject* parent);

  void disconnected() override;

  // The handlers that read a cell stop at one that holds no number with CellConversionError;
  // the controls' connections (and ReadBank2) show it in the application's error box.
  //
  // A cell is selected: the log line, the bank, address and value texts, the bit boxes and the
  // 2- and 4-byte views of the registers from this one on.
  void RegGridSelectCell(int ACol, int ARow);
  // A key typed in the grid's cell editor: Enter confirms the edit (EditCommitted).
  void RegGridKeyPress(int key);
  // The grid reports a cell's edited text. Only a confirmed edit is written: the value is read
  // as hexadecimal (a text that is not a number from 0 to 255 writes 0 and the cell shows "00";
  // a value below 16 shows with two digits), sent for the selected register, and read back.
  void RegGridSetEditText(int ACol, int ARow, const QString& Value);
  // Reads the selected register from the box.
  void RegGridDblClick();
  // "Read Current Bank": registers 0x00..0x7F now, 0x81..0xFF when they have arrived.
  void BtnReadBankClick();
  void ReadBank2();
  // A bit box: the selected register with that bit set or cleared is written to the box.
  void CBBitClick(int bit);
  // The number typed in EdIntToHex, in hexadecimal.
  void EdIntToHexChange(const QString& text);

  // The box's answers to the tool's requests.
  void registerValues(std::span<const box::RegisterPair> pairs);
  void registerWriteDone();

 private:
  void showSelection(int column, int row);

  RegisterPage& m_page;
  // The bit boxes, bit 7 first, as the page shows them.
  std::array<QCheckBox*, 8> m_bitBoxes{};
  // Set by Enter in the cell editor and by a bit box; the next edit notification is written.
  bool m_editCommitted = false;
  // Set while the selection ticks the bit boxes, so their click handlers do nothing.
  bool m_bitBoxesUpdating = false;
};

}  // namespace korvel2
