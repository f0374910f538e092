// Channel selection and synchronisation: which channels the box has, which one the window
// shows, every channel's defaults, the controls that show the current channel, and what showing
// a page does. Each of these walks the feature controllers in order.

#include <QButtonGroup>
#include <QTabWidget>
#include <chrono>

#include "box_cursor.h"
#include "feature_controller.h"
#include "link/device_link.h"
#include "session_keeper.h"
#include "main_form.h"
#include "ui_main_form.h"
#include "value_texts.h"
#include "video_wall_page.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"

namespace korvel2 {

namespace {

// The box type that shows its cursor on the current channel only.
constexpr std::uint16_t kSingleCursorBoxType = 602;

// Pause between telling the box the channel and streaming that channel's tables, and after a
// failed table build.
constexpr std::chrono::milliseconds kChannelSwitchWait{50};

}  // namespace

int TMainForm::CurrentChannel() const {
  return m_link->CurrentChannel();
}

const adjust::ChannelPicture& TMainForm::channelPicture(int channel) const {
  return m_picture.at(static_cast<std::size_t>(channel));
}

bool TMainForm::layOutChannel(int channel, int width, int height) {
  if (!warp::isRepresentableResolution(width, height)) {
    return false;
  }
  m_warp->SetGridMode(channel, 0);
  // Cannot fail: the size was checked above.
  (void)m_warp->SetOutputResolution(channel, width, height);
  m_warp->channel(channel).GridCursor = {0, 0};
  return true;
}

void TMainForm::logUnrepresentableOutput(int channel, int width, int height,
                                         const QString& consequence) {
  AppendLog(QStringLiteral("CH %1: output %2 cannot be laid out; %3")
                .arg(channel + 1)
                .arg(resolutionText(width, height), consequence));
}

void TMainForm::SetupChannel(const link::BoxInformation& information) {
  m_channelCount = 0;
  m_channelMask = 0;
  const bool singleCursor = m_link->BoxType() == kSingleCursorBoxType;
  // A reply without any usable channel leaves channel 0 current.
  int firstChannel = 0;
  for (int channel = 3; channel >= 0; --channel) {
    const link::Resolution output = information.output[static_cast<std::size_t>(channel)];
    if (output.width == 0 || output.height == 0) {
      continue;
    }
    m_link->setCurrentChannel(channel);
    if (!layOutChannel(channel, output.width, output.height)) {
      // A grid for this size would overflow the tables: the channel is treated as absent.
      logUnrepresentableOutput(channel, output.width, output.height,
                               QStringLiteral("the channel is left out"));
      continue;
    }
    m_cursor->DrawCursor();
    m_cursor->ShowCursor(!singleCursor && m_warp->channel(channel).CursorShown != 0);
    ++m_channelCount;
    m_channelMask |= 1U << channel;
    firstChannel = channel;
  }
  // Shown beside the box's serial when Connect asks which box.
  m_boxChannelCounts[m_link->BoxSerial()] = m_channelCount;
  if (m_channelCount > 1) {
    for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
      if (m_channelMask & (1U << channel)) {
        m_ui->ChannelButtons->button(channel)->setEnabled(true);
      }
    }
    m_ui->ChannelButtons->button(firstChannel)->setChecked(true);
  }
  for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
    InitData(channel);
  }
  m_link->setCurrentChannel(firstChannel);
  UpdataChannelData();
  EdgeBlendFuncEnable(information.edgeBlendCapable);
  SelectChannel(CurrentChannel());
  if (singleCursor) {
    m_cursor->ShowCursor(m_warp->channel(CurrentChannel()).CursorShown != 0);
  }
  // The box's last session, if this box has one, is offered once the set-up is through.
  m_sessionKeeper->channelsSetUp();
}

void TMainForm::BtnChClick(int channel) {
  if (channel == CurrentChannel()) {
    return;
  }
  // A transfer or Save to Box still on its way keeps the channel and tables it was asked for;
  // what the switch sends waits its turn behind it.
  m_link->setCurrentChannel(channel);
  if (m_link->BoxType() == kSingleCursorBoxType) {
    // The box shows the cursor on one channel only: the page's cursor, pattern and marker
    // move to the new channel.
    pageShown(m_ui->PCMain->currentIndex());
  }
  UpdataChannelData();
  m_warp->CopyGridToFinal(channel);
  SelectChannel(channel);
  m_link->pause(kChannelSwitchWait);
  if (const warp::WarpStatus built = m_warp->BuildWarpTables(channel); !built.ok()) {
    // The channel is switched; only its tables stay where they were on the box.
    AppendLog(QStringLiteral("CH %1: warp tables not sent: %2")
                  .arg(channel + 1)
                  .arg(QString::fromStdString(built.message())));
    m_link->pause(kChannelSwitchWait);
    return;
  }
  m_link->SendTable();
}

void TMainForm::SelectChannel(int channel) {
  m_link->SelectChannel(channel, visibleIndexOfCurrentPage());
}

int TMainForm::visibleIndexOfCurrentPage() const {
  const QTabWidget& pages = *m_ui->PCMain;
  int visible = 0;
  for (int index = 0; index < pages.currentIndex(); ++index) {
    if (pages.isTabVisible(index)) {
      ++visible;
    }
  }
  return visible;
}

void TMainForm::InitData(int channel) {
  // The picture settings are one record per channel, reset as a whole; what else a feature
  // keeps per channel, its controller resets.
  m_picture.at(static_cast<std::size_t>(channel)) = adjust::ChannelPicture{};
  for (const auto& controller : m_controllers) {
    controller->initChannel(channel);
  }
  m_link->setCurrentChannel(channel);
}

void TMainForm::UpdataChannelData() {
  for (const auto& controller : m_controllers) {
    controller->showChannel();
  }
  showResolutions();
}

void TMainForm::showCurrentPageAgain() {
  pageShown(m_ui->PCMain->currentIndex());
}

void TMainForm::pageShown(int index) {
  for (const auto& controller : m_controllers) {
    controller->pageShown(index);
  }
}

void TMainForm::showResolutions() {
  // Before a box has been connected, between connections and for a channel the box never
  // reported, the texts keep their unconnected look.
  const int channel = CurrentChannel();
  const warp::ChannelWarp& warp = m_warp->channel(channel);
  if (!Connected() || warp.OutputWidth == 0) {
    return;
  }
  const QString output = resolutionText(warp.OutputWidth, warp.OutputHeight);
  m_warpAdjustPage->ui.ResInfo->setText(output);
  m_videoWallPage->ui.STOutputRes->setText(output);
  const link::Resolution input = m_link->InputResolution().at(static_cast<std::size_t>(channel));
  m_videoWallPage->ui.STInputRes->setText(resolutionText(input.width, input.height));
}

}  // namespace korvel2
