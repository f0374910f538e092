// How the register tool's grid names registers and reads its cells.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

namespace korvel2 {

// A register value or address as the grid shows it: two upper-case hexadecimal digits.
QString registerText(int value);

// The register in grid column `column` and row `row` (1..16 each): (row - 1) * 16 + (column - 1).
int registerAddress(int column, int row);
// The grid cell (column, row) of register `address` (0..255).
struct RegisterCell {
  int column = 1;
  int row = 1;
};
RegisterCell registerCell(int address);

// A register cell's text read as the hexadecimal number "0x" + text: hexadecimal digits only
// (no sign, no blanks), at most what a signed 32-bit number holds. Empty when it does not
// convert.
std::optional<int> hexCellNumber(const QString& text);

// What the tool reports for a cell whose text does not convert.
std::string cellConversionError(const QString& text);

// Thrown where a cell that holds no number is read: the handler reading it stops there.
class CellConversionError : public std::invalid_argument {
 public:
  explicit CellConversionError(const QString& text)
      : std::invalid_argument(cellConversionError(text)) {}
};

}  // namespace korvel2
