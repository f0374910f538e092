// DeviceLink: the program's side of the Tavrix box link. It owns the two report buffers and the
// link flags, connects and disconnects, runs the reader and writer threads, builds every command,
// dispatches every reply and drives the chunked table transfers.
//
// One exchange at a time: every command the box answers occupies the link until its reply or its
// time-out, and what is sent meanwhile waits in a queue, in order. The box answers in order and
// its replies carry only their code, so a reply counts only when it is the one the link waits
// for. A multi-step exchange (a warp-table transfer, a Save to Box) holds the link from its first
// step to its last. After a time-out the link resynchronises (a version request, every reply
// discarded until its answer) before it sends anything else.
//
// Threads: everything here runs on the UI thread, except the device's reads (reader thread), its
// writes and the pauses between commands (writer thread), the deadline watch, and the transport's
// device-change callback; those only post to the UI task queue (the window drains it, see
// UiTaskQueue). The observers are told of each report on the reader and writer threads.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "box/parameter_command.h"
#include "box/register_messages.h"
#include "link/active_exchange.h"
#include "link/clock.h"
#include "link/deadline_watch.h"
#include "link/dev_in_thread.h"
#include "link/exchange_table.h"
#include "link/hid_transport.h"
#include "link/link_tables.h"
#include "link/link_window.h"
#include "link/report.h"
#include "link/report_observer.h"
#include "link/report_writer.h"
#include "link/ui_task_queue.h"

namespace korvel2::adjust {
struct PictureParameter;
}

namespace korvel2::link {

// The reply a report waits for (none: the box does not answer it), what a time-out names, and
// whether it begins an exchange that holds the link until its last step.
struct ReplyExpected {
  const ExchangeStep* step = nullptr;
  ExchangeSubject subject;
  bool begins = false;
};

class DeviceLink {
 public:
  // How long an acknowledged exchange may wait for its reply (the step table has them per step).
  static constexpr std::chrono::seconds kReplyTimeout = link::kReplyTimeout;
  static constexpr std::chrono::seconds kSaveSlotTimeout = link::kSaveSlotTimeout;
  static constexpr std::chrono::milliseconds kVersionToInformationWait{50};
  static constexpr std::chrono::milliseconds kBusyCommandWait{100};
  static constexpr std::chrono::milliseconds kBackToNormalWait{1000};
  // How many version requests a resynchronisation sends before it gives up on the box.
  static constexpr int kResyncAttempts = 3;

  // `transport`, `clock`, `window`, the tables and the observers must outlive the link. The
  // observers see every report written (writer thread) and received (reader thread).
  DeviceLink(HidTransport& transport, Clock& clock, LinkWindow& window, LinkTables tables,
             std::vector<ReportObserver*> observers = {});
  // Stops the threads and releases the box without calling the window: a report handed over
  // and not yet dispatched is dropped; what a disconnect still had to write is written first.
  ~DeviceLink();

  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  UiTaskQueue& uiQueue() { return uiQueue_; }

  // --- State -------------------------------------------------------------------------------
  bool Connected() const { return connected_; }
  // The link has work: a reply is owed, an exchange holds the link, commands wait their turn or
  // the link resynchronises. The window never refuses an action for it: what the user does
  // waits its turn.
  bool TransferBusy() const;
  // Nothing to do and nothing left to write: every report queued so far is on the wire.
  bool idle() const;
  int ChunkIndex() const { return chunkIndex_; }
  int SaveMapSlot() const { return saveMapSlot_; }
  int CurrentChannel() const { return currentChannel_; }
  // 0..3; anything else is a programming error (std::out_of_range).
  void setCurrentChannel(int channel);
  const std::array<Resolution, 4>& InputResolution() const { return inputResolution_; }
  const std::array<Resolution, 4>& OutputResolution() const { return outputResolution_; }
  std::uint16_t BoxType() const { return boxType_; }
  // The connected box's USB serial number, or its USB port path where it has none; empty while
  // not connected.
  const std::string& BoxSerial() const { return boxSerial_; }
  // The connected box's firmware version from its version reply; empty until it answered.
  std::optional<int> BoxFirmware() const { return boxFirmware_; }
  // Only the box with this serial number (or port path) counts as present and is connected to;
  // empty (the default): the first box found.
  void setWantedSerial(std::string serialNumber) { wantedSerial_ = std::move(serialNumber); }
  const Report& OutputReport() const { return outputReport_; }
  const Report& InputReport() const { return inputReport_; }
  bool RegisterReplyPending() const { return registerReplyPending_; }
  bool SecondHalfPending() const { return secondHalfPending_; }
  bool readerRunning() const { return connection_ && !connection_->reader->Finished(); }
  // Commands waiting for their turn (not counting the exchange that holds the link).
  std::size_t queuedCount() const { return queue_.size(); }

  // --- Connection ----------------------------------------------------------------------------
  // Connects when not Connected, disconnects when Connected.
  void LinkBtnClick();
  // A HID device arrived or left. Only the box's own arrival or removal counts: it ends any
  // connection, resets the window and enumerates. A notice of another device changes nothing;
  // one that cannot name its device counts only when the box's presence changed (and the
  // first one, which makes the first enumeration).
  void HidCtlDeviceChange(const HidDeviceChange& change);
  // One enumerated device: enables LinkBtn and stops (false) when it is the box.
  bool HidCtlEnumerate(const HidDeviceInfo& device);

  // --- Replies -------------------------------------------------------------------------------
  // Copies `report` into InputReport and dispatches it (what each hand-over runs); `arrived` is
  // when the reader had it, so a reply that came after its time-out counts as late even when
  // the UI thread gets to it later.
  void deliverReport(const Report& report, Clock::TimePoint arrived);
  void deliverReport(const Report& report) { deliverReport(report, clock_.now()); }
  // Acts on the reply code in InputReport, then sets that code to 0.
  void DispatchReply();
  // Ends the wait for a reply that is overdue: "Timeout: <step>" goes to the log, the window
  // hears of it once, the exchange it belonged to ends, and the link resynchronises before it
  // sends anything else. The deadline watch calls it; harmless at any time.
  void checkExchangeTimeouts();

  // --- Sequences -----------------------------------------------------------------------------
  // Runs `then` on the UI thread once everything queued before it has been sent and answered
  // (at once when the link has nothing to do, or is not connected).
  void whenDone(std::function<void()> then);
  // Keeps the next command back for `duration` (the gaps some commands need); nothing when not
  // connected.
  void pause(Clock::Duration duration);

  // --- Transfers -----------------------------------------------------------------------------
  // Queues a warp-table transfer of CurrentChannel's tables as they are now. A transfer of the
  // same channel that has not begun yet, with nothing queued after it that depends on the box's
  // warp, takes these tables instead: the newest tables go out once, never an older state after
  // a newer one.
  void SendTable();
  // One step each: an X or Y chunk at ChunkIndex, the apply command, a uniformity chunk, the save
  // into a slot. The running exchange sends its own steps from the replies; called on their own
  // they queue like any command.
  void SendXTable();
  void SendYTable();
  void UpdateWarpTable();
  // Queues a Save to Box of the current channel into `slot` 0..9.
  void StartSaveToBox(int slot);
  void SendUniGainTable();
  void SendUniBiasTable();
  void SaveWarpMap(int slot);
  // "WPM" after a save; the Save to Box ends with its acknowledgement.
  void SendLoadWarpProCoommamd();

  // --- Command words -------------------------------------------------------------------------
  void GetVersion();
  void GetInformation();
  void SelectChannel(int channel, int visibleTabIndex);
  void ResetBoxWarp();
  void SendAllResetCommand();
  // The blend-zone marker of the current channel, or of `channel`.
  void SetEdgeBlendMarker(bool on);
  void SetEdgeBlendMarker(int channel, bool on);
  void ResetUniformity();
  void SaveProfile(int profileIndex);
  void LoadProfile(int profileIndex);

  // --- ParameterCommands ---------------------------------------------------------------------
  void SendParameterCommand(int channel, std::string_view code, const box::ValueField& field);
  // One picture parameter of `channel`: the row's code with `value` written as the row's
  // encoding, then the busy pause where the row asks for it. The named senders below send their
  // parameter of the current channel through it.
  void SendPictureParameter(int channel, const adjust::PictureParameter& row, std::int32_t value);
  void SendZoomCoommamd(int direction, int value);  // 0 horizontal, 1 vertical
  void SendPanCoommamd(int direction, int value);
  void SendOverLapCoommamd(int edge, int value);  // 0 left, 1 right, 2 top, 3 bottom
  void SetEdgeBlend(int side, int width);         // sides as edges
  void SetEdgeBlendShift(int side, int shift);
  void SetBiasEdge(int corner, int value);        // corner 1, 2, 4, 8
  enum class GammaValue { Gamma, Gain };
  // Gamma in tenths ("EBG" +2.2) or gain ("EBA"), then the busy pause.
  void SetEdgeBlendGamma(GammaValue which, int value);
  void SetEdgeBlendBias(int tenths);  // "EBL", then the busy pause
  void SetEdgeBlendOffset(bool transition, int colour, int value);  // colour 0 R, 1 G, 2 B
  void SetColorGain(int colour, int value);
  void SetColorBias(int colour, int value);
  void SendResetCommand(int channel);  // "RXT" +001 for `channel`
  void SendVKYCommand();               // hidden service button: "VKY" W022

  // --- RegisterWrites ------------------------------------------------------------------------
  void SendRegisterWrite(int channel, std::span<const box::RegisterPair> pairs);
  void EnablePattern(std::uint8_t patternCode);
  void ShowCursor(bool show);
  void DrawCursor(std::uint16_t x, std::uint16_t y);
  void DrawUniformityCursor(std::uint16_t x, std::uint16_t y);
  void SetCursorColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void SetUniformityEnable(bool on);
  void UpdateUniformity(int nodeIndex, int gain, int offset, std::uint8_t enable);
  // Returns each channel whose bit is set in `enabledChannelButtons` to its plain state, then
  // pauses one second.
  void BackToNormal(unsigned enabledChannelButtons);

  // --- Register tool -------------------------------------------------------------------------
  // One pair without a bank pair; its acknowledgement makes the window read the register back.
  void writeRegister(std::uint8_t address, std::uint8_t value);
  void readRegister(std::uint8_t bank, std::uint8_t address);
  // The lower half of a bank, then (through the window's ReadBank2) the upper half.
  void readBank(std::uint8_t bank);
  void ReadBank2(std::uint8_t bank);

 private:
  // Writes a command's fields into OutputReport, which keeps what earlier commands left in the
  // bytes this one does not use (the box sees exactly that). Runs when the report goes out.
  using Fill = std::function<void(Report&)>;

  using Acknowledged = ReplyExpected;

  // The tables and channel of one warp-table transfer, as they were when it was asked for.
  struct WarpTransfer {
    int channel = 0;
    WarpTable XTable{};
    WarpTable YTable{};
  };

  // A command waiting for its turn.
  struct Queued {
    std::function<void()> start;
    // A warp-table transfer not yet begun: later moves of its channel replace its tables.
    std::shared_ptr<WarpTransfer> transfer;
    // Whether a warp-table transfer may be brought forward past this command: it does not
    // depend on the box's warp (cursor, picture values), unlike a reset, a save or a profile.
    bool transferMayPass = false;
    // A whenDone() callback: it runs also when the queue is dropped (the connection ended), so
    // whoever waits for it hears that its sequence is over.
    bool callback = false;
  };

  // The box's connection: the device and the threads that read and write it.
  struct Connection {
    std::unique_ptr<HidDevice> device;
    std::unique_ptr<ReportWriter> writer;   // stopped before the device goes
    std::unique_ptr<TDevInThread> reader;   // stopped before the device goes
  };

  // The one way a command goes to the box. Not connected: nothing happens and false comes back.
  // A step of the running exchange goes out at once; anything else waits its turn.
  bool send(Fill fill, Acknowledged acknowledged = {}, bool transferMayPass = true);
  // Fills OutputReport, begins the exchange of a step that starts one, hands the report to the
  // writer and, for an acknowledged step, waits for its reply from now on.
  void transmit(const Fill& fill, const Acknowledged& acknowledged);
  // Starts queued commands while nothing holds the link.
  void pump();
  void enqueue(Queued queued);
  // Forgets every queued command; the whenDone() callbacks among them run, in order.
  void dropQueue();
  // Tells the window whether the link is busy, on a change.
  void reportBusy();

  // Tells the window a connection starts, then opens it, or leaves that to the moment the last
  // connection has let go of the box.
  void connect();
  void openConnection();
  void disconnect();
  // Connected clears: nothing more is written, the queue and whatever was owed are forgotten and
  // the window is told.
  void endConnection();
  // Stops the reader, lets the writer finish what it has (or drops it when `deviceGone`) and
  // releases the box once it has.
  void retireConnection(bool deviceGone);
  void resetAfterDisconnect();
  void log(std::string_view line);
  void timedOut();

  void sendCommandWord(CommandWord word);
  void sendChannelCommand(CommandWord word, int channel);
  void sendChannelCommand(CommandWord word, int channel, std::uint8_t param);
  bool sendParameterCommand(int channel, std::string_view code, const box::ValueField& field,
                            const ExchangeStep* step, bool begins);
  bool sendRegisterRead(std::uint8_t bank, std::span<const std::uint8_t> addresses);
  void beginWarpTransfer(const WarpTransfer& transfer);
  void sendWarpChunk(CommandWord word, const ExchangeStep& step);
  void sendUniGainChunk(bool begins);

  void onWarpChunkAccepted(ReplyCode code);
  // The channel of the running warp-table transfer (the current one when none runs).
  int transferChannel() const;
  void onUniformityChunkAccepted(ReplyCode code);
  void onResolutionNotice(ReplyCode code);
  void onRegisterValues();
  // Whether a device-change notice is about the box (see HidCtlDeviceChange).
  bool concernsTheBox(const HidDeviceChange& change);

  HidTransport& transport_;
  Clock& clock_;
  LinkWindow& window_;
  LinkTables tables_;
  const std::vector<ReportObserver*> observers_;  // fixed for the link's life: the threads read it

  // Where the box was at the last enumeration; empty until the first one.
  std::optional<std::set<std::string>> knownBoxPaths_;
  bool connected_ = false;  // only while connection_ holds the box
  bool disconnecting_ = false;  // BackToNormal on a disconnect: written at once, nothing owed
  ActiveExchange exchange_;
  std::deque<Queued> queue_;
  // The transfer that holds the link, or the last one (the tables its chunks come from).
  std::shared_ptr<WarpTransfer> transfer_;
  // Pauses handed to the writer since the last acknowledged report: the next one's reply
  // cannot come before they are over.
  Clock::Duration pausedAhead_{0};
  bool busyShown_ = false;
  int resyncAttempts_ = 0;
  int chunkIndex_ = 0;
  int saveMapSlot_ = 0;
  int saveChannel_ = 0;
  int currentChannel_ = 0;
  std::array<Resolution, 4> inputResolution_{};
  std::array<Resolution, 4> outputResolution_{};
  std::uint16_t boxType_ = 0;
  std::string boxSerial_;
  std::optional<int> boxFirmware_;
  std::string wantedSerial_;
  Report outputReport_{};
  Report inputReport_{};
  bool registerReplyPending_ = false;
  bool secondHalfPending_ = false;

  // Counts connections, so a report read during an earlier one is never dispatched.
  std::uint64_t session_ = 0;
  // Above 0 while a report is being dispatched. A disconnect from inside a dispatch cannot join
  // the reader, which waits for that very dispatch.
  int dispatchDepth_ = 0;
  // A Connect clicked while the last connection still writes its last reports.
  bool connectWhenRetired_ = false;

  UiTaskQueue uiQueue_;
  DeadlineWatch deadlineWatch_;
  std::unique_ptr<Connection> connection_;
  // Connections that still finish writing or wait to be joined; let go on the UI thread.
  std::vector<std::unique_ptr<Connection>> retiring_;
};

}  // namespace korvel2::link
