// Single commands: command words, ParameterCommands, RegisterWrites and RegisterReads. Every
// sender writes nothing unless Connected; each command the box answers waits for its answer
// before the next one goes out. A command's values are taken when it is asked for, its bytes
// are filled in when its turn comes.
#include <stdexcept>
#include <string>
#include <vector>

#include "adjust/picture_parameters.h"
#include "box/cursor_registers.h"
#include "box/pattern_registers.h"
#include "box/table_chunks.h"
#include "box/uniformity_registers.h"
#include "link/device_link.h"

namespace korvel2::link {

namespace {

// Returns the code at index in a family of codes. A negative or too large index throws
// std::out_of_range with a message such as "zoom direction 5 does not exist", before anything is
// queued.
template <typename Codes>
std::string_view pick(const Codes& codes, int index, const char* what) {
  if (index < 0 || index >= static_cast<int>(codes.size())) {
    throw std::out_of_range(std::string(what) + " " + std::to_string(index) + " does not exist");
  }
  return codes[static_cast<std::size_t>(index)];
}

// Keeps only the low byte of the channel as the report carries it: 1 stays 1, and 257 becomes 1.
std::uint8_t channelByte(int channel) {
  return static_cast<std::uint8_t>(channel & 0xFF);
}

// The table row of a code that one of the named senders below picked; every such code has one.
adjust::PictureParameter rowOf(std::string_view code) {
  if (const auto row = adjust::pictureParameterByCode(code)) {
    return *row;
  }
  throw std::logic_error("no picture parameter has the code " + std::string(code));
}

// Each reference is resolved at compile time, so a reply code missing from kExchangeSteps makes
// exchangeStep fail to compile rather than fail at run time.
constexpr const ExchangeStep& kParameter = exchangeStep(ReplyCode::ParameterAccepted);
constexpr const ExchangeStep& kRegisterWrite = exchangeStep(ReplyCode::RegisterWriteDone);
constexpr const ExchangeStep& kRegisterRead = exchangeStep(ReplyCode::RegisterValues);
constexpr const ExchangeStep& kVersion = exchangeStep(ReplyCode::Version);
constexpr const ExchangeStep& kInformation = exchangeStep(ReplyCode::Information);

}  // namespace

// --- Command words ---------------------------------------------------------------------------

void DeviceLink::sendCommandWord(CommandWord word) {
  // Command words change the box's warp or storage: a warp transfer asked for later must not
  // be brought forward past them.
  send([word](Report& report) { box::writeCommandWord(report, word); }, {}, false);
}

// Like sendCommandWord, this passes no acknowledged step and false, so a warp transfer asked for
// later is not moved ahead of it. The channel byte is taken when the command is asked for, not
// when it is filled.
void DeviceLink::sendChannelCommand(CommandWord word, int channel) {
  send([word, channel = channelByte(channel)](
           Report& report) { box::writeChannelCommand(report, word, channel); },
       {}, false);
}

void DeviceLink::sendChannelCommand(CommandWord word, int channel, std::uint8_t param) {
  send([word, channel = channelByte(channel),
        param](Report& report) { box::writeChannelCommand(report, word, channel, param); },
       {}, false);
}

// Waits for the Version reply under the table's two-second time-out; this command carries no
// channel.
void DeviceLink::GetVersion() {
  send([](Report& report) { box::writeCommandWord(report, CommandWord::GetVersion); },
       {&kVersion, {}, false});
}

// The current channel is captured now, so a channel change made after this call does not change
// which channel's information is asked for.
void DeviceLink::GetInformation() {
  send(
      [channel = channelByte(currentChannel_)](Report& report) {
        box::writeChannelCommand(report, CommandWord::GetInformation, channel);
      },
      {&kInformation, {}, false});
}

// Only bits 0 and 1 of channel are kept, so 5 selects channel 1. The visible tab index goes as the
// parameter byte.
void DeviceLink::SelectChannel(int channel, int visibleTabIndex) {
  sendChannelCommand(CommandWord::SelectChannel, channel & 3,
                     static_cast<std::uint8_t>(visibleTabIndex));
}

void DeviceLink::ResetBoxWarp() {
  sendChannelCommand(CommandWord::ResetBoxWarp, currentChannel_);
}

void DeviceLink::SendAllResetCommand() {
  sendCommandWord(CommandWord::AllReset);
}

void DeviceLink::SetEdgeBlendMarker(bool on) {
  SetEdgeBlendMarker(currentChannel_, on);
}

void DeviceLink::SetEdgeBlendMarker(int channel, bool on) {
  sendChannelCommand(CommandWord::EdgeBlendMarker, channel, on ? 1 : 0);
}

void DeviceLink::ResetUniformity() {
  sendChannelCommand(CommandWord::ResetUniformity, currentChannel_);
}

// Only the low byte of profileIndex is sent, on the current channel; LoadProfile below packs it
// the same way.
void DeviceLink::SaveProfile(int profileIndex) {
  sendChannelCommand(CommandWord::SaveProfile, currentChannel_,
                     static_cast<std::uint8_t>(profileIndex));
}

void DeviceLink::LoadProfile(int profileIndex) {
  sendChannelCommand(CommandWord::LoadProfile, currentChannel_,
                     static_cast<std::uint8_t>(profileIndex));
}

// --- ParameterCommands -----------------------------------------------------------------------

void DeviceLink::SendParameterCommand(int channel, std::string_view code,
                                      const box::ValueField& field) {
  // The public form always waits for ParameterAccepted and never begins an exchange, and it drops
  // send's result.
  sendParameterCommand(channel, code, field, &kParameter, false);
}

// Returns what send returns, which SendPictureParameter uses to decide on its pause; begins marks
// the first step of an exchange.
bool DeviceLink::sendParameterCommand(int channel, std::string_view code,
                                      const box::ValueField& field, const ExchangeStep* step,
                                      bool begins) {
  // `code` is one of the static code texts, so the view of it stays valid in the queue.
  return send([channel = channelByte(channel), code,
               field](Report& report) { box::writeParameterCommand(report, channel, code, field); },
              {step, ExchangeSubject::coded(code), begins});
}

void DeviceLink::SendPictureParameter(int channel, const adjust::PictureParameter& row,
                                      std::int32_t value) {
  // The table row, not the caller, chooses the encoding: Tenths rows become a decimal fraction,
  // and all others a plain parameter value.
  const box::ValueField field = row.encoding == adjust::ValueEncoding::Tenths
                                    ? box::encodeDecimalFraction(value)
                                    : box::EncodeParameterValue(value);
  // The row's code is a static text of the table, so the view of it stays valid in the queue.
  if (sendParameterCommand(channel, row.code, field, &kParameter, false) && row.busyAfter) {
    // The pause follows only a command that send reports as accepted, and only for rows flagged
    // busyAfter.
    pause(kBusyCommandWait);
  }
}

// The named senders pick their parameter's code from a family by the index their callers know
// (a side, a colour, a direction); the table says how it is written and whether the box needs
// its pause after it.

void DeviceLink::SendZoomCoommamd(int direction, int value) {
  // Every named sender uses the current channel. pick checks the index before rowOf looks the code
  // up, and rowOf throws std::logic_error if a family code has no row.
  SendPictureParameter(currentChannel_, rowOf(pick(box::code::kZoom, direction, "zoom direction")),
                       value);
}

void DeviceLink::SendPanCoommamd(int direction, int value) {
  SendPictureParameter(currentChannel_, rowOf(pick(box::code::kPan, direction, "pan direction")),
                       value);
}

void DeviceLink::SendOverLapCoommamd(int edge, int value) {
  SendPictureParameter(currentChannel_, rowOf(pick(box::code::kOverLap, edge, "overlap edge")),
                       value);
}

void DeviceLink::SetEdgeBlend(int side, int width) {
  SendPictureParameter(currentChannel_, rowOf(pick(box::code::kEdgeBlend, side, "blend side")),
                       width);
}

void DeviceLink::SetEdgeBlendShift(int side, int shift) {
  SendPictureParameter(currentChannel_, rowOf(pick(box::code::kEdgeShift, side, "blend side")),
                       shift);
}

void DeviceLink::SetBiasEdge(int corner, int value) {
  SendPictureParameter(currentChannel_, rowOf(box::code::cornerCode(corner)), value);
}

// Any value other than GammaValue::Gamma selects the blend gain code.
void DeviceLink::SetEdgeBlendGamma(GammaValue which, int value) {
  SendPictureParameter(
      currentChannel_,
      rowOf(which == GammaValue::Gamma ? box::code::kBlendGamma : box::code::kBlendGain), value);
}

void DeviceLink::SetEdgeBlendBias(int tenths) {
  SendPictureParameter(currentChannel_, rowOf(box::code::kBlendBias), tenths);
}

void DeviceLink::SetEdgeBlendOffset(bool transition, int colour, int value) {
  // transition chooses between the two offset families, and colour then indexes the chosen one.
  const auto& codes = transition ? box::code::kTransOffset : box::code::kNonTransOffset;
  SendPictureParameter(currentChannel_, rowOf(pick(codes, colour, "colour")), value);
}

void DeviceLink::SetColorGain(int colour, int value) {
  SendPictureParameter(currentChannel_, rowOf(pick(box::code::kColorGain, colour, "colour")),
                       value);
}

void DeviceLink::SetColorBias(int colour, int value) {
  SendPictureParameter(currentChannel_, rowOf(pick(box::code::kColorBias, colour, "colour")),
                       value);
}

void DeviceLink::SendResetCommand(int channel) {
  // Sends a fixed text field instead of an encoded number, on the given channel rather than the
  // current one.
  SendParameterCommand(channel, box::code::kResetChannel, box::fixedField("+001"));
}

void DeviceLink::SendVKYCommand() {
  SendParameterCommand(currentChannel_, box::code::kServiceKey, box::fixedField("W022"));
}

// --- RegisterWrites --------------------------------------------------------------------------

void DeviceLink::SendRegisterWrite(int channel, std::span<const box::RegisterPair> pairs) {
  // The pairs are copied into the lambda because the report is filled only when the command's turn
  // comes, and the caller's span may be gone by then.
  send([channel = channelByte(channel),
        pairs = std::vector<box::RegisterPair>(pairs.begin(), pairs.end())](
           Report& report) { box::writeRegisterWrite(report, channel, pairs); },
       {&kRegisterWrite, {}, false});
}

void DeviceLink::EnablePattern(std::uint8_t patternCode) {
  SendRegisterWrite(currentChannel_, box::registers::pattern(patternCode));
}

void DeviceLink::ShowCursor(bool show) {
  SendRegisterWrite(currentChannel_, box::registers::cursorVisibility(show));
}

void DeviceLink::DrawCursor(std::uint16_t x, std::uint16_t y) {
  SendRegisterWrite(currentChannel_, box::registers::cursorPosition(x, y));
}

void DeviceLink::DrawUniformityCursor(std::uint16_t x, std::uint16_t y) {
  // The uniformity cursor is moved with the same registers as the ordinary cursor.
  DrawCursor(x, y);
}

void DeviceLink::SetCursorColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  SendRegisterWrite(currentChannel_, box::registers::cursorColour(red, green, blue));
}

void DeviceLink::SetUniformityEnable(bool on) {
  SendRegisterWrite(currentChannel_, box::registers::uniformityEnable(on));
}

void DeviceLink::UpdateUniformity(int nodeIndex, int gain, int offset, std::uint8_t enable) {
  SendRegisterWrite(currentChannel_,
                    box::registers::uniformityNode(nodeIndex, gain, offset, enable));
}

void DeviceLink::BackToNormal(unsigned enabledChannelButtons) {
  // When not connected, this returns before any write and also skips the pause.
  if (!connected_) {
    return;  // no pause either
  }
  const auto pairs = box::registers::backToNormal();
  // Bit n of enabledChannelButtons selects channel n for n from 0 to 3, so 0b0101 writes channels
  // 0 and 2. The same pairs go to each channel, and the single pause follows them all, even when
  // no bit is set.
  for (int channel = 0; channel < 4; ++channel) {
    if ((enabledChannelButtons >> channel) & 1U) {
      SendRegisterWrite(channel, pairs);
    }
  }
  pause(kBackToNormalWait);
}

// --- Register tool ---------------------------------------------------------------------------

void DeviceLink::writeRegister(std::uint8_t address, std::uint8_t value) {
  const box::RegisterPair pair{address, value};
  // The lambda holds its own copy of pair, so the one-element span built at fill time points into
  // the lambda, not into this stack frame.
  if (send([channel = channelByte(currentChannel_), pair](
               Report& report) { box::writeRegisterWrite(report, channel, std::span(&pair, 1)); },
           {&kRegisterWrite, {}, false})) {
    // The pending flag is set only when send accepts the write.
    registerReplyPending_ = true;
  }
}

bool DeviceLink::sendRegisterRead(std::uint8_t bank, std::span<const std::uint8_t> addresses) {
  return send([channel = channelByte(currentChannel_), bank,
               addresses = std::vector<std::uint8_t>(addresses.begin(), addresses.end())](
                  Report& report) { box::writeRegisterRead(report, channel, bank, addresses); },
              {&kRegisterRead, {}, false});
}

void DeviceLink::readRegister(std::uint8_t bank, std::uint8_t address) {
  // The span over the parameter is read only while sendRegisterRead copies it into its own vector.
  if (sendRegisterRead(bank, std::span(&address, 1))) {
    registerReplyPending_ = true;
  }
}

void DeviceLink::readBank(std::uint8_t bank) {
  // Reads the lower half of the bank and also marks the second half as pending; ReadBank2 sends
  // the upper half and sets only the reply flag.
  if (sendRegisterRead(bank, box::lowerBankAddresses())) {
    registerReplyPending_ = true;
    secondHalfPending_ = true;
  }
}

void DeviceLink::ReadBank2(std::uint8_t bank) {
  if (sendRegisterRead(bank, box::upperBankAddresses())) {
    registerReplyPending_ = true;
  }
}

}  // namespace korvel2::link
