// The two chunked exchanges: the warp-table transfer (XTable, YTable, apply) and the Save to Box
// sequence (UniGainTable, UniBiasTable, save into a slot, "WPM"). Replies drive both; see
// device_link_dispatch.cpp.
#include <stdexcept>

#include "link/device_link.h"
#include "link/table_chunks.h"

namespace korvel2::link {

void DeviceLink::SendTable() {
  if (!connected_) {
    return;
  }
  exchanges_.start(ExchangeKind::WarpTable);
  transferBusy_ = true;
  chunkIndex_ = 0;
  SendXTable();
}

void DeviceLink::SendXTable() {
  if (!connected_) {
    return;
  }
  writeWarpChunk(outputReport_, CommandWord::XTable, tables_.XTable, chunkIndex_);
  writeReport();
  awaitReply(ReplyCode::XTableChunkAccepted, kReplyTimeout, {"XTable chunk", chunkIndex_});
}

void DeviceLink::SendYTable() {
  if (!connected_) {
    return;
  }
  writeWarpChunk(outputReport_, CommandWord::YTable, tables_.YTable, chunkIndex_);
  writeReport();
  awaitReply(ReplyCode::YTableChunkAccepted, kReplyTimeout, {"YTable chunk", chunkIndex_});
}

void DeviceLink::UpdateWarpTable() {
  if (!connected_) {
    return;
  }
  writeApplyWarpTable(outputReport_, static_cast<std::uint32_t>(currentChannel_));
  writeReport();
  awaitReply(ReplyCode::WarpTableApplied, kReplyTimeout,
             {"apply warp table on CH", currentChannel_ + 1});
}

void DeviceLink::StartSaveToBox(int slot) {
  if (slot < 0 || slot > 9) {
    throw std::out_of_range("Save to Box slot must be 0..9");
  }
  if (transferBusy_) {
    return;
  }
  saveMapSlot_ = slot;
  chunkIndex_ = 0;
  if (connected_) {
    exchanges_.start(ExchangeKind::SaveToBox);
    transferBusy_ = true;
    SendUniGainTable();
  }
}

void DeviceLink::SendUniGainTable() {
  if (!connected_ || uniformityChunkBytes(chunkIndex_) == 0) {
    return;
  }
  writeUniGainChunk(outputReport_, tables_.UniGainTable[currentChannel_], chunkIndex_);
  writeReport();
  awaitReply(ReplyCode::UniGainChunkAccepted, kReplyTimeout, {"UniGainTable chunk", chunkIndex_});
}

void DeviceLink::SendUniBiasTable() {
  if (!connected_ || uniformityChunkBytes(chunkIndex_) == 0) {
    return;
  }
  writeUniBiasChunk(outputReport_, tables_.UniBiasTable[currentChannel_], chunkIndex_,
                    tables_.UniEnable(currentChannel_));
  writeReport();
  awaitReply(ReplyCode::UniBiasChunkAccepted, kReplyTimeout, {"UniBiasTable chunk", chunkIndex_});
}

void DeviceLink::SaveWarpMap(int slot) {
  if (!connected_) {
    return;
  }
  writeChannelCommand(outputReport_, CommandWord::SaveWarpMap,
                      static_cast<std::uint8_t>(currentChannel_), static_cast<std::uint8_t>(slot));
  writeReport();
  awaitReply(ReplyCode::WarpMapSaved, kSaveSlotTimeout, {"Save to Box slot", slot + 1});
}

void DeviceLink::SendLoadWarpProCoommamd() {
  sendBusyParameterCommand(code::kLoadWarpMap, EncodeParameterValue(saveMapSlot_ + 6));
}

}  // namespace korvel2::link
