/*
 * Emulates the box's end of the link. handle reads each report's command word, updates per-channel
 * state, map slots and profiles, and builds any reply with makeReply. Warp and uniformity tables
 * arrive in chunks into shared upload buffers that later commands copy. UpdateWarpTable moves the
 * warp buffers into a channel. SaveWarpMap stores a channel's applied tables with the current
 * uniformity buffers into a slot, so chunks have to arrive before those commands. A channel number
 * past the fourth is dropped by most channel commands, answered with zeros by a register read and
 * counted by a ParameterCommand.
 */
#include "box/box_protocol.h"

#include <algorithm>
#include <string>

#include "box/parameter_command.h"
#include "box/register_messages.h"
#include "box/table_chunks.h"

namespace korvel2::box {

using link::CommandWord;
using link::ReplyCode;
using link::Report;
namespace offset = link::offset;
namespace field = link::field;

// Starts from a value-initialised report, so every byte except the command word is zero; callers
// then fill their own fields.
Report makeReply(ReplyCode code) {
  Report reply{};
  link::putU32(reply, offset::kWord, static_cast<std::uint32_t>(code));
  return reply;
}

BoxProtocol::BoxProtocol(BoxConfig config) : config_(config) {}

// Returns null for channel 4 and above so each caller can skip the command; the byte is unsigned,
// so there is no negative case.
ChannelState* BoxProtocol::channelAt(std::uint8_t channel) {
  return channel < channels_.size() ? &channels_[channel] : nullptr;
}

std::optional<Report> BoxProtocol::handle(const Report& command) {
  // A word that matches no case falls out of the switch to the final nullopt.
  switch (static_cast<CommandWord>(link::getU32(command, offset::kWord))) {
    case CommandWord::GetVersion:
      return versionReply();
    case CommandWord::GetInformation:
      return informationReply();
    case CommandWord::SelectChannel:
      // The mask keeps the selected channel in 0..3 (byte 6 selects 2), while the tab index is
      // stored unchecked.
      selectedChannel_ = command[field::select_channel::kChannel] & 3;
      selectedTab_ = command[field::select_channel::kTabIndex];
      return std::nullopt;
    // Clearing the optionals leaves the channel with no applied tables; the upload buffers are
    // untouched, so a later UpdateWarpTable can apply them again.
    case CommandWord::ResetBoxWarp:
      if (ChannelState* channel = channelAt(command[field::channel_command::kChannel])) {
        channel->appliedX.reset();
        channel->appliedY.reset();
      }
      return std::nullopt;
    case CommandWord::AllReset:
      // Replaces all four channels with default states (registers zeroed, uniformity reset) but
      // keeps slots, profiles, upload buffers and the selection.
      channels_ = {};
      return std::nullopt;
    case CommandWord::EdgeBlendMarker:
      if (ChannelState* channel = channelAt(command[field::edge_blend_marker::kChannel])) {
        channel->marker = command[field::edge_blend_marker::kOn];
      }
      return std::nullopt;
    case CommandWord::ResetUniformity:
      if (ChannelState* channel = channelAt(command[field::channel_command::kChannel])) {
        channel->resetUniformity();
      }
      return std::nullopt;
    // Answered even when the channel or slot is out of range and nothing was saved.
    case CommandWord::SaveWarpMap:
      saveMapSlot(command);
      return makeReply(ReplyCode::WarpMapSaved);
    // Both words share one handler, which tells them apart by reading the word again.
    case CommandWord::SaveProfile:
    case CommandWord::LoadProfile:
      useProfile(command);
      return std::nullopt;
    case CommandWord::XTable:
      readWarpChunk(command, uploadX_);
      return makeReply(ReplyCode::XTableChunkAccepted);
    case CommandWord::YTable:
      readWarpChunk(command, uploadY_);
      return makeReply(ReplyCode::YTableChunkAccepted);
    case CommandWord::UpdateWarpTable:
      applyWarpTables(command);
      return makeReply(ReplyCode::WarpTableApplied);
    case CommandWord::UniGainTable:
      readUniformityChunk(command, uploadGain_);
      return makeReply(ReplyCode::UniGainChunkAccepted);
    case CommandWord::UniBiasTable:
      readUniformityChunk(command, uploadBias_);
      // The enable byte is taken only with the last bias chunk, so an upload that stops early
      // keeps the previous enable value.
      if (command[field::uniformity_chunk::kChunk] + 1 ==
          static_cast<int>(link::kUniformityChunks)) {
        uploadEnable_ = command[field::uniformity_chunk::kEnable];
      }
      return makeReply(ReplyCode::UniBiasChunkAccepted);
    case CommandWord::RegisterWrite:
      writeRegisters(command);
      return makeReply(ReplyCode::RegisterWriteDone);
    case CommandWord::RegisterRead:
      // Always answers, even for an unknown channel, whose registers then read as zero.
      return readRegisters(command);
    case CommandWord::ParameterCommand:
      acceptParameterCommand(command);
      return makeReply(ReplyCode::ParameterAccepted);
  }
  return std::nullopt;  // unknown command words go unanswered
}

void BoxProtocol::useProfile(const Report& command) {
  ChannelState* channel = channelAt(command[field::profile::kChannel]);
  const std::uint8_t index = command[field::profile::kProfileIndex];
  // Five profiles, indices 0..4; any other index or channel is dropped silently.
  if (channel == nullptr || index >= profiles_.size()) {
    return;
  }
  // Saving copies the whole channel state, registers and tables included; loading restores only a
  // profile that was saved, so loading an empty one leaves the channel as it is.
  if (link::getU32(command, offset::kWord) ==
      static_cast<std::uint32_t>(CommandWord::SaveProfile)) {
    profiles_[index] = {true, *channel};
  } else if (profiles_[index].saved) {
    *channel = profiles_[index].state;
  }
}

Report BoxProtocol::versionReply() const {
  using namespace field::version_reply;
  Report reply = makeReply(ReplyCode::Version);
  reply[kHigh] = config_.version[0];
  reply[kMiddle] = config_.version[1];
  reply[kLow] = config_.version[2];
  return reply;
}

Report BoxProtocol::informationReply() const {
  using namespace field::information_reply;
  Report reply = makeReply(ReplyCode::Information);
  reply[kEdgeBlendCapable] = config_.edgeBlendCapability;
  link::putU16(reply, kBoxType, config_.boxType);
  std::array<link::Resolution, 4> outputs{};
  std::array<link::Resolution, 4> inputs{};
  // Channels that are not present keep zeroed resolution records, so the reply always carries four
  // entries.
  for (std::size_t n = 0; n < 4; ++n) {
    if (config_.channels[n].present) {
      outputs[n] = config_.channels[n].output;
      inputs[n] = config_.channels[n].input;
    }
  }
  link::writeResolutions(reply, kOutputResolutions, outputs);
  link::writeResolutions(reply, kInputResolutions, inputs);
  return reply;
}

Report BoxProtocol::resolutionNotice(ReplyCode code, int channel) const {
  Report notice = makeReply(code);
  notice[field::resolution_notice::kChannel] = static_cast<std::uint8_t>(channel);
  std::array<link::Resolution, 4> records{};
  for (std::size_t n = 0; n < 4; ++n) {
    const ChannelSetup& setup = config_.channels[n];
    if (setup.present) {
      // InputResolutionChanged reports the inputs; any other code reports the outputs.
      records[n] = code == ReplyCode::InputResolutionChanged ? setup.input : setup.output;
    }
  }
  link::writeResolutions(notice, field::resolution_notice::kResolutions, records);
  return notice;
}

void BoxProtocol::setInputResolution(int channel, link::Resolution resolution) {
  // at() throws std::out_of_range for a channel outside 0..3, unlike the silent drop of the report
  // handlers.
  config_.channels.at(channel).input = resolution;
}

void BoxProtocol::setOutputResolution(int channel, link::Resolution resolution) {
  config_.channels.at(channel).output = resolution;
}

void BoxProtocol::applyWarpTables(const Report& command) {
  // The channel here is a 32-bit field compared unmasked, so 0x100 is rejected rather than
  // wrapping to channel 0.
  const std::uint32_t channel = link::getU32(command, field::apply_warp_table::kChannel);
  if (channel < channels_.size()) {
    channels_[channel].appliedX = uploadX_;
    channels_[channel].appliedY = uploadY_;
  }
}

void BoxProtocol::saveMapSlot(const Report& command) {
  const std::uint8_t channelNumber = command[field::save_warp_map::kChannel];
  const ChannelState* channel = channelAt(channelNumber);
  const std::uint8_t slot = command[field::save_warp_map::kSlot];
  if (channel == nullptr || slot >= slots_.size()) {
    return;
  }
  // The slot pairs the channel's applied warp tables with the current uniformity upload buffers,
  // not the channel's own gain and bias; warp tables never applied stay empty in the slot.
  slots_[slot] = {true,        channelNumber, channel->appliedX, channel->appliedY,
                  uploadGain_, uploadBias_,   uploadEnable_};
}

void BoxProtocol::writeRegisters(const Report& command) {
  ChannelState* channel = channelAt(command[field::register_write::kChannel]);
  if (channel == nullptr) {
    return;
  }
  // Pairs apply in order, so a bank pair affects only the pairs after it, and the selected bank
  // persists in the channel between reports.
  for (const box::RegisterPair& pair : box::readRegisterWrite(command)) {
    writeRegister(*channel, pair.address, pair.value);
  }
}

void BoxProtocol::writeRegister(ChannelState& channel, std::uint8_t address, std::uint8_t value) {
  // Address 0 only switches the bank and is never stored, keeping RegisterBanks' rule.
  if (address == 0x00) {
    channel.selectedBank = value;  // the bank-select register
    return;
  }
  if (channel.selectedBank == uniformity_register::kBank) {
    // In the uniformity bank each write also feeds nodeWrite; when it yields a node, that node's
    // gain and offset go into the channel's tables at its index, and the raw byte is still stored
    // below.
    if (const auto node = channel.nodeWrite.take(address, value)) {
      channel.uniformityGain[static_cast<std::size_t>(node->index)] = node->node.gain;
      channel.uniformityBias[static_cast<std::size_t>(node->index)] = node->node.offset;
    }
  }
  channel.reg(channel.selectedBank, address) = value;
}

Report BoxProtocol::readRegisters(const Report& command) const {
  namespace read = field::register_read;
  namespace reply_field = field::register_reply;
  Report reply = makeReply(ReplyCode::RegisterValues);
  const std::uint8_t channelByte = command[read::kChannel];
  // Clamped to 240 so the loop stays inside the payload.
  const std::size_t count =
      std::min<std::size_t>(command[read::kAddressCount], box::kMaxRegisterPairs);
  // Reads use the command's own bank byte, not the channel's selected bank, and leave selectedBank
  // unchanged.
  const std::uint8_t bank = command[read::kBank];
  reply[reply_field::kChannel] = channelByte;
  reply[reply_field::kPairCount] = static_cast<std::uint8_t>(count);
  const ChannelState* channel = channelByte < channels_.size() ? &channels_[channelByte] : nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    // Addresses sit at every other byte, and each reply pair is written back into the same two
    // positions.
    const std::uint8_t address = command[read::kAddresses + 2 * i];
    std::uint8_t value = 0;
    // Address 0 echoes the requested bank instead of a stored value.
    if (address == 0x00) {
      value = bank;  // reading selects the bank first
    } else if (channel != nullptr) {
      value = channel->reg(bank, address);
    }
    reply[reply_field::kPairs + 2 * i] = address;
    reply[reply_field::kPairs + 2 * i + 1] = value;
  }
  return reply;
}

void BoxProtocol::acceptParameterCommand(const Report& command) {
  const auto text = readParameterCommand(command);
  ChannelState* channel = channelAt(command[field::parameter_command::kChannel]);
  // Bad text and an unknown channel are counted alike, and nothing is stored.
  if (!text || channel == nullptr) {
    ++malformedParameterCommands_;
    return;
  }
  // A reset wipes the channel first, then the reset entry itself is recorded in the fresh
  // parameter map.
  if (text->code == code::kResetChannel) {
    *channel = ChannelState{};
  }
  // A repeated code overwrites its earlier value, so the map holds the latest value of each code.
  channel->parameters[text->code] = std::string(text->value.begin(), text->value.end());
}

}  // namespace korvel2::box
