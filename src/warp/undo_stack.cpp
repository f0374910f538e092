/*
 * Each record is stored as five little-endian 32-bit fields in a 20-byte slot at the position.
 * Push writes the slot there and moves the position up one slot, and pop moves it down one slot
 * and reads that slot back.
 */
#include "warp/undo_stack.h"

#include "warp/little_endian.h"

namespace korvel2::warp {

void UndoRecordStack::push(const UndoRecord& record) {
  // The buffer only grows. After undos it already reaches past the position, so push overwrites
  // the old slot in place.
  if (bytes_.size() < position_ + kRecordSize) {
    bytes_.resize(position_ + kRecordSize);
  }
  const std::span<std::uint8_t> slot(bytes_.data() + position_, kRecordSize);
  putInt32LE(slot, 0, record.mode);
  putInt32LE(slot, 4, record.column);
  putInt32LE(slot, 8, record.row);
  putInt32LE(slot, 12, record.x);
  putInt32LE(slot, 16, record.y);
  position_ += kRecordSize;
}

std::optional<UndoRecord> UndoRecordStack::pop() {
  if (empty()) {
    return std::nullopt;
  }
  position_ -= kRecordSize;
  const std::span<const std::uint8_t> slot(bytes_.data() + position_, kRecordSize);
  return UndoRecord{getInt32LE(slot, 0), getInt32LE(slot, 4), getInt32LE(slot, 8),
                    getInt32LE(slot, 12), getInt32LE(slot, 16)};
}

// Unlike undoing, this drops the records above the position too.
void UndoRecordStack::clear() {
  bytes_.clear();
  position_ = 0;
}

}  // namespace korvel2::warp
