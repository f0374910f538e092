// Connect, disconnect and device-list changes.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "link/device_link.h"

namespace korvel2::link {

namespace {

// The paths of the listed devices with the box's ids.
std::set<std::string> boxPaths(const std::vector<HidDeviceInfo>& devices) {
  std::set<std::string> paths;
  for (const HidDeviceInfo& device : devices) {
    if (device.vendorId == kBoxVendorId && device.productId == kBoxProductId) {
      paths.insert(device.path);
    }
  }
  return paths;
}

}  // namespace

void DeviceLink::LinkBtnClick() {
  if (connected_) {
    disconnect();
  } else {
    connect();
  }
}

void DeviceLink::connect() {
  if (connectWhenRetired_) {
    return;  // a Connect already waits for the last connection to let go
  }
  window_.connecting();
  if (!retiring_.empty()) {
    // The last connection still writes its final reports (BackToNormal's pause): the box is
    // still checked out to it. This Connect is made once it has let go.
    connectWhenRetired_ = true;
    return;
  }
  openConnection();
}

void DeviceLink::openConnection() {
  auto connection = std::make_unique<Connection>();
  connection->device =
      wantedSerial_.empty()
          ? transport_.checkOut(kBoxVendorId, kBoxProductId)
          : transport_.checkOutSerial(kBoxVendorId, kBoxProductId, wantedSerial_);
  if (!connection->device) {
    // The box left between enumeration and the click: stay unconnected instead of using a
    // device that is not there.
    window_.connectionChanged(false);
    log("No box to connect");
    return;
  }
  HidDevice& device = *connection->device;
  boxSerial_ = device.serialNumber();
  char line[64];
  std::snprintf(line, sizeof line, "VID:%04X PID:%04X", device.vendorId(), device.productId());
  log(line);
  std::snprintf(line, sizeof line, "Dev->Caps.OutputReportByteLength:%04X",
                static_cast<unsigned>(device.caps().outputReportLength));
  log(line);
  device.flush();
  // Whatever the last connection waited for went with it (the box's queue is flushed).
  exchange_.clear();
  dropQueue();
  pausedAhead_ = Clock::Duration::zero();
  const std::uint64_t session = ++session_;
  connection->writer = std::make_unique<ReportWriter>(
      device, clock_, observers_,
      [this, session](std::uint32_t commandWord) {
        uiQueue_.post([this, session, commandWord] {
          if (session == session_) {
            char failed[64];
            std::snprintf(failed, sizeof failed, "Write failed: command 0x%04X", commandWord);
            log(failed);
          }
        });
      },
      // Everything written: the window's busy look may end.
      [this, session] {
        uiQueue_.post([this, session] {
          if (session == session_) {
            reportBusy();
          }
        });
      });
  connection->reader = std::make_unique<TDevInThread>(
      device, clock_, uiQueue_,
      [this, session](const Report& report, Clock::TimePoint arrived) {
        // Reports of this connection only.
        if (session == session_ && connected_) {
          deliverReport(report, arrived);
        }
      },
      observers_);
  connection_ = std::move(connection);
  connected_ = true;
  GetVersion();
  pause(kVersionToInformationWait);
  GetInformation();
  window_.connectionChanged(true);
}

void DeviceLink::disconnect() {
  // The box's last reports (BackToNormal and its pause) go out at once and nobody waits for
  // their replies; what was still queued is dropped once the connection has ended.
  exchange_.clear();
  deadlineWatch_.disarm();
  disconnecting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{disconnecting_};
  window_.beforeDisconnect();
  endConnection();
  retireConnection(false);
  resetAfterDisconnect();
}

void DeviceLink::endConnection() {
  connected_ = false;
  boxSerial_.clear();
  // No reply can come any more: nothing that was owed may be reported as unanswered.
  dropQueue();
  exchange_.clear();
  deadlineWatch_.disarm();
  window_.connectionChanged(false);
  reportBusy();
}

void DeviceLink::retireConnection(bool deviceGone) {
  if (!connection_) {
    return;
  }
  Connection* retiring = connection_.get();
  retiring_.push_back(std::move(connection_));
  retiring->reader->Terminate();
  if (deviceGone) {
    retiring->writer->abandon();
  }
  // Once the writer has written the last reports the box is let go, on the UI thread (joining
  // the reader from inside a dispatch would wait for that very dispatch).
  retiring->writer->finish([this, retiring] {
    uiQueue_.post([this, retiring] {
      std::erase_if(retiring_, [retiring](const std::unique_ptr<Connection>& connection) {
        return connection.get() == retiring;
      });
      // The last reports are written: the busy look of a disconnect ends here.
      reportBusy();
      if (retiring_.empty() && connectWhenRetired_) {
        connectWhenRetired_ = false;
        openConnection();
      }
    });
  });
}

void DeviceLink::resetAfterDisconnect() {
  registerReplyPending_ = false;
  secondHalfPending_ = false;
  window_.DisConnect();
}

bool DeviceLink::concernsTheBox(const HidDeviceChange& change) {
  if (change.device) {
    return *change.device == HidDeviceChange::Ids{kBoxVendorId, kBoxProductId};
  }
  // A nameless notice: a presenter or a keyboard coming or going leaves the box where it was.
  return !knownBoxPaths_ || boxPaths(transport_.enumerate()) != *knownBoxPaths_;
}


void DeviceLink::HidCtlDeviceChange(const HidDeviceChange& change) {
  if (!concernsTheBox(change)) {
    return;
  }
  window_.boxPresenceChanged(false);
  if (connected_) {
    endConnection();
    retireConnection(true);
  } else {
    window_.connectionChanged(false);
  }
  resetAfterDisconnect();
  const std::vector<HidDeviceInfo> devices = transport_.enumerate();
  knownBoxPaths_ = boxPaths(devices);
  for (const HidDeviceInfo& device : devices) {
    if (!HidCtlEnumerate(device)) {
      break;
    }
  }
}

bool DeviceLink::HidCtlEnumerate(const HidDeviceInfo& device) {
  if (device.vendorId == kBoxVendorId && device.productId == kBoxProductId &&
      (wantedSerial_.empty() || device.serialNumber == wantedSerial_)) {
    window_.boxPresenceChanged(true);
    return false;
  }
  return true;
}

}  // namespace korvel2::link
