#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "localisation.h"

namespace Ui {
class TMainForm;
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
// This file holds the window's creation and frame; the language handling is in
// main_form_language.cpp, the controls of each page in the page classes.
class TMainForm : public QWidget {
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

  static constexpr int kClientWidth = 672;
  static constexpr int kClientHeight = 410;

  // `programFolder` is the folder of the program file; the language files live there.
  explicit TMainForm(const QString& programFolder, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Appends one line to the diagnostic log `TntMemo1`.
  void AppendLog(const QString& line);

  // Whether a box is connected. The connect button keeps its connected caption across a
  // language change while this holds; the device link answers it once the window owns one.
  virtual bool Connected() const;

  // Shows or hides the two edge-blend pages.
  void EdgeBlendFuncEnable(bool visible);

  // Writes the current language's texts and font face into every localised control.
  void ApplyLanguage();

  // The language list's handler: switches to language `index` and remembers the choice.
  void UIComboBoxChange(int index);

  const Localisation& localisation() const { return m_localisation; }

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
  void setUpWindow();
  void setUpPages();
  void setUpFrameControls();
  void TntFormCreate();
  void TntFormClose();
  void startLocalisation();
  void clickCancelButton();

  std::unique_ptr<Ui::TMainForm> m_ui;
  WarpAdjustPage* m_warpAdjustPage = nullptr;
  VideoWallPage* m_videoWallPage = nullptr;
  EdgeBlend1Page* m_edgeBlend1Page = nullptr;
  EdgeBlend2Page* m_edgeBlend2Page = nullptr;
  UniformityPage* m_uniformityPage = nullptr;
  RegisterPage* m_registerPage = nullptr;
  Localisation m_localisation;
  bool m_placedOnScreen = false;
};

}  // namespace korvel2
