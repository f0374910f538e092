// Single commands: command words, ParameterCommands, RegisterWrites and RegisterReads. Every
// sender writes nothing unless Connected.
#include <stdexcept>
#include <string>

#include "link/device_link.h"
#include "link/table_chunks.h"

namespace korvel2::link {

namespace {

template <typename Codes>
std::string_view pick(const Codes& codes, int index, const char* what) {
  if (index < 0 || index >= static_cast<int>(codes.size())) {
    throw std::out_of_range(std::string(what) + " " + std::to_string(index) + " does not exist");
  }
  return codes[static_cast<std::size_t>(index)];
}

std::uint8_t channelByte(int channel) {
  return static_cast<std::uint8_t>(channel & 0xFF);
}

}  // namespace

// --- Command words ---------------------------------------------------------------------------

void DeviceLink::sendCommandWord(CommandWord word) {
  send([&](Report& report) { writeCommandWord(report, word); });
}

void DeviceLink::sendChannelCommand(CommandWord word, int channel) {
  send([&](Report& report) { writeChannelCommand(report, word, channelByte(channel)); });
}

void DeviceLink::sendChannelCommand(CommandWord word, int channel, std::uint8_t param) {
  send([&](Report& report) { writeChannelCommand(report, word, channelByte(channel), param); });
}

void DeviceLink::GetVersion() {
  sendCommandWord(CommandWord::GetVersion);
}

void DeviceLink::GetInformation() {
  sendChannelCommand(CommandWord::GetInformation, currentChannel_);
}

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
  sendChannelCommand(CommandWord::EdgeBlendMarker, currentChannel_, on ? 1 : 0);
}

void DeviceLink::ResetUniformity() {
  sendChannelCommand(CommandWord::ResetUniformity, currentChannel_);
}

void DeviceLink::SaveProfile(int profileIndex) {
  sendChannelCommand(CommandWord::SaveProfile, currentChannel_,
                     static_cast<std::uint8_t>(profileIndex));
}

void DeviceLink::LoadProfile(int profileIndex) {
  sendChannelCommand(CommandWord::LoadProfile, currentChannel_,
                     static_cast<std::uint8_t>(profileIndex));
}

// --- ParameterCommands -----------------------------------------------------------------------

void DeviceLink::SendParameterCommand(int channel, std::string_view code, const ValueField& field) {
  sendParameterCommand(channel, code, field);
}

bool DeviceLink::sendParameterCommand(int channel, std::string_view code, const ValueField& field,
                                      const Acknowledged* acknowledged) {
  return send(
      [&](Report& report) { writeParameterCommand(report, channelByte(channel), code, field); },
      acknowledged);
}

bool DeviceLink::sendBusyParameterCommand(std::string_view code, const ValueField& field) {
  static constexpr const ExchangeStep& kAccepted = exchangeStep(ReplyCode::ParameterAccepted);
  const Acknowledged busy{kAccepted, ExchangeSubject::coded(code), true};
  return sendParameterCommand(currentChannel_, code, field, &busy);
}

void DeviceLink::SendZoomCoommamd(int direction, int value) {
  SendParameterCommand(currentChannel_, pick(code::kZoom, direction, "zoom direction"),
                       EncodeParameterValue(value));
}

void DeviceLink::SendPanCoommamd(int direction, int value) {
  SendParameterCommand(currentChannel_, pick(code::kPan, direction, "pan direction"),
                       EncodeParameterValue(value));
}

void DeviceLink::SendOverLapCoommamd(int edge, int value) {
  sendBusyParameterCommand(pick(code::kOverLap, edge, "overlap edge"), EncodeParameterValue(value));
}

void DeviceLink::SetEdgeBlend(int side, int width) {
  sendBusyParameterCommand(pick(code::kEdgeBlend, side, "blend side"), EncodeParameterValue(width));
}

void DeviceLink::SetEdgeBlendShift(int side, int shift) {
  sendBusyParameterCommand(pick(code::kEdgeShift, side, "blend side"), EncodeParameterValue(shift));
}

void DeviceLink::SetBiasEdge(int corner, int value) {
  sendBusyParameterCommand(code::cornerCode(corner), EncodeParameterValue(value));
}

void DeviceLink::SetEdgeBlendGamma(GammaValue which, int value) {
  const bool sent = which == GammaValue::Gamma
                        ? sendBusyParameterCommand(code::kBlendGamma, encodeDecimalFraction(value))
                        : sendBusyParameterCommand(code::kBlendGain, EncodeParameterValue(value));
  if (sent) {
    clock_.delay(kBusyCommandWait);
  }
}

void DeviceLink::SetEdgeBlendBias(int tenths) {
  if (sendBusyParameterCommand(code::kBlendBias, encodeDecimalFraction(tenths))) {
    clock_.delay(kBusyCommandWait);
  }
}

void DeviceLink::SetEdgeBlendOffset(bool transition, int colour, int value) {
  const auto& codes = transition ? code::kTransOffset : code::kNonTransOffset;
  sendBusyParameterCommand(pick(codes, colour, "colour"), EncodeParameterValue(value));
}

void DeviceLink::SetColorGain(int colour, int value) {
  sendBusyParameterCommand(pick(code::kColorGain, colour, "colour"), EncodeParameterValue(value));
}

void DeviceLink::SetColorBias(int colour, int value) {
  sendBusyParameterCommand(pick(code::kColorBias, colour, "colour"), EncodeParameterValue(value));
}

void DeviceLink::SendResetCommand(int channel) {
  SendParameterCommand(channel, code::kResetChannel, fixedField("+001"));
}

void DeviceLink::SendVKYCommand() {
  SendParameterCommand(currentChannel_, code::kServiceKey, fixedField("W022"));
}

// --- RegisterWrites --------------------------------------------------------------------------

void DeviceLink::SendRegisterWrite(int channel, std::span<const RegisterPair> pairs) {
  send([&](Report& report) { writeRegisterWrite(report, channelByte(channel), pairs); });
}

void DeviceLink::EnablePattern(std::uint8_t patternCode) {
  SendRegisterWrite(currentChannel_, registers::pattern(patternCode));
}

void DeviceLink::ShowCursor(bool show) {
  SendRegisterWrite(currentChannel_, registers::cursorVisibility(show));
}

void DeviceLink::DrawCursor(std::uint16_t x, std::uint16_t y) {
  SendRegisterWrite(currentChannel_, registers::cursorPosition(x, y));
}

void DeviceLink::DrawUniformityCursor(std::uint16_t x, std::uint16_t y) {
  DrawCursor(x, y);
}

void DeviceLink::SetCursorColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  SendRegisterWrite(currentChannel_, registers::cursorColour(red, green, blue));
}

void DeviceLink::SetUniformityEnable(bool on) {
  SendRegisterWrite(currentChannel_, registers::uniformityEnable(on));
}

void DeviceLink::UpdateUniformity(int nodeIndex, int gain, int offset, std::uint8_t enable) {
  SendRegisterWrite(currentChannel_, registers::uniformityNode(nodeIndex, gain, offset, enable));
}

void DeviceLink::BackToNormal(unsigned enabledChannelButtons) {
  if (!connected_) {
    return;  // no wait either
  }
  const auto pairs = registers::backToNormal();
  for (int channel = 0; channel < 4; ++channel) {
    if ((enabledChannelButtons >> channel) & 1U) {
      SendRegisterWrite(channel, pairs);
    }
  }
  clock_.delay(kBackToNormalWait);
}

// --- Register tool ---------------------------------------------------------------------------

void DeviceLink::writeRegister(std::uint8_t address, std::uint8_t value) {
  const RegisterPair pair{address, value};
  if (send([&](Report& report) {
        writeRegisterWrite(report, channelByte(currentChannel_), std::span(&pair, 1));
      })) {
    registerReplyPending_ = true;
  }
}

bool DeviceLink::sendRegisterRead(std::uint8_t bank, std::span<const std::uint8_t> addresses) {
  return send([&](Report& report) {
    writeRegisterRead(report, channelByte(currentChannel_), bank, addresses);
  });
}

void DeviceLink::readRegister(std::uint8_t bank, std::uint8_t address) {
  if (sendRegisterRead(bank, std::span(&address, 1))) {
    registerReplyPending_ = true;
  }
}

void DeviceLink::readBank(std::uint8_t bank) {
  if (sendRegisterRead(bank, lowerBankAddresses())) {
    registerReplyPending_ = true;
    secondHalfPending_ = true;
  }
}

void DeviceLink::ReadBank2(std::uint8_t bank) {
  if (sendRegisterRead(bank, upperBankAddresses())) {
    registerReplyPending_ = true;
  }
}

}  // namespace korvel2::link
