// The acknowledged commands of the protocol in one constant table: which reply each report
// waits for, which exchange it is a step of, how long the box may take and how a time-out
// names it. The box's replies carry only their code, and it answers in order: the link sends
// one acknowledged report at a time, so the code of a reply says whether it is the one the link
// waits for.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "link/clock.h"
#include "link/report.h"

namespace korvel2::link {

// What a step belongs to: the warp-table transfer (XTable, YTable, apply), the Save to Box
// sequence (UniGainTable, UniBiasTable, save into a slot, "WPM"), a single ParameterCommand, a
// register write or read, or a question (version, information).
enum class ExchangeKind : std::uint8_t { WarpTable, SaveToBox, Parameter, Register, Query };

// How long a step may wait for its reply.
inline constexpr std::chrono::seconds kReplyTimeout{2};
inline constexpr std::chrono::seconds kSaveSlotTimeout{10};  // the box writes its own storage

struct ExchangeStep {
  ReplyCode reply;
  ExchangeKind kind;
  Clock::Duration timeout;
  // What a time-out calls the step; the subject (chunk, channel, slot or code) follows it.
  std::string_view label;
};

inline constexpr std::array<ExchangeStep, 11> kExchangeSteps{{
    {ReplyCode::XTableChunkAccepted, ExchangeKind::WarpTable, kReplyTimeout, "XTable chunk"},
    {ReplyCode::YTableChunkAccepted, ExchangeKind::WarpTable, kReplyTimeout, "YTable chunk"},
    {ReplyCode::WarpTableApplied, ExchangeKind::WarpTable, kReplyTimeout, "apply warp table on CH"},
    {ReplyCode::UniGainChunkAccepted, ExchangeKind::SaveToBox, kReplyTimeout, "UniGainTable chunk"},
    {ReplyCode::UniBiasChunkAccepted, ExchangeKind::SaveToBox, kReplyTimeout, "UniBiasTable chunk"},
    {ReplyCode::WarpMapSaved, ExchangeKind::SaveToBox, kSaveSlotTimeout, "Save to Box slot"},
    {ReplyCode::ParameterAccepted, ExchangeKind::Parameter, kReplyTimeout, "ParameterCommand"},
    {ReplyCode::RegisterWriteDone, ExchangeKind::Register, kReplyTimeout, "RegisterWrite"},
    {ReplyCode::RegisterValues, ExchangeKind::Register, kReplyTimeout, "RegisterRead"},
    {ReplyCode::Version, ExchangeKind::Query, kReplyTimeout, "GetVersion"},
    {ReplyCode::Information, ExchangeKind::Query, kReplyTimeout, "GetInformation"},
}};

// Where the step that waits for `reply` sits in the table; the table's size for a code no step
// waits for.
constexpr std::size_t stepIndex(std::uint32_t reply) {
  std::size_t index = 0;
  while (index < kExchangeSteps.size() &&
         static_cast<std::uint32_t>(kExchangeSteps[index].reply) != reply) {
    ++index;
  }
  return index;
}

// The step that waits for `reply`; null for a code no step waits for.
inline const ExchangeStep* stepAwaiting(std::uint32_t reply) {
  const std::size_t index = stepIndex(reply);
  return index < kExchangeSteps.size() ? &kExchangeSteps[index] : nullptr;
}

// The step that waits for `reply`, for codes the table holds (checked when compiled).
consteval const ExchangeStep& exchangeStep(ReplyCode reply) {
  const std::size_t index = stepIndex(static_cast<std::uint32_t>(reply));
  if (index == kExchangeSteps.size()) {
    throw "no exchange step waits for this reply code";
  }
  return kExchangeSteps[index];
}

}  // namespace korvel2::link
