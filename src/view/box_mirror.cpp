/*
 * Turns raw reports into fixed-size link::Report values and keeps two pieces of state under one
 * mutex. The first is a box::BoxProtocol driven by every written report. The second is the
 * per-channel resolutions taken from the box's information and resolution-change replies. snapshot
 * combines both through boxOutputFrom, so a reader sees one consistent copy of both.
 */
#include "view/box_mirror.h"

#include <algorithm>

namespace korvel2::view {
namespace {

link::Report toReport(std::span<const std::uint8_t> bytes) {
  link::Report report{};
  // Copies at most report.size() bytes into a value-initialised report, so a 3-byte span fills the
  // first three bytes and leaves the rest zero.
  std::copy_n(bytes.begin(), std::min(bytes.size(), report.size()), report.begin());
  return report;
}

}  // namespace

bool affectsOutput(const link::Report& command) {
  using link::CommandWord;
  // Any word value outside the listed enumerators falls out of the switch to the final return.
  switch (static_cast<CommandWord>(link::getU32(command, link::offset::kWord))) {
    case CommandWord::ResetBoxWarp:
    case CommandWord::AllReset:
    case CommandWord::EdgeBlendMarker:
    case CommandWord::ResetUniformity:
    case CommandWord::LoadProfile:
    case CommandWord::UpdateWarpTable:
    case CommandWord::RegisterWrite:
    case CommandWord::ParameterCommand:
      return true;
    case CommandWord::GetVersion:
    case CommandWord::GetInformation:
    case CommandWord::SelectChannel:
    case CommandWord::SaveWarpMap:
    case CommandWord::SaveProfile:
    case CommandWord::XTable:
    case CommandWord::YTable:
    case CommandWord::UniGainTable:
    case CommandWord::UniBiasTable:
    case CommandWord::RegisterRead:
      return false;
  }
  return false;  // a command word the box does not know changes nothing
}

// The mirror answers nothing, so what it claims about itself does not matter; its channel
// sizes come from the real box's replies.
BoxMirror::BoxMirror() : protocol_(box::BoxConfig{}) {}

bool BoxMirror::written(std::span<const std::uint8_t> bytes) {
  // The copy is made before locking, so the lock covers only the protocol step.
  const link::Report report = toReport(bytes);
  std::lock_guard lock(mutex_);
  // Every report is handled, not only those affectsOutput accepts, so chunked table data is
  // already in protocol_ when the command that applies it arrives.
  protocol_.handle(report);
  return affectsOutput(report);
}

bool BoxMirror::received(std::span<const std::uint8_t> bytes) {
  const link::Report report = toReport(bytes);
  const std::uint32_t code = link::replyCodeOf(report);
  if (code != static_cast<std::uint32_t>(link::ReplyCode::Information) &&
      code != static_cast<std::uint32_t>(link::ReplyCode::OutputResolutionChanged)) {
    // Other replies return here without taking the lock.
    return false;
  }
  const auto resolutions = link::readResolutions(report, link::offset::kPayload);
  std::lock_guard lock(mutex_);
  // True if any one channel differs from the stored array.
  const bool changed = resolutions != resolutions_;
  resolutions_ = resolutions;
  return changed;
}

BoxOutput BoxMirror::snapshot() const {
  std::lock_guard lock(mutex_);
  // The whole BoxOutput is built while locked, so it never shows a half-handled report.
  return boxOutputFrom(protocol_, resolutions_);
}

}  // namespace korvel2::view
