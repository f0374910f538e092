// DispatchReply: what each input report from the box does.
#include <algorithm>
#include <cstdio>
#include <string>

#include "link/device_link.h"

namespace korvel2::link {

namespace {

// Reports the box sends on its own, not as the answer to a command.
bool isNotice(std::uint32_t code) {
  return code == static_cast<std::uint32_t>(ReplyCode::InputResolutionChanged) ||
         code == static_cast<std::uint32_t>(ReplyCode::OutputResolutionChanged);
}

}  // namespace

void DeviceLink::deliverReport(const Report& report, Clock::TimePoint arrived) {
  inputReport_ = report;
  ++dispatchDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{dispatchDepth_};
  // A reply that came after its deadline is late, even when the deadline watch has not been
  // heard yet: the wait ends first, so the reply finds nothing waiting for it.
  if (exchange_.overdueAt(arrived)) {
    timedOut();
  }
  try {
    DispatchReply();
  } catch (...) {
    pump();
    throw;
  }
  pump();
}

void DeviceLink::DispatchReply() {
  const std::uint32_t code = replyCodeOf(inputReport_);
  // The code is consumed whatever happens below, also when a window hook throws.
  struct ClearReplyCode {
    Report& report;
    ~ClearReplyCode() { putU32(report, offset::kWord, 0); }
  } clearReplyCode{inputReport_};
  if (code == static_cast<std::uint32_t>(ReplyCode::None)) {
    return;
  }
  if (isNotice(code)) {
    onResolutionNotice(static_cast<ReplyCode>(code));
    return;
  }
  if (!exchange_.isAwaited(code)) {
    // Nothing waits for it: the late answer to something that timed out, or a code the box
    // should not send. It changes nothing.
    char line[64];
    std::snprintf(line, sizeof line, "Reply 0x%04X ignored: nothing waits for it", code);
    log(line);
    return;
  }
  exchange_.answered();
  deadlineWatch_.disarm();
  if (exchange_.resynchronising()) {
    // The version request's answer: every reply owed before it has come.
    exchange_.setResynchronising(false);
    log("Resynchronised: Ver :" + std::to_string(parseVersionReply(inputReport_)));
    return;
  }
  switch (static_cast<ReplyCode>(code)) {
    case ReplyCode::Version: {
      const int version = static_cast<int>(parseVersionReply(inputReport_));
      log("Ver :" + std::to_string(version));
      boxFirmware_ = version;
      window_.boxVersion(version);
      break;
    }
    case ReplyCode::Information: {
      const BoxInformation information = parseInformationReply(inputReport_);
      inputResolution_ = information.input;
      outputResolution_ = information.output;
      boxType_ = information.boxType;
      window_.SetupChannel(information);
      break;
    }
    case ReplyCode::WarpMapSaved:
      SendLoadWarpProCoommamd();
      break;
    case ReplyCode::XTableChunkAccepted:
    case ReplyCode::YTableChunkAccepted:
      onWarpChunkAccepted(static_cast<ReplyCode>(code));
      break;
    case ReplyCode::WarpTableApplied: {
      const int channel = transferChannel();
      log("Write Done!");
      exchange_.end();
      window_.exchangeEnded(ExchangeKind::WarpTable, channel);
      break;
    }
    case ReplyCode::UniGainChunkAccepted:
    case ReplyCode::UniBiasChunkAccepted:
      onUniformityChunkAccepted(static_cast<ReplyCode>(code));
      break;
    case ReplyCode::RegisterWriteDone:
      if (registerReplyPending_) {
        window_.registerWriteDone();
      }
      break;
    case ReplyCode::RegisterValues:
      onRegisterValues();
      break;
    case ReplyCode::ParameterAccepted: {
      // Also the answer to "WPM", the last step of a Save to Box.
      const bool savedToBox = exchange_.running(ExchangeKind::SaveToBox);
      exchange_.end();
      if (savedToBox) {
        window_.exchangeEnded(ExchangeKind::SaveToBox, saveMapSlot_);
      }
      break;
    }
    default:
      break;
  }
}

int DeviceLink::transferChannel() const {
  return exchange_.running(ExchangeKind::WarpTable) && transfer_ ? transfer_->channel
                                                                 : currentChannel_;
}

void DeviceLink::onWarpChunkAccepted(ReplyCode code) {
  chunkIndex_ += static_cast<int>(kWarpRowsPerChunk);
  const int rows = static_cast<int>(kWarpTableRows);
  const bool tableDone = chunkIndex_ >= rows;
  // Rows answered over both tables: X first, then Y.
  const int rowsDone =
      std::min(chunkIndex_, rows) + (code == ReplyCode::YTableChunkAccepted ? rows : 0);
  window_.exchangeProgress(ExchangeKind::WarpTable, transferChannel(), rowsDone, 2 * rows);
  if (code == ReplyCode::XTableChunkAccepted) {
    if (tableDone) {
      chunkIndex_ = 0;
      SendYTable();
    } else {
      SendXTable();
    }
  } else if (tableDone) {
    UpdateWarpTable();
  } else {
    SendYTable();
  }
}

void DeviceLink::onUniformityChunkAccepted(ReplyCode code) {
  chunkIndex_ += 1;
  const int chunks = static_cast<int>(kUniformityChunks);
  const bool tableDone = chunkIndex_ >= chunks;
  // Chunks answered over both tables, then the save itself and "WPM".
  const int chunksDone =
      std::min(chunkIndex_, chunks) + (code == ReplyCode::UniBiasChunkAccepted ? chunks : 0);
  window_.exchangeProgress(ExchangeKind::SaveToBox, saveMapSlot_, chunksDone, 2 * chunks + 2);
  if (code == ReplyCode::UniGainChunkAccepted) {
    if (tableDone) {
      chunkIndex_ = 0;
      SendUniBiasTable();
    } else {
      SendUniGainTable();
    }
  } else if (tableDone) {
    SaveWarpMap(saveMapSlot_);
  } else {
    SendUniBiasTable();
  }
}

void DeviceLink::onResolutionNotice(ReplyCode code) {
  const auto records = readResolutions(inputReport_, field::resolution_notice::kResolutions);
  const bool forCurrent = inputReport_[field::resolution_notice::kChannel] == currentChannel_;
  if (code == ReplyCode::InputResolutionChanged) {
    inputResolution_ = records;
    if (forCurrent) {
      window_.inputResolutionChanged(inputResolution_[currentChannel_]);
    }
  } else {
    outputResolution_ = records;
    if (forCurrent) {
      window_.outputResolutionChanged(outputResolution_[currentChannel_]);
    }
  }
}

void DeviceLink::onRegisterValues() {
  if (registerReplyPending_) {
    const auto pairs = box::readRegisterReply(inputReport_);
    window_.registerValues(pairs);
    registerReplyPending_ = false;
  }
  if (secondHalfPending_) {
    secondHalfPending_ = false;
    window_.ReadBank2();
  }
}

}  // namespace korvel2::link
