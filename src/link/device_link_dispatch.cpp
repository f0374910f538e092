// DispatchReply: what each input report from the box does.
#include <string>

#include "link/device_link.h"

namespace korvel2::link {

void DeviceLink::deliverReport(const Report& report) {
  inputReport_ = report;
  ++dispatchDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{dispatchDepth_};
  DispatchReply();
}

void DeviceLink::DispatchReply() {
  const std::uint32_t code = replyCodeOf(inputReport_);
  // The code is consumed whatever happens below, also when a window hook throws.
  struct ClearReplyCode {
    Report& report;
    ~ClearReplyCode() { putU32(report, offset::kWord, 0); }
  } clearReplyCode{inputReport_};
  // A late reply of an exchange that timed out changes nothing.
  if (exchange_.accepts(code)) {
    switch (static_cast<ReplyCode>(code)) {
      case ReplyCode::Version:
        log("Ver :" + std::to_string(parseVersionReply(inputReport_)));
        break;
      case ReplyCode::Information: {
        const BoxInformation information = parseInformationReply(inputReport_);
        inputResolution_ = information.input;
        boxType_ = information.boxType;
        window_.SetupChannel(information);
        break;
      }
      case ReplyCode::InputResolutionChanged:
      case ReplyCode::OutputResolutionChanged:
        onResolutionNotice(static_cast<ReplyCode>(code));
        break;
      case ReplyCode::WarpMapSaved:
        SendLoadWarpProCoommamd();
        exchange_.end();  // also the "WPM" command's: nothing waits for its reply
        break;
      case ReplyCode::XTableChunkAccepted:
      case ReplyCode::YTableChunkAccepted:
        onWarpChunkAccepted(static_cast<ReplyCode>(code));
        break;
      case ReplyCode::WarpTableApplied:
        log("Write Done!");
        exchange_.end();
        break;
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
      case ReplyCode::ParameterAccepted:
        // The reply does not say which command it answers: any 0x3001 ends whatever is active.
        exchange_.end();
        break;
      default:
        break;  // unknown codes, 0 among them, are ignored
    }
  }
}

void DeviceLink::onWarpChunkAccepted(ReplyCode code) {
  chunkIndex_ += static_cast<int>(kWarpRowsPerChunk);
  const bool tableDone = chunkIndex_ >= static_cast<int>(kWarpTableRows);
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
  const bool tableDone = chunkIndex_ >= static_cast<int>(kUniformityChunks);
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
    const auto pairs = readRegisterReply(inputReport_);
    window_.registerValues(pairs);
    registerReplyPending_ = false;
  }
  if (secondHalfPending_) {
    secondHalfPending_ = false;
    window_.ReadBank2();
  }
}

}  // namespace korvel2::link
