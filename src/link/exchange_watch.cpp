/*
 * Keeps one pending wait per acknowledged reply code in a fixed seven-slot array, and marks an
 * exchange kind stale when one of its waits expires. arm records a deadline and a label for a
 * code, and settle clears that wait when the reply arrives, unless its kind is stale. expire
 * clears overdue waits, marks their kinds stale and returns their labels. start clears the stale
 * mark for a kind. Codes outside the seven slots are never armed and always settle as fresh.
 */
#include "link/exchange_watch.h"

#include <algorithm>

#include "link/report.h"

namespace korvel2::link {

namespace {

// Where the wait for an acknowledged reply code is kept; kWaitSlots for codes nobody waits for.
std::size_t waitSlot(std::uint32_t replyCode) {
  // Register and query reply codes fall to the default. 7 equals kWaitSlots, so arm ignores them
  // and settle accepts them.
  switch (static_cast<ReplyCode>(replyCode)) {
    case ReplyCode::XTableChunkAccepted:
      return 0;
    case ReplyCode::YTableChunkAccepted:
      return 1;
    case ReplyCode::WarpTableApplied:
      return 2;
    case ReplyCode::UniGainChunkAccepted:
      return 3;
    case ReplyCode::UniBiasChunkAccepted:
      return 4;
    case ReplyCode::WarpMapSaved:
      return 5;
    case ReplyCode::ParameterAccepted:
      return 6;
    default:
      return 7;
  }
}

// The kind of the reply awaited in each slot.
constexpr std::array<ExchangeKind, 7> kSlotKind{ExchangeKind::WarpTable, ExchangeKind::WarpTable,
                                                ExchangeKind::WarpTable, ExchangeKind::SaveToBox,
                                                ExchangeKind::SaveToBox, ExchangeKind::SaveToBox,
                                                ExchangeKind::Parameter};

}  // namespace

// For example, what "XTable chunk" with an empty detail and number 3 gives "XTable chunk 3", while
// number -1 adds nothing.
std::string ExchangeWatch::Label::text() const {
  std::string text(what);
  if (!detail.empty()) {
    text += ' ';
    text += detail;
  }
  if (number >= 0) {
    text += ' ';
    text += std::to_string(number);
  }
  return text;
}

void ExchangeWatch::start(ExchangeKind kind) {
  if (kind != ExchangeKind::None) {
    stale_[static_cast<std::size_t>(kind)] = false;
  }
}

void ExchangeWatch::arm(std::uint32_t replyCode, Clock::TimePoint deadline, Label label) {
  const std::size_t slot = waitSlot(replyCode);
  if (slot < kWaitSlots) {
    waits_[slot] = {true, deadline, label};
  }
}

bool ExchangeWatch::settle(std::uint32_t replyCode) {
  const std::size_t slot = waitSlot(replyCode);
  if (slot >= kWaitSlots) {
    return true;
  }
  // A reply of a stale kind leaves its slot untouched and is reported as one to ignore.
  if (stale_[static_cast<std::size_t>(kSlotKind[slot])]) {
    return false;
  }
  waits_[slot].armed = false;
  return true;
}

std::vector<std::string> ExchangeWatch::expire(Clock::TimePoint now) {
  std::vector<const Wait*> expired;
  for (std::size_t slot = 0; slot < kWaitSlots; ++slot) {
    Wait& wait = waits_[slot];
    // A wait expires once its deadline is reached, including exactly at the deadline.
    if (wait.armed && wait.deadline <= now) {
      wait.armed = false;
      stale_[static_cast<std::size_t>(kSlotKind[slot])] = true;
      expired.push_back(&wait);
    }
  }
  // The stable sort keeps slot order among equal deadlines.
  std::stable_sort(expired.begin(), expired.end(),
                   [](const Wait* a, const Wait* b) { return a->deadline < b->deadline; });
  std::vector<std::string> labels;
  for (const Wait* wait : expired) {
    labels.push_back(wait->label.text());
  }
  return labels;
}

}  // namespace korvel2::link
