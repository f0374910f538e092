// DeviceLink: the program's side of the Tavrix box link. It owns the two report buffers and the
// link flags, connects and disconnects, runs the reader thread, builds and writes every command,
// dispatches every reply and drives the chunked table transfers.
//
// Every report leaves through one private send path (the connected check, the observers, the
// write, and for an acknowledged step the deadline of the active exchange). TransferBusy means
// an exchange is active (see ActiveExchange and the step table in exchange_table.h).
//
// Threads: everything here runs on the UI thread, except the transport's device-change
// callback, which only posts to the UI task queue (the window drains it, see UiTaskQueue), and
// the observers' reportReceived, which the reader thread calls.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/active_exchange.h"
#include "link/clock.h"
#include "link/dev_in_thread.h"
#include "link/exchange_table.h"
#include "link/hid_transport.h"
#include "link/link_tables.h"
#include "link/link_window.h"
#include "link/parameter_command.h"
#include "link/register_lists.h"
#include "link/report.h"
#include "link/report_observer.h"
#include "link/ui_task_queue.h"

namespace korvel2::link {

class DeviceLink {
 public:
  // How long an acknowledged exchange may wait for its reply (the step table has them per step).
  static constexpr std::chrono::seconds kReplyTimeout = link::kReplyTimeout;
  static constexpr std::chrono::seconds kSaveSlotTimeout = link::kSaveSlotTimeout;
  static constexpr std::chrono::milliseconds kVersionToInformationWait{50};
  static constexpr std::chrono::milliseconds kBusyCommandWait{100};
  static constexpr std::chrono::milliseconds kBackToNormalWait{1000};

  // `transport`, `clock`, `window`, the tables and the observers must outlive the link. The
  // observers see every report written (UI thread) and received (reader thread).
  DeviceLink(HidTransport& transport, Clock& clock, LinkWindow& window, LinkTables tables,
             std::vector<ReportObserver*> observers = {});
  // Stops the reader and releases the box without calling the window (a report handed over
  // and not yet dispatched is dropped).
  ~DeviceLink();

  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  UiTaskQueue& uiQueue() { return uiQueue_; }

  // --- State -------------------------------------------------------------------------------
  bool Connected() const { return connected_; }
  // An acknowledged exchange is active: a warp-table transfer, a Save to Box or a busy
  // ParameterCommand waits for the box. A disconnect leaves it as it was.
  bool TransferBusy() const { return exchange_.active(); }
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
  // Ends the active exchange if its reply is overdue: TransferBusy clears, the log and the
  // window are told which step it was. The window calls this from a 100 ms timer; harmless at
  // any time. Nothing times out while disconnected: a disconnect cancels the deadline.
  void checkExchangeTimeouts();

  // --- Transfers -----------------------------------------------------------------------------
  // Begins a warp-table transfer of CurrentChannel's tables (TransferBusy) at row 0, also when
  // one is running: the replies still owed to the earlier one advance the same ChunkIndex.
  void SendTable();
  // One step each: an X or Y chunk at ChunkIndex, the apply command, a uniformity chunk, the
  // save into a slot. A step of the active exchange renews its deadline; a step sent outside it
  // (on its own, or on a reply of an exchange that was replaced) goes out with nobody waiting.
  void SendXTable();
  void SendYTable();
  void UpdateWarpTable();
  // Begins a Save to Box into `slot` 0..9: ignored while TransferBusy.
  void StartSaveToBox(int slot);
  void SendUniGainTable();
  void SendUniBiasTable();
  void SaveWarpMap(int slot);
  // The busy "WPM" command after a save; the save's reply ends the exchange right after it.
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
  // An acknowledged step a report is: the reply it waits for, what a time-out names, and
  // whether it begins a new exchange (sets TransferBusy).
  struct Acknowledged {
    const ExchangeStep& step;
    ExchangeSubject subject;
    bool begins = false;
  };

  // The one way a report leaves the link. Not connected: nothing happens and false comes back
  // (the buffer is not touched). Otherwise `fill` writes its command's fields into
  // OutputReport, and writeOutputReport() hands it on.
  template <typename Fill>
  bool send(Fill&& fill, const Acknowledged* acknowledged = nullptr) {
    if (!connected_) {
      return false;
    }
    fill(outputReport_);
    writeOutputReport(acknowledged);
    return true;
  }
  // Begins the exchange of a step that starts one, tells the observers, writes OutputReport to
  // the box (a failed write is logged) and gives an acknowledged step its deadline.
  void writeOutputReport(const Acknowledged* acknowledged);

  void connect();
  void disconnect();
  // Connected clears: nothing more is written, the active exchange's deadline is cancelled and
  // the window is told.
  void endConnection();
  // Stops the reader, dispatching what it has already handed over, and releases the box. An
  // exception from such a dispatch comes back once everything is released.
  std::exception_ptr stopReaderAndRelease();
  void resetAfterDisconnect();
  void log(std::string_view line);

  void sendCommandWord(CommandWord word);
  void sendChannelCommand(CommandWord word, int channel);
  void sendChannelCommand(CommandWord word, int channel, std::uint8_t param);
  bool sendParameterCommand(int channel, std::string_view code, const ValueField& field,
                            const Acknowledged* acknowledged = nullptr);
  // A ParameterCommand that begins an exchange: TransferBusy until its 0x3001. `code` is one of
  // the static code texts. False when not connected.
  bool sendBusyParameterCommand(std::string_view code, const ValueField& field);
  bool sendRegisterRead(std::uint8_t bank, std::span<const std::uint8_t> addresses);
  void sendWarpChunk(CommandWord word, const WarpTable& table, const ExchangeStep& step,
                     bool begins);
  void sendUniGainChunk(bool begins);

  void onWarpChunkAccepted(ReplyCode code);
  void onUniformityChunkAccepted(ReplyCode code);
  void onResolutionNotice(ReplyCode code);
  void onRegisterValues();

  HidTransport& transport_;
  Clock& clock_;
  LinkWindow& window_;
  LinkTables tables_;
  const std::vector<ReportObserver*> observers_;  // fixed for the link's life: the reader reads it

  bool connected_ = false;  // only while device_ holds the box
  ActiveExchange exchange_;  // TransferBusy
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
