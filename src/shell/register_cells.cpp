/*
 * Converts between register addresses and their cells in a 16-wide grid, formats values as at
 * least two upper-case hexadecimal digits, and parses cell text as an unprefixed hexadecimal
 * number. The parse result decides whether a caller throws with the message built here.
 */
#include "register_cells.h"

#include <cstdint>

namespace korvel2 {

namespace {

constexpr int kRegistersPerRow = 16;

}  // namespace

QString registerText(int value) {
  return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

int registerAddress(int column, int row) {
  // Columns and rows count from 1. Column 3, row 2 gives (2 - 1) * 16 + 2 = 18 (0x12), and
  // registerCell(18) returns that same cell.
  return (row - 1) * kRegistersPerRow + (column - 1);
}

RegisterCell registerCell(int address) {
  return {address % kRegistersPerRow + 1, address / kRegistersPerRow + 1};
}

std::optional<int> hexCellNumber(const QString& text) {
  if (text.isEmpty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9') {
      digit = u - u'0';
    } else if (u >= u'a' && u <= u'f') {
      digit = u - u'a' + 10;
    } else if (u >= u'A' && u <= u'F') {
      digit = u - u'A' + 10;
    }
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + digit;
    // This is checked after each digit, so the value can never grow past one digit beyond the
    // limit. "7FFFFFFF" converts, and "80000000" gives no value.
    if (value > 0x7FFFFFFF) {
      return std::nullopt;
    }
  }
  return static_cast<int>(value);
}

std::string cellConversionError(const QString& text) {
  return "'0x" + text.toStdString() + "' is not a valid integer value";
}

}  // namespace korvel2
