#pragma once

#include <QPointer>
#include <QString>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adjust/channel_picture.h"
#include "adjust/uniformity_tables.h"
#include "box_choice_dialog.h"
#include "feature_controller.h"
#include "link/link_window.h"
#include "link_services.h"
#include "link_status.h"
#include "localisation.h"
#include "page_index.h"
#include "window_context.h"

class QMessageBox;
class QPushButton;
class QTimer;

namespace Ui {
class TMainForm;
}

namespace korvel2::link {
class DeviceLink;
}

namespace korvel2::warp {
class WarpModel;
}

namespace korvel2 {

class TextFit;

class BoxCursor;
class FeatureController;
class JobLoader;
class RegisterController;
class SessionKeeper;
class WarpAdjustPage;
class VideoWallPage;
class EdgeBlend1Page;
class EdgeBlend2Page;
class UniformityPage;
class RegisterPage;
class LogWindow;

// The program's one window: the page control `PCMain` with its six pages, the column of frame
// controls to its right (language list, connect button, channel buttons, settings-file buttons,
// profiles) and the controls that lie outside the client area but keep state (the log
// `TntMemo1`, the preview `Image1`, `CBMarker`, ...). Every control carries the object name the
// rest of the program knows it by.
//
// The window owns the program's state (the device link with its clock and transport, the warp
// model, the four channels' picture settings, the uniformity tables) and keeps its own work:
// start-up and close, the language, the connection and the channel selection. Everything a
// page's controls do lives in a feature controller (controllers/); the window creates them
// (createControllers) and walks them, in order, for the steps every feature takes part in:
// InitData, UpdataChannelData, the page show handlers and the disconnect reset.
//
// Files: main_form.cpp (creation, close, frame, controllers), main_form_language.cpp,
// main_form_link.cpp (the connection and what the link tells the window),
// main_form_channels.cpp (channel selection and synchronisation, the walks).
class TMainForm : public QWidget, private link::LinkWindow, private WindowActions {
  Q_OBJECT

 public:
  // Indices of the pages of PCMain (see page_index.h).
  using PageIndex = korvel2::PageIndex;
  static constexpr PageIndex kWarpAdjustPage = korvel2::kWarpAdjustPage;
  static constexpr PageIndex kVideoWallPage = korvel2::kVideoWallPage;
  static constexpr PageIndex kEdgeBlend1Page = korvel2::kEdgeBlend1Page;
  static constexpr PageIndex kEdgeBlend2Page = korvel2::kEdgeBlend2Page;
  static constexpr PageIndex kUniformityPage = korvel2::kUniformityPage;
  static constexpr PageIndex kRegisterPage = korvel2::kRegisterPage;

  // Localised text numbers of the connect button's captions.
  static constexpr int kTextConnect = 78;
  static constexpr int kTextDisConnect = 79;

  static constexpr int kClientWidth = 672;
  static constexpr int kClientHeight = 410;
  // The status line under the controls: the box's state and what the link is doing, in up to
  // two lines, with the Log button at its right.
  static constexpr int kStatusLineHeight = 34;
  static constexpr int kLogButtonWidth = 50;

  // The language files are where `settings` says. The device link runs on `services`, which
  // the window keeps for its whole life.
  TMainForm(const SettingsPaths& settings, LinkServices services, QWidget* parent = nullptr);
  // Every settings file in the one folder `settingsFolder` (a test's own folder).
  TMainForm(const QString& settingsFolder, LinkServices services, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Appends one line to the diagnostic log `TntMemo1` (and the log window when it is open).
  void AppendLog(const QString& line) override;

  // Opens the log window beside the main window (the Log button).
  void LogBtnClick();
  // The log window, once the user opened it.
  LogWindow* logWindow() const;
  // What the status line says now.
  QString statusText() const;

  // Whether a box is connected.
  bool Connected() const;

  // Shows or hides the two edge-blend pages.
  void EdgeBlendFuncEnable(bool visible);

  // Shows and enables the register tool's page, which the window otherwise keeps out of reach
  // (for a service engineer: --register-tool). Changes nothing else.
  void showRegisterTool();

  // Writes the current language's texts and font face into every localised control.
  void ApplyLanguage();

  // The language list's handler: switches to language `index` and remembers the choice.
  void UIComboBoxChange(int index);

  // --- Connection and channels ---------------------------------------------------------------

  // Connects when not connected, disconnects when connected. A window that holds no box of its
  // own asks which box first when several are present (BoxChoiceDialog), and connects once
  // the user has chosen. Before a Disconnect that would let go of adjustments in no job file,
  // asks first (when the window asks, see below).
  void LinkBtnClick();

  // The program asks before Disconnect or closing lets go of adjustments that are in no job
  // file (Save Job..., Discard, Cancel); a window made for a test asks only when told to.
  void setAsksBeforeDiscarding(bool asks) { m_asksBeforeDiscarding = asks; }
  // Closes as closing does, without any question (SIGTERM and SIGINT).
  void closeWithoutAsking();
  // The question about unsaved adjustments while it is open (tests answer it).
  QMessageBox* unsavedWorkQuestion() const;
  // Makes `channel` (0..3) current: shows its values, tells the box and streams its warp
  // tables. Nothing happens for the channel that is already current.
  void BtnChClick(int channel) override;
  // Tells the box which channel and which page (counted among the visible pages) are in use.
  void SelectChannel(int channel);
  // Sets every per-channel setting of `channel` to its default and leaves it current.
  void InitData(int channel) override;
  // The current page's show handlers again (what the page shows on the box).
  void showCurrentPageAgain() override;
  // Shows the current channel's settings in the controls.
  void UpdataChannelData() override;

  int CurrentChannel() const;
  // Bit n set for every channel n the box reported with an output the window could lay out.
  unsigned ChannelMask() const override { return m_channelMask; }
  int ChannelCount() const { return m_channelCount; }
  // How many exchanges the box has left unanswered since the window was made.
  int unansweredExchangeCount() const override { return m_unansweredExchangeCount; }

  // --- Read access for the window's tools and tests ------------------------------------------

  const Localisation& localisation() const { return m_localisation; }
  const warp::WarpModel& warpModel() const { return *m_warp; }
  const adjust::ChannelPicture& channelPicture(int channel) const;
  const adjust::UniformityTables& uniformityTables() const { return m_uniformity; }
  const link::DeviceLink& deviceLink() const { return *m_link; }
  // Loads jobs into the window and sends them; keeps the box's last session.
  JobLoader& jobLoader() const { return *m_jobLoader; }
  SessionKeeper& sessionKeeper() const { return *m_sessionKeeper; }

  WarpAdjustPage* warpAdjustPage() const { return m_warpAdjustPage; }
  VideoWallPage* videoWallPage() const { return m_videoWallPage; }
  EdgeBlend1Page* edgeBlend1Page() const { return m_edgeBlend1Page; }
  EdgeBlend2Page* edgeBlend2Page() const { return m_edgeBlend2Page; }
  UniformityPage* uniformityPage() const { return m_uniformityPage; }
  RegisterPage* registerPage() const { return m_registerPage; }

  // The window's controller of kind `Controller`, or none.
  template <typename Controller>
  Controller* controller() const {
    for (const auto& candidate : m_controllers) {
      if (auto* found = dynamic_cast<Controller*>(candidate.get())) {
        return found;
      }
    }
    return nullptr;
  }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Creation and frame (main_form.cpp).
  void setUpWindow();
  void setUpPages();
  void setUpFrameControls();
  void setUpLink();
  void createControllers();
  template <typename Controller, typename... Controls>
  Controller* addController(Controls&... controls);
  void TntFormCreate();
  void TntFormClose();
  void startLocalisation();
  void clickCancelButton();
  // Whether letting go now loses adjustments the user should be asked about.
  bool asksBeforeDiscarding() const;
  // Writes the session, then asks Save Job... / Discard / Cancel; `proceed` runs after a saved job
  // or Discard, nothing after Cancel.
  void askAboutUnsavedWork(const QString& action, std::function<void()> proceed);

  // Link plumbing (main_form_link.cpp).
  void drainLinkTasks();
  // The boxes present, for the user's choice.
  std::vector<BoxChoice> presentBoxes() const;
  // Connects to the box with `serial` (empty: the first box found).
  void connectTo(const std::string& serial);
  void setLinkButtonCaption(int localisedTextNumber);
  unsigned enabledChannelButtons() const;
  void releaseChannelButtons();
  // WindowActions: the one non-modal warning, and what the box left unanswered last.
  void showWarning(const QString& text) override;
  void savedToSlot(int slot) override;
  void savedToProfile(int profile) override;
  void loadedProfile(int profile) override;
  QString lastUnansweredExchange() const override { return m_lastUnansweredExchange; }

  // link::LinkWindow (main_form_link.cpp, main_form_channels.cpp).
  void appendLog(std::string_view line) override;
  void boxPresenceChanged(bool present) override;
  void connecting() override;
  void connectionChanged(bool connected) override;
  void beforeDisconnect() override;
  void DisConnect() override;
  void SetupChannel(const link::BoxInformation& information) override;
  void inputResolutionChanged(const link::Resolution& input) override;
  void outputResolutionChanged(const link::Resolution& output) override;
  void registerWriteDone() override;
  void registerValues(std::span<const box::RegisterPair> pairs) override;
  void ReadBank2() override;
  void exchangeTimedOut(std::string_view exchange) override;
  // While the box is busy: the busy cursor over the window and a short text in the status line.
  void linkBusyChanged(bool busy) override;
  void boxVersion(int version) override;
  void exchangeProgress(link::ExchangeKind kind, int subject, int done, int total) override;
  void exchangeEnded(link::ExchangeKind kind, int subject) override;
  // The status line shows m_linkStatus (main_form_link.cpp).
  void showLinkStatus();
  void openProblem(std::string_view reason);

  // Channels (main_form_channels.cpp).
  // Lays out `channel`'s grid for `width` x `height` in the 2x2 mode with the cursor at the
  // first point; false, with nothing changed, when the tables cannot represent that size.
  bool layOutChannel(int channel, int width, int height);
  void logUnrepresentableOutput(int channel, int width, int height, const QString& consequence);
  void showResolutions();
  // The page show handlers (TabWarpAdjustShow .. TabUniformityShow) of every feature: what
  // showing page `index` does on the box.
  void pageShown(int index);
  int visibleIndexOfCurrentPage() const;
  // The layout as made for English; widened where another language's texts need room.
  void fitControlsToLanguage();

  std::unique_ptr<Ui::TMainForm> m_ui;
  std::unique_ptr<TextFit> m_textFit;
  WarpAdjustPage* m_warpAdjustPage = nullptr;
  VideoWallPage* m_videoWallPage = nullptr;
  EdgeBlend1Page* m_edgeBlend1Page = nullptr;
  EdgeBlend2Page* m_edgeBlend2Page = nullptr;
  UniformityPage* m_uniformityPage = nullptr;
  RegisterPage* m_registerPage = nullptr;
  Localisation m_localisation;
  bool m_placedOnScreen = false;

  // The state the window owns, in the order it is made; the link, which reads the tables and
  // uses the clock and transport, is made after them and goes before them.
  LinkServices m_services;
  std::unique_ptr<warp::WarpModel> m_warp;
  adjust::PictureSettings m_picture{};
  adjust::UniformityTables m_uniformity;
  std::unique_ptr<link::DeviceLink> m_link;
  std::unique_ptr<BoxCursor> m_cursor;
  std::unique_ptr<WindowContext> m_context;

  // The feature controllers in the order the channel update shows them; they go first, before
  // the state they work on. The register tool's also takes the box's register replies.
  std::vector<std::unique_ptr<FeatureController>> m_controllers;
  RegisterController* m_registerController = nullptr;

  unsigned m_channelMask = 0;
  int m_channelCount = 0;

  QPointer<QMessageBox> m_warning;
  // The question which box to connect to, while it is open.
  QPointer<QDialog> m_boxChoice;
  // The channel count of each box this window has been connected to, by serial number.
  std::map<std::string, int> m_boxChannelCounts;
  QLabel* m_statusLine = nullptr;
  QPushButton* m_logButton = nullptr;
  QPointer<LogWindow> m_logWindow;
  LinkStatus m_linkStatus;
  int m_unansweredExchangeCount = 0;
  QString m_lastUnansweredExchange;

  bool m_asksBeforeDiscarding = false;
  bool m_closeAnswered = false;
  QPointer<QMessageBox> m_unsavedWorkQuestion;

  // Made after the controllers, on the same state; they go first.
  std::unique_ptr<JobLoader> m_jobLoader;
  std::unique_ptr<SessionKeeper> m_sessionKeeper;
};

}  // namespace korvel2
