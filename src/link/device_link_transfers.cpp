// The two chunked exchanges: the warp-table transfer (XTable, YTable, apply) and the Save to Box
// sequence (UniGainTable, UniBiasTable, save into a slot, "WPM"). Replies drive both; see
// device_link_dispatch.cpp. Each report is a step of the step table; the first one of an
// exchange begins it (TransferBusy).
#include <stdexcept>

#include "link/device_link.h"
#include "link/table_chunks.h"

namespace korvel2::link {

namespace {
constexpr const ExchangeStep& kXChunk = exchangeStep(ReplyCode::XTableChunkAccepted);
constexpr const ExchangeStep& kYChunk = exchangeStep(ReplyCode::YTableChunkAccepted);
constexpr const ExchangeStep& kApply = exchangeStep(ReplyCode::WarpTableApplied);
constexpr const ExchangeStep& kGainChunk = exchangeStep(ReplyCode::UniGainChunkAccepted);
constexpr const ExchangeStep& kBiasChunk = exchangeStep(ReplyCode::UniBiasChunkAccepted);
constexpr const ExchangeStep& kSaveSlot = exchangeStep(ReplyCode::WarpMapSaved);
}  // namespace

void DeviceLink::SendTable() {
  if (!connected_) {
    return;  // ChunkIndex stays as it was
  }
  chunkIndex_ = 0;
  sendWarpChunk(CommandWord::XTable, tables_.XTable, kXChunk, true);
}

void DeviceLink::SendXTable() {
  sendWarpChunk(CommandWord::XTable, tables_.XTable, kXChunk, false);
}

void DeviceLink::SendYTable() {
  sendWarpChunk(CommandWord::YTable, tables_.YTable, kYChunk, false);
}

void DeviceLink::sendWarpChunk(CommandWord word, const WarpTable& table, const ExchangeStep& step,
                               bool begins) {
  const Acknowledged chunk{step, ExchangeSubject::numbered(chunkIndex_), begins};
  send([&](Report& report) { writeWarpChunk(report, word, table, chunkIndex_); }, &chunk);
}

void DeviceLink::UpdateWarpTable() {
  const Acknowledged apply{kApply, ExchangeSubject::numbered(currentChannel_ + 1)};
  send(
      [&](Report& report) {
        writeApplyWarpTable(report, static_cast<std::uint32_t>(currentChannel_));
      },
      &apply);
}

void DeviceLink::StartSaveToBox(int slot) {
  if (slot < 0 || slot > 9) {
    throw std::out_of_range("Save to Box slot must be 0..9");
  }
  if (TransferBusy()) {
    return;
  }
  saveMapSlot_ = slot;
  chunkIndex_ = 0;
  sendUniGainChunk(true);  // nothing more when not connected
}

void DeviceLink::SendUniGainTable() {
  sendUniGainChunk(false);
}

void DeviceLink::sendUniGainChunk(bool begins) {
  if (uniformityChunkBytes(chunkIndex_) == 0) {
    return;
  }
  const Acknowledged chunk{kGainChunk, ExchangeSubject::numbered(chunkIndex_), begins};
  send(
      [&](Report& report) {
        writeUniGainChunk(report, tables_.UniGainTable[currentChannel_], chunkIndex_);
      },
      &chunk);
}

void DeviceLink::SendUniBiasTable() {
  if (uniformityChunkBytes(chunkIndex_) == 0) {
    return;
  }
  const Acknowledged chunk{kBiasChunk, ExchangeSubject::numbered(chunkIndex_)};
  send(
      [&](Report& report) {
        writeUniBiasChunk(report, tables_.UniBiasTable[currentChannel_], chunkIndex_,
                          tables_.UniEnable(currentChannel_));
      },
      &chunk);
}

void DeviceLink::SaveWarpMap(int slot) {
  const Acknowledged save{kSaveSlot, ExchangeSubject::numbered(slot + 1)};
  send(
      [&](Report& report) {
        writeChannelCommand(report, CommandWord::SaveWarpMap,
                            static_cast<std::uint8_t>(currentChannel_),
                            static_cast<std::uint8_t>(slot));
      },
      &save);
}

void DeviceLink::SendLoadWarpProCoommamd() {
  sendBusyParameterCommand(code::kLoadWarpMap, EncodeParameterValue(saveMapSlot_ + 6));
}

}  // namespace korvel2::link
