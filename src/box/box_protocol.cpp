#include "box/box_protocol.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "box/register_messages.h"
#include "box/table_chunks.h"

namespace korvel2::box {

using link::CommandWord;
using link::ReplyCode;
using link::Report;
namespace offset = link::offset;
namespace field = link::field;

Report makeReply(ReplyCode code) {
  Report reply{};
  link::putU32(reply, offset::kWord, static_cast<std::uint32_t>(code));
  return reply;
}

BoxProtocol::BoxProtocol(BoxConfig config) : config_(config) {}

ChannelState* BoxProtocol::channelAt(std::uint8_t channel) {
  return channel < channels_.size() ? &channels_[channel] : nullptr;
}

std::optional<Report> BoxProtocol::handle(const Report& command) {
  switch (static_cast<CommandWord>(link::getU32(command, offset::kWord))) {
    case CommandWord::GetVersion:
      return versionReply();
    case CommandWord::GetInformation:
      return informationReply();
    case CommandWord::SelectChannel:
      selectedChannel_ = command[field::select_channel::kChannel] & 3;
      selectedTab_ = command[field::select_channel::kTabIndex];
      return std::nullopt;
    case CommandWord::ResetBoxWarp:
      if (ChannelState* channel = channelAt(command[field::channel_command::kChannel])) {
        channel->appliedX.reset();
        channel->appliedY.reset();
      }
      return std::nullopt;
    case CommandWord::AllReset:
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
    case CommandWord::SaveWarpMap:
      saveMapSlot(command);
      return makeReply(ReplyCode::WarpMapSaved);
    case CommandWord::SaveProfile:
    case CommandWord::LoadProfile:
      useProfile(command);
      return std::nullopt;
    case CommandWord::XTable:
      storeWarpRows(uploadX_, command);
      return makeReply(ReplyCode::XTableChunkAccepted);
    case CommandWord::YTable:
      storeWarpRows(uploadY_, command);
      return makeReply(ReplyCode::YTableChunkAccepted);
    case CommandWord::UpdateWarpTable:
      applyWarpTables(command);
      return makeReply(ReplyCode::WarpTableApplied);
    case CommandWord::UniGainTable:
      storeUniformityChunk(uploadGain_, command);
      return makeReply(ReplyCode::UniGainChunkAccepted);
    case CommandWord::UniBiasTable:
      storeUniformityChunk(uploadBias_, command);
      if (command[field::uniformity_chunk::kChunk] + 1 ==
          static_cast<int>(link::kUniformityChunks)) {
        uploadEnable_ = command[field::uniformity_chunk::kEnable];
      }
      return makeReply(ReplyCode::UniBiasChunkAccepted);
    case CommandWord::RegisterWrite:
      writeRegisters(command);
      return makeReply(ReplyCode::RegisterWriteDone);
    case CommandWord::RegisterRead:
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
  if (channel == nullptr || index >= profiles_.size()) {
    return;
  }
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
      records[n] = code == ReplyCode::InputResolutionChanged ? setup.input : setup.output;
    }
  }
  link::writeResolutions(notice, field::resolution_notice::kResolutions, records);
  return notice;
}

void BoxProtocol::setInputResolution(int channel, link::Resolution resolution) {
  config_.channels.at(channel).input = resolution;
}

void BoxProtocol::setOutputResolution(int channel, link::Resolution resolution) {
  config_.channels.at(channel).output = resolution;
}

void BoxProtocol::storeWarpRows(link::WarpTable& table, const Report& command) {
  const int firstRow = command[field::warp_chunk::kFirstRow];
  const int rows = std::min<int>(command[field::warp_chunk::kRowCount], link::kWarpRowsPerChunk);
  const int rowsThatFit = std::min(rows, static_cast<int>(link::kWarpTableRows) - firstRow);
  if (rowsThatFit <= 0) {
    return;
  }
  std::memcpy(table.data() + firstRow * link::kWarpTableColumns,
              command.data() + field::warp_chunk::kRows,
              static_cast<std::size_t>(rowsThatFit) * link::kWarpRowBytes);
}

void BoxProtocol::storeUniformityChunk(link::UniformityTable& table, const Report& command) {
  const int chunk = command[field::uniformity_chunk::kChunk];
  const std::size_t bytes = box::uniformityChunkBytes(chunk);
  if (bytes == 0) {
    return;
  }
  auto* target = reinterpret_cast<std::uint8_t*>(table.data());
  std::memcpy(target + static_cast<std::size_t>(chunk) * link::kUniformityChunkBytes,
              command.data() + field::uniformity_chunk::kData, bytes);
}

void BoxProtocol::applyWarpTables(const Report& command) {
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
  slots_[slot] = {true,        channelNumber, channel->appliedX, channel->appliedY,
                  uploadGain_, uploadBias_,   uploadEnable_};
}

void BoxProtocol::writeRegisters(const Report& command) {
  ChannelState* channel = channelAt(command[field::register_write::kChannel]);
  if (channel == nullptr) {
    return;
  }
  for (const box::RegisterPair& pair : box::readRegisterWrite(command)) {
    writeRegister(*channel, pair.address, pair.value);
  }
}

void BoxProtocol::writeRegister(ChannelState& channel, std::uint8_t address, std::uint8_t value) {
  if (address == 0x00) {
    channel.selectedBank = value;  // the bank-select register
    return;
  }
  if (channel.selectedBank == 1 && address >= 0x24 && address <= 0x26) {
    writeNodeRegister(channel, address, value);
  }
  channel.reg(channel.selectedBank, address) = value;
}

// Bank 1: (0x24, 2) opens a node write, two 0x25 bytes give the node index (low first), nine
// 0x26 bytes the 72-bit node data; any other 0x24 value closes it and is the enable switch.
void BoxProtocol::writeNodeRegister(ChannelState& channel, std::uint8_t address,
                                    std::uint8_t value) {
  NodeWrite& write = channel.nodeWrite;
  if (address == 0x24) {
    write = {};
    write.active = value == 2;
    return;
  }
  if (!write.active) {
    return;
  }
  if (address == 0x25 && write.indexBytes < 2) {
    write.nodeIndex |= value << (8 * write.indexBytes++);
    return;
  }
  if (address != 0x26 || write.data.size() >= 9) {
    return;
  }
  write.data.push_back(value);
  if (write.data.size() == 9 && write.nodeIndex < static_cast<int>(link::kUniformityEntries)) {
    std::uint64_t low = 0;
    for (int i = 7; i >= 0; --i) {
      low = (low << 8) | write.data[static_cast<std::size_t>(i)];
    }
    int offsetValue = static_cast<int>(low & 0x3FF);
    if (offsetValue & 0x200) {
      offsetValue -= 0x400;
    }
    channel.uniformityGain[write.nodeIndex] = static_cast<int>((low >> 30) & 0x3FFF);
    channel.uniformityBias[write.nodeIndex] = offsetValue;
  }
}

Report BoxProtocol::readRegisters(const Report& command) const {
  namespace read = field::register_read;
  namespace reply_field = field::register_reply;
  Report reply = makeReply(ReplyCode::RegisterValues);
  const std::uint8_t channelByte = command[read::kChannel];
  const std::size_t count =
      std::min<std::size_t>(command[read::kAddressCount], box::kMaxRegisterPairs);
  const std::uint8_t bank = command[read::kBank];
  reply[reply_field::kChannel] = channelByte;
  reply[reply_field::kPairCount] = static_cast<std::uint8_t>(count);
  const ChannelState* channel = channelByte < channels_.size() ? &channels_[channelByte] : nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t address = command[read::kAddresses + 2 * i];
    std::uint8_t value = 0;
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
  const char* text =
      reinterpret_cast<const char*>(command.data() + field::parameter_command::kText);
  const bool wellFormed =
      std::memcmp(text, "S00", 3) == 0 && std::isupper(static_cast<unsigned char>(text[3])) &&
      std::isupper(static_cast<unsigned char>(text[4])) &&
      std::isupper(static_cast<unsigned char>(text[5])) && text[10] == '\r' && text[11] == '\n';
  ChannelState* channel = channelAt(command[field::parameter_command::kChannel]);
  if (!wellFormed || channel == nullptr) {
    ++malformedParameterCommands_;
    return;
  }
  const std::string code(text + 3, 3);
  if (code == "RXT") {
    *channel = ChannelState{};
  }
  channel->parameters[code] = std::string(text + 6, 4);
}

}  // namespace korvel2::box
