// Connect, disconnect and device-list changes.
#include <cstdio>

#include "link/device_link.h"

namespace korvel2::link {

void DeviceLink::LinkBtnClick() {
  if (connected_) {
    disconnect();
  } else {
    connect();
  }
}

void DeviceLink::connect() {
  window_.connecting();
  connected_ = true;
  device_ = transport_.checkOut(kBoxVendorId, kBoxProductId);
  if (!device_) {
    // The box left between enumeration and the click: stay unconnected instead of using a
    // device that is not there.
    connected_ = false;
    window_.connectionChanged(false);
    log("No box to connect");
    return;
  }
  char line[64];
  std::snprintf(line, sizeof line, "VID:%04X PID:%04X", device_->vendorId(), device_->productId());
  log(line);
  std::snprintf(line, sizeof line, "Dev->Caps.OutputReportByteLength:%04X",
                static_cast<unsigned>(device_->caps().outputReportLength));
  log(line);
  device_->flush();
  // An exchange a disconnect interrupted stayed active; its replies went with that connection,
  // so it can never end now. Left active, it would refuse every point move and Save to Box until
  // some acknowledged command happened to clear it: a new connection starts with none.
  exchange_.end();
  const std::uint64_t session = ++session_;
  reader_ = std::make_unique<TDevInThread>(
      *device_, uiQueue_,
      [this, session](const Report& r) {
        // Reports of this connection only. Those handed over before a disconnect are still
        // dispatched while the disconnect waits for the reader, with Connected already clear.
        if (session == session_) {
          deliverReport(r);
        }
      },
      observers_);
  GetVersion();
  clock_.delay(kVersionToInformationWait);
  GetInformation();
  window_.connectionChanged(true);
}

void DeviceLink::disconnect() {
  window_.beforeDisconnect();
  endConnection();
  const std::exception_ptr error = stopReaderAndRelease();
  resetAfterDisconnect();
  if (error) {
    std::rethrow_exception(error);
  }
}

void DeviceLink::endConnection() {
  connected_ = false;
  // No reply can come any more: an exchange left waiting must not be reported as unanswered.
  exchange_.cancelDeadline();
  window_.connectionChanged(false);
}

std::exception_ptr DeviceLink::stopReaderAndRelease() {
  if (!reader_) {
    device_.reset();
    return nullptr;
  }
  reader_->Terminate();
  if (dispatchDepth_ > 0) {
    // The reader is blocked until the running dispatch returns: join it and release the device
    // in a task of their own, which the queue runs after that dispatch.
    retiringReader_ = std::move(reader_);
    retiringDevice_ = std::move(device_);
    uiQueue_.post([this] {
      retiringReader_.reset();
      retiringDevice_.reset();
    });
    return nullptr;
  }
  std::exception_ptr error;
  try {
    // A report the reader has already handed over is dispatched now, as the box meant it (an
    // acknowledgement that arrived during BackToNormal still clears TransferBusy).
    reader_->WaitFor();
  } catch (...) {
    error = std::current_exception();
  }
  reader_.reset();
  device_.reset();
  return error;
}

void DeviceLink::resetAfterDisconnect() {
  registerReplyPending_ = false;
  secondHalfPending_ = false;
  window_.DisConnect();
}

void DeviceLink::HidCtlDeviceChange() {
  window_.boxPresenceChanged(false);
  const bool wasConnected = connected_;
  std::exception_ptr error;
  if (wasConnected) {
    endConnection();
    error = stopReaderAndRelease();
  } else {
    window_.connectionChanged(false);
  }
  resetAfterDisconnect();
  for (const HidDeviceInfo& device : transport_.enumerate()) {
    if (!HidCtlEnumerate(device)) {
      break;
    }
  }
  if (error) {
    std::rethrow_exception(error);
  }
}

bool DeviceLink::HidCtlEnumerate(const HidDeviceInfo& device) {
  if (device.vendorId == kBoxVendorId && device.productId == kBoxProductId) {
    window_.boxPresenceChanged(true);
    return false;
  }
  return true;
}

}  // namespace korvel2::link
