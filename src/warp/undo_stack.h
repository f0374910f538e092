// A channel's undo history: 20-byte records (five signed 32-bit little-endian fields) kept
// back to back in a growable byte buffer with a read/write position marking the top. There
// is no depth limit. Undoing steps the position back; the next push overwrites what lies
// above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvel2::warp {

struct UndoRecord {
  std::int32_t mode = 0;    // GridMode when the record was pushed
  std::int32_t column = 0;  // GridCursor when pushed
  std::int32_t row = 0;
  std::int32_t x = 0;  // the point's (or, in the corner mode, the corner's) offset before the move
  std::int32_t y = 0;
  friend bool operator==(const UndoRecord&, const UndoRecord&) = default;
};

class UndoRecordStack {
 public:
  static constexpr std::size_t kRecordSize = 20;

  void push(const UndoRecord& record);
  // The top record, consumed; nothing when the stack is empty.
  std::optional<UndoRecord> pop();
  // Empties the buffer: size and position 0.
  void clear();

  bool empty() const { return position_ < kRecordSize; }
  // Byte offset of the top, always a multiple of 20.
  std::size_t position() const { return position_; }
  std::size_t depth() const { return position_ / kRecordSize; }
  // The whole buffer, including records above the position left by earlier undos.
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  friend bool operator==(const UndoRecordStack&, const UndoRecordStack&) = default;

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace korvel2::warp
