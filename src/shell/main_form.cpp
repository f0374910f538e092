#include "main_form.h"

#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include "application.h"
#include "box_cursor.h"
#include "control_tooltips.h"
#include "controllers/auto_align_controller.h"
#include "controllers/blend_controller.h"
#include "controllers/keyboard_controller.h"
#include "controllers/projector_view_controller.h"
#include "controllers/register_controller.h"
#include "controllers/settings_file_controller.h"
#include "controllers/storage_controller.h"
#include "controllers/uniformity_controller.h"
#include "controllers/video_wall_controller.h"
#include "job_loader.h"
#include "session_keeper.h"
#include "controllers/warp_controller.h"
#include "edge_blend1_page.h"
#include "edge_blend2_page.h"
#include "link/device_link.h"
#include "log_window.h"
#include "register_page.h"
#include "selection_marks.h"
#include "text_fit.h"
#include "ui_main_form.h"
#include "uniformity_page.h"
#include "video_wall_page.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"

namespace korvel2 {

namespace {

constexpr int kDefaultFontPixels = 13;
// Bytes of one channel's grid offsets: 17 x 17 points, two 4-byte values each.
constexpr int kGridOffsetBlockSize = 17 * 17 * 2 * 4;

std::filesystem::path toPath(const QString& folder) {
  return std::filesystem::path(QFile::encodeName(folder).toStdString());
}

}  // namespace

TMainForm::TMainForm(const QString& settingsFolder, LinkServices services, QWidget* parent)
    : TMainForm(SettingsPaths::allIn(toPath(settingsFolder)), std::move(services), parent) {}

TMainForm::TMainForm(const SettingsPaths& settings, LinkServices services, QWidget* parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::TMainForm>()),
      m_localisation(settings),
      m_services(std::move(services)),
      m_warp(std::make_unique<warp::WarpModel>()) {
  m_ui->setupUi(this);
  setUpWindow();
  setUpPages();
  markSelections(*this);
  setUpFrameControls();
  setUpLink();
  createControllers();
  m_sessionKeeper =
      std::make_unique<SessionKeeper>(*m_context, *m_jobLoader, *this, settings.sessionFolder);
  // An exception in the creation steps is reported like one from any handler; the window
  // still comes up with whatever the steps before it did.
  try {
    TntFormCreate();
  } catch (...) {
    showException(std::current_exception());
  }
}

TMainForm::~TMainForm() {
  // The link goes before the widgets; from here on nothing may wake the window for it, and
  // the pages going away must not count as pages shown.
  m_link->uiQueue().setWakeCallback(nullptr);
  if (m_services.openProblems) {
    *m_services.openProblems = nullptr;
  }
  disconnect(m_ui->PCMain, nullptr, this, nullptr);
}

void TMainForm::setUpWindow() {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(kDefaultFontPixels);
  setFont(font);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight + kStatusLineHeight);
  // Below every control, so each keeps its place: the status line, and at its right the button
  // that opens the log.
  constexpr int kMargin = 5;
  m_statusLine = new QLabel(this);
  m_statusLine->setObjectName(QStringLiteral("LinkStatus"));
  m_statusLine->setGeometry(kMargin, kClientHeight,
                            kClientWidth - 3 * kMargin - kLogButtonWidth, kStatusLineHeight - 2);
  m_statusLine->setWordWrap(true);
  m_statusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont small = m_statusLine->font();
  small.setPixelSize(11);
  m_statusLine->setFont(small);
  m_logButton = new QPushButton(QStringLiteral("Log"), this);
  m_logButton->setObjectName(QStringLiteral("LogBtn"));
  m_logButton->setGeometry(kClientWidth - kMargin - kLogButtonWidth, kClientHeight + 6,
                           kLogButtonWidth, 22);
  connect(m_logButton, &QPushButton::clicked, this, &TMainForm::LogBtnClick);
  // The log lies just under the client area, where the status line's second row now reaches
  // into the window: it stays in its place, hidden, and the user reads it in the log window.
  m_ui->TntMemo1->hide();
}

void TMainForm::setUpPages() {
  m_warpAdjustPage = new WarpAdjustPage;
  m_videoWallPage = new VideoWallPage;
  m_edgeBlend1Page = new EdgeBlend1Page;
  m_edgeBlend2Page = new EdgeBlend2Page;
  m_uniformityPage = new UniformityPage;
  m_registerPage = new RegisterPage;
  // The tab texts of pages 0..4 are localised texts; ApplyLanguage writes them.
  QTabWidget& pages = *m_ui->PCMain;
  pages.addTab(m_warpAdjustPage, QString());
  pages.addTab(m_videoWallPage, QString());
  pages.addTab(m_edgeBlend1Page, QString());
  pages.addTab(m_edgeBlend2Page, QString());
  pages.addTab(m_uniformityPage, QString());
  pages.addTab(m_registerPage, QStringLiteral("Velta Reg"));
  // The register page is an engineering tool that the window keeps out of reach.
  pages.setTabEnabled(kRegisterPage, false);
}

void TMainForm::setUpFrameControls() {
  for (QAbstractButton* button : m_ui->ChannelButtons->buttons()) {
    m_ui->ChannelButtons->setId(button, button->property("tag").toInt());
  }

  // Escape stands for a click on BtnGridRight, the window's cancel button. The keyboard map sees
  // the key first and keeps it from the button on the uniformity page.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &TMainForm::clickCancelButton);

  connect(m_ui->UIComboBox, &QComboBox::activated, this, &TMainForm::UIComboBoxChange);
  connect(m_ui->LinkBtn, &QPushButton::clicked, this, &TMainForm::LinkBtnClick);
  connect(m_ui->ChannelButtons, &QButtonGroup::idClicked, this, &TMainForm::BtnChClick);
  connect(m_ui->PCMain, &QTabWidget::currentChanged, this, &TMainForm::pageShown);
}

template <typename Controller, typename... Controls>
Controller* TMainForm::addController(Controls&... controls) {
  auto controller = std::make_unique<Controller>(*m_context, controls..., nullptr);
  Controller* added = controller.get();
  m_controllers.push_back(std::move(controller));
  return added;
}

void TMainForm::createControllers() {
  m_cursor =
      std::make_unique<BoxCursor>(*m_link, *m_warp, m_picture, *m_warpAdjustPage->ui.CBPatternSel);
  m_context = std::make_unique<WindowContext>(WindowContext{
      *m_link, *m_warp, m_picture, m_uniformity, *m_services.clock, *m_cursor, *this});
  m_jobLoader = std::make_unique<JobLoader>(*m_context, *this);
  // One line per feature, in the order the channel update shows them.
  auto* warp = addController<WarpController>(*m_warpAdjustPage, *m_ui->Image1);
  addController<StorageController>(*m_warpAdjustPage, *m_ui->TntGroupBox7);
  addController<SettingsFileController>(*m_ui->TntButton1, *m_ui->TntButton2, *m_jobLoader);
  addController<BlendController>(*m_edgeBlend1Page, *m_edgeBlend2Page, *m_ui->CBMarker);
  auto* uniformity = addController<UniformityController>(*m_uniformityPage);
  addController<VideoWallController>(*m_videoWallPage);
  addController<ProjectorViewController>(*m_warpAdjustPage, *m_services.boxOutput);
  addController<AutoAlignController>(*m_warpAdjustPage, *m_services.boxOutput, *m_jobLoader);
  m_registerController = addController<RegisterController>(*m_registerPage);
  // The keyboard map calls the handlers of the controllers above; it shows no controls.
  const KeyboardMapParts keys{*this,
                              *m_ui->PCMain,
                              *m_ui->ChannelButtons,
                              *warp,
                              *m_warpAdjustPage->ui.CBPatternSel,
                              *uniformity,
                              *m_uniformityPage->ui.UniGainValue,
                              *m_uniformityPage->ui.UniOffsetValue};
  addController<KeyboardController>(keys);
}

void TMainForm::TntFormCreate() {
  m_ui->PCMain->setTabVisible(kRegisterPage, false);
  m_warpAdjustPage->ui.ResInfo->setText(QStringLiteral("^__^"));
  // The undo buffers came empty with the warp model. InitData leaves each channel current in
  // turn; the channels' defaults are alike, so the update shows them whichever it is.
  for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
    InitData(channel);
  }
  UpdataChannelData();
  AppendLog(QStringLiteral("Size:%1").arg(kGridOffsetBlockSize));
  EdgeBlendFuncEnable(false);
  m_ui->PCMain->setCurrentIndex(kWarpAdjustPage);
  startLocalisation();
  m_link->setCurrentChannel(0);
  // The register grid got its headings and cells with its controller.
  const QStringList untipped = applyControlTooltips(*this);
  if (!untipped.isEmpty()) {
    AppendLog(QStringLiteral("No control for the tooltips of: %1").arg(untipped.join(u' ')));
  }
  showLinkStatus();
}

void TMainForm::TntFormClose() {
  // The box is let go in order (returned to normal, reader stopped, device released) before
  // the window goes. Closing never stops the program from ending.
  if (Connected()) {
    m_link->LinkBtnClick();
  }
}

bool TMainForm::asksBeforeDiscarding() const {
  return m_asksBeforeDiscarding && m_jobLoader->hasChangesInNoJobFile();
}

void TMainForm::askAboutUnsavedWork(const QString& action, std::function<void()> proceed) {
  if (m_unsavedWorkQuestion) {
    m_unsavedWorkQuestion->raise();
    return;  // already asking
  }
  // Whatever the answer, the box's last session is safe first.
  m_sessionKeeper->writeNow();
  m_unsavedWorkQuestion = new QMessageBox(
      QMessageBox::Warning, action,
      tr("The window holds adjustments that are in no job file.\n\n"
         "Save them as a job before you go on, or discard them?"),
      QMessageBox::NoButton, this);
  QMessageBox& question = *m_unsavedWorkQuestion;
  question.setObjectName(QStringLiteral("UnsavedWorkQuestion"));
  question.setAttribute(Qt::WA_DeleteOnClose);
  question.setWindowModality(Qt::WindowModal);
  QPushButton* save = question.addButton(tr("Save Job..."), QMessageBox::AcceptRole);
  save->setObjectName(QStringLiteral("SaveJobButton"));
  QPushButton* discard = question.addButton(tr("Discard"), QMessageBox::DestructiveRole);
  discard->setObjectName(QStringLiteral("DiscardButton"));
  QPushButton* cancel = question.addButton(QMessageBox::Cancel);
  question.setDefaultButton(save);
  question.setEscapeButton(cancel);
  connect(&question, &QMessageBox::finished, this,
          [this, save, discard, proceed = std::move(proceed)] {
            QAbstractButton* clicked =
                m_unsavedWorkQuestion ? m_unsavedWorkQuestion->clickedButton() : nullptr;
            // Answered: it closes and goes, whenever the event loop deletes it.
            m_unsavedWorkQuestion = nullptr;
            if (clicked == discard) {
              proceed();
            } else if (clicked == save &&
                       controller<SettingsFileController>()->saveJobAsked()) {
              proceed();
            }
          });
  question.open();
}

QMessageBox* TMainForm::unsavedWorkQuestion() const {
  return m_unsavedWorkQuestion;
}

void TMainForm::closeWithoutAsking() {
  m_closeAnswered = true;
  if (m_unsavedWorkQuestion) {
    m_unsavedWorkQuestion->close();
  }
  close();
}

void TMainForm::AppendLog(const QString& line) {
  m_ui->TntMemo1->appendPlainText(line);
  if (m_logWindow) {
    m_logWindow->appendLine(line);
  }
}

LogWindow* TMainForm::logWindow() const {
  return m_logWindow;
}

void TMainForm::LogBtnClick() {
  if (!m_logWindow) {
    m_logWindow = new LogWindow(*this, m_ui->TntMemo1->toPlainText());
  }
  m_logWindow->open();
}

bool TMainForm::Connected() const {
  return m_link && m_link->Connected();
}

void TMainForm::EdgeBlendFuncEnable(bool visible) {
  m_ui->PCMain->setTabVisible(kEdgeBlend1Page, visible);
  m_ui->PCMain->setTabVisible(kEdgeBlend2Page, visible);
}

void TMainForm::showRegisterTool() {
  m_ui->PCMain->setTabEnabled(kRegisterPage, true);
  m_ui->PCMain->setTabVisible(kRegisterPage, true);
}

void TMainForm::clickCancelButton() {
  // The cancel button reacts only while it can take the focus, that is while the warp page
  // is showing.
  QPushButton* cancel = m_warpAdjustPage->ui.BtnGridRight;
  if (cancel->isVisible() && cancel->isEnabled()) {
    cancel->click();
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_placedOnScreen) {
    return;
  }
  m_placedOnScreen = true;
  if (const QScreen* screen = this->screen()) {
    QRect placed = frameGeometry();
    placed.moveCenter(screen->availableGeometry().center());
    move(placed.topLeft());
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!m_closeAnswered && asksBeforeDiscarding()) {
    event->ignore();
    askAboutUnsavedWork(tr("Close"), [this] {
      m_closeAnswered = true;
      close();
    });
    return;
  }
  TntFormClose();
  QWidget::closeEvent(event);
}

}  // namespace korvel2
