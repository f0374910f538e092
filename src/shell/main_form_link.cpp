// The connection as the window sees it: the device link it owns, the hand-over of the link's
// work to the UI thread, the connect button, and what the link asks of the window when it
// connects, disconnects or gives up waiting for the box.

#include <QButtonGroup>
#include <QMessageBox>
#include <QTimer>
#include <chrono>

#include "box_cursor.h"
#include "controllers/register_controller.h"
#include "feature_controller.h"
#include "job_loader.h"
#include "link/device_link.h"
#include "main_form.h"
#include "session_keeper.h"
#include "ui_main_form.h"
#include "value_texts.h"
#include "video_wall_page.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"

namespace korvel2 {

namespace {

constexpr const char* kUnknownResolution = "----x----";

}  // namespace

void TMainForm::setUpLink() {
  link::LinkTables tables{m_warp->XTable, m_warp->YTable, m_uniformity.allGainTables(),
                          m_uniformity.allBiasTables(),
                          [this](int channel) { return m_picture.at(channel).UniEnable; }};
  link::LinkWindow& window = *this;
  std::vector<link::ReportObserver*> observers;
  for (const auto& observer : m_services.reportObservers) {
    observers.push_back(observer.get());
  }
  if (!m_services.boxOutput) {
    m_services.boxOutput = view::mirroredBoxOutput();
  }
  observers.push_back(m_services.boxOutput.get());
  m_link = std::make_unique<link::DeviceLink>(*m_services.transport, *m_services.clock, window,
                                              tables, std::move(observers));
  m_link->setWantedSerial(m_services.heldSerial);
  // Reports from the reader and device-change notices from the transport arrive on other
  // threads; a queued call runs them here, on the UI thread, in arrival order.
  m_link->uiQueue().setWakeCallback([this] {
    QMetaObject::invokeMethod(this, &TMainForm::drainLinkTasks, Qt::QueuedConnection);
  });
  // Why a box could not be opened reaches the log and the status line.
  if (m_services.openProblems) {
    *m_services.openProblems = [this](std::string_view reason) { openProblem(reason); };
  }

}

void TMainForm::drainLinkTasks() {
  m_link->uiQueue().drain();
}

void TMainForm::LinkBtnClick() {
  if (Connected() && asksBeforeDiscarding()) {
    askAboutUnsavedWork(tr("Disconnect"), [this] {
      if (Connected()) {
        m_link->LinkBtnClick();
      }
    });
    return;
  }
  if (Connected() || !m_services.heldSerial.empty()) {
    m_link->LinkBtnClick();
    return;
  }
  const std::vector<BoxChoice> boxes = presentBoxes();
  if (boxes.size() < 2) {
    connectTo({});
    return;
  }
  if (m_boxChoice && m_boxChoice->isVisible()) {
    m_boxChoice->raise();  // already asked; one question at a time
    return;
  }
  auto* dialog = new BoxChoiceDialog(boxes, this);
  m_boxChoice = dialog;
  connect(dialog, &BoxChoiceDialog::boxChosen, this,
          [this](const QString& serial) { connectTo(serial.toStdString()); });
  dialog->open();
}

std::vector<BoxChoice> TMainForm::presentBoxes() const {
  std::vector<BoxChoice> boxes;
  for (const link::HidDeviceInfo& device : m_services.transport->enumerate()) {
    if (device.vendorId != link::kBoxVendorId || device.productId != link::kBoxProductId) {
      continue;
    }
    BoxChoice& box = boxes.emplace_back();
    box.serial = QString::fromStdString(device.serialNumber);
    if (const auto known = m_boxChannelCounts.find(device.serialNumber);
        known != m_boxChannelCounts.end()) {
      box.channelCount = known->second;
    }
  }
  return boxes;
}

void TMainForm::connectTo(const std::string& serial) {
  if (Connected()) {
    return;  // connected meanwhile (the question does not block the window)
  }
  // Only the chosen box is opened; connectionChanged lets go of the choice again.
  m_link->setWantedSerial(serial);
  m_link->LinkBtnClick();
}

// --- What the link asks of the window ---------------------------------------------------------

void TMainForm::appendLog(std::string_view line) {
  AppendLog(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

void TMainForm::setLinkButtonCaption(int localisedTextNumber) {
  m_ui->LinkBtn->setText(QString::fromStdString(m_localisation.LocalisedText(localisedTextNumber)));
}

void TMainForm::boxPresenceChanged(bool present) {
  m_ui->LinkBtn->setEnabled(present);
  m_linkStatus.boxPresenceChanged(present);
  showLinkStatus();
}

void TMainForm::connecting() {
  // Adjustments made before connecting (a file loaded, points moved) are kept aside before the
  // channel set-up resets the window, and offered once the box is set up.
  m_sessionKeeper->connecting();
  // The page shown now sends nothing: the link does not count as connected yet.
  setLinkButtonCaption(kTextDisConnect);
  m_ui->PCMain->setCurrentIndex(kWarpAdjustPage);
  m_linkStatus.connecting();
  showLinkStatus();
}

void TMainForm::connectionChanged(bool connected) {
  if (connected) {
    m_ui->PCMain->setFocus();
  } else {
    setLinkButtonCaption(kTextConnect);
    // A window that holds no box of its own counts any box as present again, and asks on the
    // next Connect.
    if (m_services.heldSerial.empty()) {
      m_link->setWantedSerial({});
    }
  }
  m_linkStatus.connectionChanged(connected);
  showLinkStatus();
}

void TMainForm::openProblem(std::string_view reason) {
  const QString text = QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
  AppendLog(text);
  m_linkStatus.openProblem(text);
}

unsigned TMainForm::enabledChannelButtons() const {
  unsigned mask = 0;
  for (QAbstractButton* button : m_ui->ChannelButtons->buttons()) {
    if (button->isEnabled()) {
      mask |= 1U << m_ui->ChannelButtons->id(button);
    }
  }
  return mask;
}

void TMainForm::beforeDisconnect() {
  // What the box holds now is its last session: written before the box is let go.
  m_sessionKeeper->disconnecting();
  m_linkStatus.disconnecting();
  for (const auto& controller : m_controllers) {
    controller->beforeDisconnect();
  }
  // The test patterns go off with the box's plain state; the pattern list keeps its item.
  for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
    m_warp->channel(channel).PatternIndex = 0;
  }
  m_link->BackToNormal(enabledChannelButtons());
  for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
    m_warp->clearHistory(channel);
  }
}

void TMainForm::releaseChannelButtons() {
  // An exclusive group keeps one button down; it lets go of all of them only while it is not
  // exclusive.
  QButtonGroup& group = *m_ui->ChannelButtons;
  group.setExclusive(false);
  for (QAbstractButton* button : group.buttons()) {
    button->setChecked(false);
  }
  group.setExclusive(true);
}

void TMainForm::DisConnect() {
  m_warpAdjustPage->ui.ResInfo->setText(QStringLiteral("^__^"));
  for (QPushButton* button : {m_ui->BtnCh4, m_ui->BtnCh3, m_ui->BtnCh2, m_ui->BtnCh1}) {
    button->setEnabled(false);
  }
  releaseChannelButtons();
  m_ui->PCMain->setCurrentIndex(kWarpAdjustPage);
  EdgeBlendFuncEnable(true);
  m_videoWallPage->ui.STOutputRes->setText(QString::fromLatin1(kUnknownResolution));
  m_videoWallPage->ui.STInputRes->setText(QString::fromLatin1(kUnknownResolution));
  for (const auto& controller : m_controllers) {
    controller->disconnected();
  }
}

void TMainForm::inputResolutionChanged(const link::Resolution& input) {
  m_videoWallPage->ui.STInputRes->setText(resolutionText(input.width, input.height));
}

void TMainForm::outputResolutionChanged(const link::Resolution& output) {
  const int channel = CurrentChannel();
  if (!layOutChannel(channel, output.width, output.height)) {
    logUnrepresentableOutput(channel, output.width, output.height,
                             QStringLiteral("the grid stays as it was"));
    return;
  }
  // The grid is back in the 2x2 mode; the warp page shows it, as a channel update would.
  for (const auto& controller : m_controllers) {
    controller->gridLaidOut();
  }
  m_cursor->DrawCursor();
  m_cursor->ShowCursor(m_warp->channel(channel).CursorShown != 0);
  const QString size = resolutionText(output.width, output.height);
  m_videoWallPage->ui.STOutputRes->setText(size);
  m_warpAdjustPage->ui.ResInfo->setText(size);
}

void TMainForm::registerValues(std::span<const box::RegisterPair> pairs) {
  m_registerController->registerValues(pairs);
}

void TMainForm::registerWriteDone() {
  m_registerController->registerWriteDone();
}

void TMainForm::ReadBank2() {
  m_registerController->ReadBank2();
}

void TMainForm::exchangeTimedOut(std::string_view exchange) {
  ++m_unansweredExchangeCount;
  m_jobLoader->exchangeTimedOut(exchange);
  for (const auto& controller : m_controllers) {
    controller->exchangeTimedOut(exchange);
  }
  m_lastUnansweredExchange =
      QString::fromUtf8(exchange.data(), static_cast<qsizetype>(exchange.size()));
  showWarning(tr("The box did not answer (%1).").arg(m_lastUnansweredExchange));
  m_linkStatus.exchangeTimedOut(m_lastUnansweredExchange);
  showLinkStatus();
}

void TMainForm::linkBusyChanged(bool busy) {
  if (busy) {
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
  }
  m_linkStatus.busyChanged(busy);
  showLinkStatus();
  if (!busy) {
    m_sessionKeeper->boxCaughtUp();
  }
}

void TMainForm::boxVersion(int version) {
  m_linkStatus.boxVersion(version);
  showLinkStatus();
}

void TMainForm::exchangeProgress(link::ExchangeKind kind, int subject, int done, int total) {
  m_linkStatus.exchangeProgress(kind, subject, done, total);
  showLinkStatus();
}

void TMainForm::exchangeEnded(link::ExchangeKind kind, int subject) {
  m_linkStatus.exchangeEnded(kind, subject);
  showLinkStatus();
}

void TMainForm::showLinkStatus() {
  // The channel set-up (the information reply) counts the channels the window can use; the
  // link goes idle right after it, so the count is current whenever the state text shows.
  m_linkStatus.channelCount(Connected() ? ChannelCount() : 0);
  m_statusLine->setText(m_linkStatus.text());
}

QString TMainForm::statusText() const {
  return m_statusLine->text();
}

void TMainForm::showWarning(const QString& text) {
  // Non-modal: the window stays usable, and a later warning replaces the text of one that is
  // still open instead of stacking another.
  if (!m_warning) {
    m_warning =
        new QMessageBox(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Ok, this);
    m_warning->setWindowModality(Qt::NonModal);
    m_warning->setAttribute(Qt::WA_DeleteOnClose);
  }
  m_warning->setText(text);
  m_warning->show();
  m_warning->raise();
}

// --- The box's own storage -------------------------------------------------------------------

void TMainForm::savedToSlot(int slot) {
  m_sessionKeeper->rememberStored(SessionKeeper::Storage::Slot, slot);
}

void TMainForm::savedToProfile(int profile) {
  m_sessionKeeper->rememberStored(SessionKeeper::Storage::Profile, profile);
}

void TMainForm::loadedProfile(int profile) {
  m_sessionKeeper->showLoadedProfile(profile);
}

}  // namespace korvel2
