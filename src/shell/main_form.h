#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "adjust/channel_picture.h"
#include "adjust/uniformity_tables.h"
#include "link/link_window.h"
#include "link_services.h"
#include "localisation.h"
#include "value_texts.h"

class QAbstractSlider;
class QCheckBox;
class QLabel;
class QMessageBox;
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

class WarpAdjustPage;
class VideoWallPage;
class EdgeBlend1Page;
class EdgeBlend2Page;
class UniformityPage;
class RegisterPage;

// The program's one window: the page control `PCMain` with its six pages, the column of frame
// controls to its right (language list, connect button, channel buttons, settings-file buttons,
// profiles) and the controls that lie outside the client area but keep state (the log
// `TntMemo1`, the preview `Image1`, `CBMarker`, ...). Every control carries the object name the
// rest of the program knows it by.
//
// The window owns the program's state: the device link with its clock and transport, the warp
// model, the four channels' picture settings and the uniformity tables. It is the link's
// LinkWindow: the link calls back into it on the UI thread.
//
// The behaviour is split by subject: main_form.cpp (creation, close, frame),
// main_form_language.cpp, main_form_link.cpp (connection and what the link asks of the window),
// main_form_channels.cpp (channel selection and synchronisation), main_form_cursor.cpp (the box's
// cursor), main_form_pages.cpp (what showing a page does), main_form_controls.cpp (plumbing shared
// by the page controls), and one file per page group for the controls' handlers
// (main_form_warp.cpp, main_form_blend.cpp, main_form_uniformity.cpp, main_form_video_wall.cpp,
// main_form_register.cpp).
class TMainForm : public QWidget, private link::LinkWindow {
  Q_OBJECT

 public:
  // Indices of the pages of PCMain. A hidden page keeps its index.
  enum PageIndex {
    kWarpAdjustPage = 0,
    kVideoWallPage = 1,
    kEdgeBlend1Page = 2,
    kEdgeBlend2Page = 3,
    kUniformityPage = 4,
    kRegisterPage = 5,
  };

  // Localised text numbers of the connect button's captions.
  static constexpr int kTextConnect = 78;
  static constexpr int kTextDisConnect = 79;

  static constexpr int kClientWidth = 672;
  static constexpr int kClientHeight = 410;

  // `programFolder` is the folder of the program file; the language files live there. The
  // device link runs on `services`, which the window keeps for its whole life.
  TMainForm(const QString& programFolder, LinkServices services, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Appends one line to the diagnostic log `TntMemo1`.
  void AppendLog(const QString& line);

  // Whether a box is connected.
  bool Connected() const;

  // Shows or hides the two edge-blend pages.
  void EdgeBlendFuncEnable(bool visible);

  // Writes the current language's texts and font face into every localised control.
  void ApplyLanguage();

  // The language list's handler: switches to language `index` and remembers the choice.
  void UIComboBoxChange(int index);

  // --- Connection and channels ---------------------------------------------------------------

  // Connects when not connected, disconnects when connected.
  void LinkBtnClick();
  // Makes `channel` (0..3) current: shows its values, tells the box and streams its warp
  // tables. Nothing happens for the channel that is already current.
  void BtnChClick(int channel);
  // Tells the box which channel and which page (counted among the visible pages) are in use.
  void SelectChannel(int channel);
  // Sets every per-channel setting of `channel` to its default and leaves it current.
  void InitData(int channel);
  // Shows the current channel's settings in the controls.
  void UpdataChannelData();

  int CurrentChannel() const;
  // Bit n set for every channel n the box reported with an output the window could lay out.
  unsigned ChannelMask() const { return m_channelMask; }
  int ChannelCount() const { return m_channelCount; }

  // --- The box's cursor (current channel; nothing is sent while not connected) -----------------

  void DrawCursor();
  void ShowCursor(bool show);
  // `flag` 0: the limit colour; otherwise the colour of the channel's test pattern.
  void SetCursorColor(int flag);
  void DrawUniformityCursor();

  // --- Read access for the window's tools and tests ------------------------------------------

  const Localisation& localisation() const { return m_localisation; }
  const warp::WarpModel& warpModel() const { return *m_warp; }
  const adjust::ChannelPicture& channelPicture(int channel) const;
  const link::DeviceLink& deviceLink() const { return *m_link; }

  WarpAdjustPage* warpAdjustPage() const { return m_warpAdjustPage; }
  VideoWallPage* videoWallPage() const { return m_videoWallPage; }
  EdgeBlend1Page* edgeBlend1Page() const { return m_edgeBlend1Page; }
  EdgeBlend2Page* edgeBlend2Page() const { return m_edgeBlend2Page; }
  UniformityPage* uniformityPage() const { return m_uniformityPage; }
  RegisterPage* registerPage() const { return m_registerPage; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // A slider that edits one per-channel picture value and shows it in its value text.
  struct PictureSlider {
    QAbstractSlider* slider = nullptr;
    QLabel* valueText = nullptr;
    std::int32_t adjust::ChannelPicture::*value = nullptr;
    SliderText text = SliderText::Integer;
    // A blend width: the lowest notch stores 0 (no blend).
    bool edgeWidth = false;
  };

  // Creation and frame (main_form.cpp).
  void setUpWindow();
  void setUpPages();
  void setUpFrameControls();
  void setUpLink();
  void TntFormCreate();
  void TntFormClose();
  void startLocalisation();
  void clickCancelButton();

  // Link plumbing (main_form_link.cpp).
  void drainLinkTasks();
  void setLinkButtonCaption(int localisedTextNumber);
  unsigned enabledChannelButtons() const;
  void releaseChannelButtons();
  void showExchangeWarning(const QString& exchange);

  // link::LinkWindow (main_form_link.cpp, main_form_channels.cpp, main_form_register.cpp).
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
  void registerValues(std::span<const link::RegisterPair> pairs) override;
  void ReadBank2() override;
  void exchangeTimedOut(std::string_view exchange) override;

  // Channels (main_form_channels.cpp).
  adjust::ChannelPicture& currentPicture();
  // Lays out `channel`'s grid for `width` x `height` in the 2x2 mode with the cursor at the
  // first point; false, with nothing changed, when the tables cannot represent that size.
  bool layOutChannel(int channel, int width, int height);
  void logUnrepresentableOutput(int channel, int width, int height, const QString& consequence);
  void showPictureSlider(const PictureSlider& binding);
  void showResolutions();

  // What showing a page sends to the box (main_form_pages.cpp).
  void setUpPageShowHandlers();
  void pageShown(int index);
  void TabWarpAdjustShow();
  void TabVideoWallShow();
  void TabEdgeBlend1Show();
  void TabEdgeBlend2Show();
  void TabUniformityShow();
  void switchOffPatternAndCursor();
  int visibleIndexOfCurrentPage() const;
  void EnablePattern(int patternIndex);

  // Plumbing shared by the page controls (main_form_controls.cpp).
  void connectPictureSlider(const PictureSlider& binding);
  // A picture slider's change handler: stores the position into the current channel and shows
  // the stored value. It sends nothing; the box hears of a value at the end of a gesture.
  void pictureSliderChange(const PictureSlider& binding, int position);
  // Sets a check box as a user click would, running its click handler only when the state
  // changes.
  void setCheckBox(QCheckBox& box, bool checked, void (TMainForm::*clickHandler)());

  // Handlers of the page controls, one file per page group.
  void setUpWarpControls();  // main_form_warp.cpp
  void TBAdjustStepChange(int position);
  void setUpBlendControls();  // main_form_blend.cpp
  void CBMarkerClick();
  void setUpVideoWallControls();  // main_form_video_wall.cpp
  void SBHZoomChange(int position);
  void SBVZoomChange(int position);
  // A new zoom resets that direction's pan to 0 and allows pan steps 0..zoom only.
  void resetPan(std::int32_t adjust::ChannelPicture::*pan, QAbstractSlider& panSlider, int zoom);
  void setUpUniformityControls();  // main_form_uniformity.cpp
  void UniGainValueChange(int position);
  void UniOffsetValueChange(int position);
  void CBUniformityEnableClick();
  void CBUniformityAutoUpdateClick();

  // Register page (main_form_register.cpp).
  void RegGridDblClick();

  std::unique_ptr<Ui::TMainForm> m_ui;
  WarpAdjustPage* m_warpAdjustPage = nullptr;
  VideoWallPage* m_videoWallPage = nullptr;
  EdgeBlend1Page* m_edgeBlend1Page = nullptr;
  EdgeBlend2Page* m_edgeBlend2Page = nullptr;
  UniformityPage* m_uniformityPage = nullptr;
  RegisterPage* m_registerPage = nullptr;
  Localisation m_localisation;
  bool m_placedOnScreen = false;

  // The state the window owns, in the order it is made; the link, which reads the tables and
  // uses the clock and transport, is made last and goes first.
  LinkServices m_services;
  std::unique_ptr<warp::WarpModel> m_warp;
  adjust::PictureSettings m_picture{};
  adjust::UniformityTables m_uniformity;
  std::unique_ptr<link::DeviceLink> m_link;

  unsigned m_channelMask = 0;
  int m_channelCount = 0;

  // The picture sliders in the order the channel update sets them.
  std::vector<PictureSlider> m_blendSliders;
  std::vector<PictureSlider> m_videoWallSliders;

  QTimer* m_exchangeTimer = nullptr;
  QPointer<QMessageBox> m_exchangeWarning;
};

}  // namespace korvel2
