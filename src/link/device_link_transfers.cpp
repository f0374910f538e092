// The two chunked exchanges: the warp-table transfer (XTable, YTable, apply) and the Save to Box
// sequence (UniGainTable, UniBiasTable, save into a slot, "WPM"). Each waits its turn in the
// queue; once begun, its replies drive its steps (device_link_dispatch.cpp) and it holds the
// link until its last step is answered.
#include <stdexcept>

#include "box/table_chunks.h"
#include "link/device_link.h"

namespace korvel2::link {

namespace {
constexpr const ExchangeStep& kXChunk = exchangeStep(ReplyCode::XTableChunkAccepted);
constexpr const ExchangeStep& kYChunk = exchangeStep(ReplyCode::YTableChunkAccepted);
constexpr const ExchangeStep& kApply = exchangeStep(ReplyCode::WarpTableApplied);
constexpr const ExchangeStep& kGainChunk = exchangeStep(ReplyCode::UniGainChunkAccepted);
constexpr const ExchangeStep& kBiasChunk = exchangeStep(ReplyCode::UniBiasChunkAccepted);
constexpr const ExchangeStep& kSaveSlot = exchangeStep(ReplyCode::WarpMapSaved);
constexpr const ExchangeStep& kParameter = exchangeStep(ReplyCode::ParameterAccepted);
}  // namespace

void DeviceLink::SendTable() {
  if (!connected_) {
    return;  // ChunkIndex stays as it was
  }
  // Latest wins: a transfer of this channel still waiting takes the new tables, unless something
  // after it needs the box's warp as it is at that point (a reset, a save, a profile).
  for (auto queued = queue_.rbegin(); queued != queue_.rend(); ++queued) {
    if (queued->transfer && queued->transfer->channel == currentChannel_) {
      queued->transfer->XTable = tables_.XTable;
      queued->transfer->YTable = tables_.YTable;
      return;
    }
    if (!queued->transferMayPass) {
      break;
    }
  }
  auto transfer = std::make_shared<WarpTransfer>();
  transfer->channel = currentChannel_;
  transfer->XTable = tables_.XTable;
  transfer->YTable = tables_.YTable;
  enqueue({[this, transfer] { beginWarpTransfer(*transfer); }, transfer, false});
}

void DeviceLink::beginWarpTransfer(const WarpTransfer& transfer) {
  transfer_ = std::make_shared<WarpTransfer>(transfer);
  chunkIndex_ = 0;
  const Acknowledged first{&kXChunk, ExchangeSubject::numbered(chunkIndex_), true};
  const std::shared_ptr<WarpTransfer> tables = transfer_;
  transmit(
      [tables, row = chunkIndex_](Report& report) {
        box::writeWarpChunk(report, CommandWord::XTable, tables->XTable, row);
      },
      first);
}

void DeviceLink::SendXTable() {
  sendWarpChunk(CommandWord::XTable, kXChunk);
}

void DeviceLink::SendYTable() {
  sendWarpChunk(CommandWord::YTable, kYChunk);
}

void DeviceLink::sendWarpChunk(CommandWord word, const ExchangeStep& step) {
  // The running transfer's own tables; a chunk sent on its own takes the current ones.
  std::shared_ptr<WarpTransfer> tables = transfer_;
  if (!exchange_.running(ExchangeKind::WarpTable) || !tables) {
    tables = std::make_shared<WarpTransfer>();
    tables->channel = currentChannel_;
    tables->XTable = tables_.XTable;
    tables->YTable = tables_.YTable;
  }
  const Acknowledged chunk{&step, ExchangeSubject::numbered(chunkIndex_)};
  send(
      [tables, word, row = chunkIndex_](Report& report) {
        box::writeWarpChunk(report, word,
                            word == CommandWord::XTable ? tables->XTable : tables->YTable, row);
      },
      chunk);
}

void DeviceLink::UpdateWarpTable() {
  const int channel = exchange_.running(ExchangeKind::WarpTable) && transfer_ ? transfer_->channel
                                                                               : currentChannel_;
  const Acknowledged apply{&kApply, ExchangeSubject::numbered(channel + 1)};
  send(
      [channel](Report& report) {
        box::writeApplyWarpTable(report, static_cast<std::uint32_t>(channel));
      },
      apply);
}

void DeviceLink::StartSaveToBox(int slot) {
  if (slot < 0 || slot > 9) {
    throw std::out_of_range("Save to Box slot must be 0..9");
  }
  if (!connected_) {
    return;
  }
  const int channel = currentChannel_;
  enqueue({[this, slot, channel] {
             saveMapSlot_ = slot;
             saveChannel_ = channel;
             chunkIndex_ = 0;
             sendUniGainChunk(true);
           },
           nullptr, false});
}

void DeviceLink::SendUniGainTable() {
  sendUniGainChunk(false);
}

void DeviceLink::sendUniGainChunk(bool begins) {
  if (box::uniformityChunkBytes(chunkIndex_) == 0) {
    return;
  }
  const int channel = begins || exchange_.running(ExchangeKind::SaveToBox) ? saveChannel_
                                                                            : currentChannel_;
  const Acknowledged chunk{&kGainChunk, ExchangeSubject::numbered(chunkIndex_), begins};
  const auto fill = [this, channel, index = chunkIndex_](Report& report) {
    box::writeUniGainChunk(report, tables_.UniGainTable[channel], index);
  };
  if (begins) {
    transmit(fill, chunk);  // its turn has come: the queue started it
  } else {
    send(fill, chunk);
  }
}

void DeviceLink::SendUniBiasTable() {
  if (box::uniformityChunkBytes(chunkIndex_) == 0) {
    return;
  }
  const int channel = exchange_.running(ExchangeKind::SaveToBox) ? saveChannel_ : currentChannel_;
  const Acknowledged chunk{&kBiasChunk, ExchangeSubject::numbered(chunkIndex_)};
  send(
      [this, channel, index = chunkIndex_](Report& report) {
        box::writeUniBiasChunk(report, tables_.UniBiasTable[channel], index,
                               tables_.UniEnable(channel));
      },
      chunk);
}

void DeviceLink::SaveWarpMap(int slot) {
  const int channel = exchange_.running(ExchangeKind::SaveToBox) ? saveChannel_ : currentChannel_;
  const Acknowledged save{&kSaveSlot, ExchangeSubject::numbered(slot + 1)};
  send(
      [channel, slot](Report& report) {
        box::writeChannelCommand(report, CommandWord::SaveWarpMap,
                                 static_cast<std::uint8_t>(channel),
                                 static_cast<std::uint8_t>(slot));
      },
      save);
}

void DeviceLink::SendLoadWarpProCoommamd() {
  const std::string_view code = box::code::kLoadWarpMap;
  const box::ValueField field = box::EncodeParameterValue(saveMapSlot_ + 6);
  const int channel = exchange_.running(ExchangeKind::SaveToBox) ? saveChannel_ : currentChannel_;
  const Acknowledged wpm{&kParameter, ExchangeSubject::coded(code)};
  const Fill fill = [channel, code, field](Report& report) {
    box::writeParameterCommand(report, static_cast<std::uint8_t>(channel & 0xFF), code, field);
  };
  if (connected_ && !disconnecting_ && exchange_.running(ExchangeKind::SaveToBox) &&
      !exchange_.awaiting()) {
    transmit(fill, wpm);  // the Save to Box's last step: it ends with this acknowledgement
  } else {
    send(fill, wpm);
  }
}

}  // namespace korvel2::link
