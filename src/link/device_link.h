// DeviceLink: the program's side of the Tavrix box link. It owns the two report buffers and the
// link flags, connects and disconnects, runs the reader thread, builds and writes every command,
// dispatches every reply and drives the chunked table transfers.
//
// Everything here runs on the UI thread, except the transport's device-change callback, which
// only posts to the UI task queue. The window drains that queue (see UiTaskQueue).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/dev_in_thread.h"
#include "link/exchange_watch.h"
#include "link/hid_transport.h"
#include "link/link_tables.h"
#include "link/link_window.h"
#include "link/parameter_command.h"
#include "link/register_lists.h"
#include "link/report.h"
#include "link/ui_task_queue.h"

namespace korvel2::link {

class DeviceLink {
 public:
  // How long an acknowledged exchange may wait for its reply.
  static constexpr std::chrono::seconds kReplyTimeout{2};
  static constexpr std::chrono::seconds kSaveSlotTimeout{10};  // the box writes its own storage
  static constexpr std::chrono::milliseconds kVersionToInformationWait{50};
  static constexpr std::chrono::milliseconds kBusyCommandWait{100};
  static constexpr std::chrono::milliseconds kBackToNormalWait{1000};

  // `transport`, `clock`, `window` and the tables must outlive the link.
  DeviceLink(HidTransport& transport, Clock& clock, LinkWindow& window, LinkTables tables);
  // Stops the reader and releases the box without calling the window.
  ~DeviceLink();

  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  UiTaskQueue& uiQueue() { return uiQueue_; }

  // --- State -------------------------------------------------------------------------------
  bool Connected() const { return connected_; }
  bool TransferBusy() const { return transferBusy_; }
  int ChunkIndex() const { return chunkIndex_; }
  int SaveMapSlot() const { return saveMapSlot_; }
  int CurrentChannel() const { return currentChannel_; }
  // 0..3; anything else is a programming error (std::out_of_range).
  void setCurrentChannel(int channel);
  const std::array<Resolution, 4>& InputResolution() const { return inputResolution_; }
  const std::array<Resolution, 4>& OutputResolution() const { return outputResolution_; }
  std::uint16_t BoxType() const { return boxType_; }
  const Report& OutputReport() const { return outputReport_; }
  const Report& InputReport() const { return inputReport_; }
  bool RegisterReplyPending() const { return registerReplyPending_; }
  bool SecondHalfPending() const { return secondHalfPending_; }
  bool readerRunning() const { return reader_ && !reader_->Finished(); }

  // --- Connection ----------------------------------------------------------------------------
  // Connects when not Connected, disconnects when Connected.
  void LinkBtnClick();
  // A HID device arrived or left: ends any connection, resets the window and enumerates.
  void HidCtlDeviceChange();
  // One enumerated device: enables LinkBtn and stops (false) when it is the box.
  bool HidCtlEnumerate(const HidDeviceInfo& device);

  // --- Replies -------------------------------------------------------------------------------
  // Copies `report` into InputReport and dispatches it (what each hand-over runs).
  void deliverReport(const Report& report);
  // Acts on the reply code in InputReport, then sets that code to 0.
  void DispatchReply();
  // Ends every acknowledged exchange whose reply is overdue: TransferBusy clears, the log and the
  // window are told which one. The window calls this from a 100 ms timer; harmless at any time.
  void checkExchangeTimeouts();

  // --- Transfers -----------------------------------------------------------------------------
  void SendTable();
  void SendXTable();
  void SendYTable();
  void UpdateWarpTable();
  // Save to Box into `slot` 0..9: ignored while TransferBusy.
  void StartSaveToBox(int slot);
  void SendUniGainTable();
  void SendUniBiasTable();
  void SaveWarpMap(int slot);
  void SendLoadWarpProCoommamd();

  // --- Command words -------------------------------------------------------------------------
  void GetVersion();
  void GetInformation();
  void SelectChannel(int channel, int visibleTabIndex);
  void ResetBoxWarp();
  void SendAllResetCommand();
  void SetEdgeBlendMarker(bool on);
  void ResetUniformity();
  void SaveProfile(int profileIndex);
  void LoadProfile(int profileIndex);

  // --- ParameterCommands ---------------------------------------------------------------------
  void SendParameterCommand(int channel, std::string_view code, const ValueField& field);
  void SendZoomCoommamd(int direction, int value);  // 0 horizontal, 1 vertical
  void SendPanCoommamd(int direction, int value);
  void SendOverLapCoommamd(int edge, int value);  // 0 left, 1 right, 2 top, 3 bottom; busy
  void SetEdgeBlend(int side, int width);         // sides as edges; busy
  void SetEdgeBlendShift(int side, int shift);    // busy
  void SetBiasEdge(int corner, int value);        // corner 1, 2, 4, 8; busy
  enum class GammaValue { Gamma, Gain };
  // Gamma in tenths ("EBG" +2.2) or gain ("EBA"); busy, then waits 100 ms.
  void SetEdgeBlendGamma(GammaValue which, int value);
  void SetEdgeBlendBias(int tenths);  // "EBL"; busy, then waits 100 ms
  void SetEdgeBlendOffset(bool transition, int colour, int value);  // colour 0 R, 1 G, 2 B; busy
  void SetColorGain(int colour, int value);                         // busy
  void SetColorBias(int colour, int value);                         // busy
  void SendResetCommand(int channel);                               // "RXT" +001 for `channel`
  void SendVKYCommand();  // hidden service button: "VKY" W022

  // --- RegisterWrites ------------------------------------------------------------------------
  void SendRegisterWrite(int channel, std::span<const RegisterPair> pairs);
  void EnablePattern(std::uint8_t patternCode);
  void ShowCursor(bool show);
  void DrawCursor(std::uint16_t x, std::uint16_t y);
  void DrawUniformityCursor(std::uint16_t x, std::uint16_t y);
  void SetCursorColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void SetUniformityEnable(bool on);
  void UpdateUniformity(int nodeIndex, int gain, int offset, std::uint8_t enable);
  // Returns each channel whose bit is set in `enabledChannelButtons` to its plain state, then
  // waits one second.
  void BackToNormal(unsigned enabledChannelButtons);

  // --- Register tool -------------------------------------------------------------------------
  // One pair without a bank pair; its acknowledgement makes the window read the register back.
  void writeRegister(std::uint8_t address, std::uint8_t value);
  void readRegister(std::uint8_t bank, std::uint8_t address);
  // The lower half of a bank, then (through the window's ReadBank2) the upper half.
  void readBank(std::uint8_t bank);
  void ReadBank2(std::uint8_t bank);

 private:
  void connect();
  void disconnect();
  void stopReaderAndRelease();
  void resetAfterDisconnect();
  void log(std::string_view line);

  // Writes OutputReport to the box; a failed write is logged.
  void writeReport();
  // A ParameterCommand whose acknowledgement sets and clears TransferBusy. `code` is one of the
  // static code texts.
  void sendBusyParameterCommand(std::string_view code, const ValueField& field);
  void sendRegisterRead(std::uint8_t bank, std::span<const std::uint8_t> addresses);
  void awaitReply(ReplyCode code, Clock::Duration timeout, ExchangeWatch::Label label);

  void onWarpChunkAccepted(ReplyCode code);
  void onUniformityChunkAccepted(ReplyCode code);
  void onResolutionNotice(ReplyCode code);
  void onRegisterValues();

  HidTransport& transport_;
  Clock& clock_;
  LinkWindow& window_;
  LinkTables tables_;

  bool connected_ = false;
  bool transferBusy_ = false;
  int chunkIndex_ = 0;
  int saveMapSlot_ = 0;
  int currentChannel_ = 0;
  std::array<Resolution, 4> inputResolution_{};
  std::array<Resolution, 4> outputResolution_{};
  std::uint16_t boxType_ = 0;
  Report outputReport_{};
  Report inputReport_{};
  bool registerReplyPending_ = false;
  bool secondHalfPending_ = false;

  ExchangeWatch exchanges_;
  // Counts connections, so a report read during an earlier one is never dispatched.
  std::uint64_t session_ = 0;
  // Above 0 while a report is being dispatched. A disconnect from inside a dispatch (a nested
  // event loop in a window hook) cannot join the reader, which waits for that very dispatch.
  int dispatchDepth_ = 0;

  UiTaskQueue uiQueue_;
  std::unique_ptr<HidDevice> device_;     // Dev
  std::unique_ptr<TDevInThread> reader_;  // ReaderThread; stopped before device_ goes
  // A reader stopped from inside a dispatch and its device, let go once the dispatch is over.
  std::unique_ptr<HidDevice> retiringDevice_;
  std::unique_ptr<TDevInThread> retiringReader_;
};

}  // namespace korvel2::link
