#include "link/exchange_watch.h"

#include <algorithm>
#include <utility>

#include "link/report.h"

namespace korvel2::link {

ExchangeKind exchangeKindOf(std::uint32_t replyCode) {
  switch (static_cast<ReplyCode>(replyCode)) {
    case ReplyCode::XTableChunkAccepted:
    case ReplyCode::YTableChunkAccepted:
    case ReplyCode::WarpTableApplied:
      return ExchangeKind::WarpTable;
    case ReplyCode::UniGainChunkAccepted:
    case ReplyCode::UniBiasChunkAccepted:
    case ReplyCode::WarpMapSaved:
      return ExchangeKind::SaveToBox;
    case ReplyCode::ParameterAccepted:
      return ExchangeKind::Parameter;
    default:
      return ExchangeKind::None;
  }
}

void ExchangeWatch::start(ExchangeKind kind) {
  stale_.erase(kind);
}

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

void ExchangeWatch::arm(std::uint32_t replyCode, Clock::TimePoint deadline, Label label) {
  armed_[replyCode] = {deadline, label};
}

bool ExchangeWatch::settle(std::uint32_t replyCode) {
  const ExchangeKind kind = exchangeKindOf(replyCode);
  if (kind == ExchangeKind::None) {
    return true;
  }
  if (stale_.contains(kind)) {
    return false;
  }
  armed_.erase(replyCode);
  return true;
}

std::vector<std::string> ExchangeWatch::expire(Clock::TimePoint now) {
  std::vector<std::pair<Clock::TimePoint, std::string>> expired;
  for (auto it = armed_.begin(); it != armed_.end();) {
    if (it->second.deadline <= now) {
      expired.emplace_back(it->second.deadline, it->second.label.text());
      stale_.insert(exchangeKindOf(it->first));
      it = armed_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(expired.begin(), expired.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> labels;
  for (auto& entry : expired) {
    labels.push_back(std::move(entry.second));
  }
  return labels;
}

}  // namespace korvel2::link
