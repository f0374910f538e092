#include "controllers/settings_file_controller.h"

#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "link/device_link.h"
#include "warp/warp_file.h"
#include "warp/warp_model.h"
#include "warp/warp_scaling.h"
#include "warp_file_dialogs.h"

namespace korvel2 {

namespace {

std::filesystem::path toPath(const QString& fileName) {
  return std::filesystem::path(fileName.toStdU16String());
}

QString shownName(const QString& fileName) {
  return QDir::toNativeSeparators(fileName);
}

QString fromModel(const std::string& message) {
  return QString::fromStdString(message);
}

bool isPresent(unsigned channelMask, int channel) {
  return (channelMask >> channel) & 1U;
}

QString capitalised(QString text) {
  if (!text.isEmpty()) {
    text[0] = text[0].toUpper();
  }
  return text;
}

QString channelList(const std::vector<int>& channels) {
  QStringList names;
  for (const int channel : channels) {
    names << QStringLiteral("CH %1").arg(channel + 1);
  }
  return names.join(QStringLiteral(", "));
}

// "Sending CH 2 to the box (channel 1 of 3)" while a load streams the present channels.
class LoadProgress {
 public:
  LoadProgress(QWidget& window, int channelsToSend) : m_total(channelsToSend) {
    if (m_total == 0) {
      return;  // nothing to wait for: the load is over at once
    }
    m_dialog.emplace(&window);
    m_dialog->setObjectName(QStringLiteral("LoadSettingProgress"));
    m_dialog->setWindowTitle(QObject::tr("Load Setting"));
    m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setRange(0, m_total);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
  }

  void sending(int channel) {
    if (!m_dialog) {
      return;
    }
    ++m_number;
    m_dialog->setLabelText(QObject::tr("Sending CH %1 to the box (channel %2 of %3)")
                               .arg(channel + 1)
                               .arg(m_number)
                               .arg(m_total));
    m_dialog->setValue(m_number - 1);
    m_dialog->show();
  }

  void close() { m_dialog.reset(); }

 private:
  std::optional<QProgressDialog> m_dialog;
  int m_total = 0;
  int m_number = 0;
};

// What a load that stopped halfway tells the user: where and why it stopped, and for each
// channel the box has whether its warp reached the box, is in the window only, or was not
// loaded at all.
QString loadStoppedMessage(const QString& fileName, int stoppedChannel, const QString& reason,
                           const std::vector<int>& sent, const std::vector<int>& notLoaded,
                           bool connected) {
  QStringList lines;
  lines << QObject::tr("Load Setting: %1").arg(shownName(fileName));
  lines << capitalised(reason) + QLatin1Char('.');
  if (!sent.empty()) {
    lines << (connected ? QObject::tr("Sent to the box: %1.") : QObject::tr("Loaded: %1."))
                 .arg(channelList(sent));
  }
  lines << QObject::tr(
               "CH %1 is loaded in the window, but the box may still show its earlier "
               "warp.")
               .arg(stoppedChannel + 1);
  if (!notLoaded.empty()) {
    lines << QObject::tr("Not loaded: %1.").arg(channelList(notLoaded));
  }
  return lines.join(QLatin1Char('\n'));
}

// The box's output size of `channel` when the file holds a warp for it made at another size.
std::optional<link::Resolution> otherBoxSize(const warp::WarpFileChannel& stored,
                                             const link::Resolution& box) {
  if (stored.isUnset() || !warp::isRepresentableResolution(box.width, box.height) ||
      (stored.OutputWidth == box.width && stored.OutputHeight == box.height)) {
    return std::nullopt;
  }
  return box;
}

}  // namespace

SettingsFileController::SettingsFileController(WindowContext& context, QPushButton& saveSetting,
                                               QPushButton& loadSetting, QObject* parent)
    : FeatureController(context, parent),
      m_window(*saveSetting.window()),
      m_dialogs(std::make_unique<QtWarpFileDialogs>(*saveSetting.window())) {
  connect(&saveSetting, &QPushButton::clicked, this, &SettingsFileController::TntButton1Click);
  connect(&loadSetting, &QPushButton::clicked, this, &SettingsFileController::TntButton2Click);
}

SettingsFileController::~SettingsFileController() = default;

void SettingsFileController::setDialogs(std::unique_ptr<WarpFileDialogs> dialogs) {
  m_dialogs = std::move(dialogs);
}

void SettingsFileController::TntButton1Click() {
  const QString fileName = m_dialogs->SaveDialog1();
  if (fileName.isEmpty()) {
    return;
  }
  if (const warp::WarpStatus saved = warp::saveWarpFile(context().warp, toPath(fileName)); !saved) {
    context().window.showWarning(
        tr("Save Setting: %1.\nThe settings were not saved; a file that was there is unchanged.")
            .arg(fromModel(saved.message())));
  }
}

void SettingsFileController::TntButton2Click() {
  if (m_loading) {
    // Only one load at a time: a second one would interleave its channels with the first's.
    context().window.showWarning(
        tr("Load Setting: a file is still being sent to the box. Try again when it is done."));
    return;
  }
  const QString fileName = m_dialogs->OpenDialog1();
  if (fileName.isEmpty()) {
    return;
  }
  const warp::WarpResult<warp::WarpFileContents> contents = warp::readWarpFile(toPath(fileName));
  if (!contents) {
    refuse(fileName, contents.status());
    return;
  }
  const std::optional<FitToBox> fit = askFitToBox(contents.value());
  if (!fit) {
    return;  // cancelled: nothing changes
  }
  // The load takes its turn behind what the link still has to do (a connection's channel
  // set-up above all), so it reads the channels as the box has them when it starts.
  m_loading = true;
  context().link.whenDone([this, fileName, loaded = contents.value(), scale = *fit] {
    load(fileName, scale == FitToBox::Scale ? scaledToBox(loaded) : loaded);
  });
}

std::optional<SettingsFileController::FitToBox> SettingsFileController::askFitToBox(
    const warp::WarpFileContents& contents) {
  const unsigned channelMask = context().window.ChannelMask();
  const auto& boxSizes = context().link.OutputResolution();
  QStringList differing;
  for (int channel = 0; channel < warp::kChannelCount; ++channel) {
    const warp::WarpFileChannel& stored = contents.channels[channel];
    if (isPresent(channelMask, channel)) {
      if (const auto box = otherBoxSize(stored, boxSizes[channel])) {
        differing << tr("CH %1: file %2 x %3, box %4 x %5")
                         .arg(channel + 1)
                         .arg(stored.OutputWidth)
                         .arg(stored.OutputHeight)
                         .arg(box->width)
                         .arg(box->height);
      }
    }
  }
  if (differing.isEmpty()) {
    return FitToBox::AsItIs;
  }
  QMessageBox question(QMessageBox::Question, tr("Load Setting"),
                       tr("The file was made for another output resolution:\n%1\n\nScale the "
                          "warp to the box's output, or apply it as it is?")
                           .arg(differing.join(QLatin1Char('\n'))),
                       QMessageBox::Cancel, &m_window);
  question.setObjectName(QStringLiteral("ScaleWarpQuestion"));
  QPushButton* scale = question.addButton(tr("Scale"), QMessageBox::AcceptRole);
  scale->setObjectName(QStringLiteral("ScaleButton"));
  QPushButton* asItIs = question.addButton(tr("Apply as it is"), QMessageBox::AcceptRole);
  asItIs->setObjectName(QStringLiteral("AsItIsButton"));
  question.setDefaultButton(scale);
  question.exec();
  if (question.clickedButton() == scale) {
    return FitToBox::Scale;
  }
  if (question.clickedButton() == asItIs) {
    return FitToBox::AsItIs;
  }
  return std::nullopt;
}

warp::WarpFileContents SettingsFileController::scaledToBox(
    const warp::WarpFileContents& contents) const {
  // Against the sizes the box has when the load starts; a channel it does not have keeps the
  // file's values.
  const unsigned channelMask = context().window.ChannelMask();
  const auto& boxSizes = context().link.OutputResolution();
  warp::WarpFileContents scaled = contents;
  for (int channel = 0; channel < warp::kChannelCount; ++channel) {
    const warp::WarpFileChannel& stored = contents.channels[channel];
    if (!isPresent(channelMask, channel)) {
      continue;
    }
    if (const auto box = otherBoxSize(stored, boxSizes[channel])) {
      scaled.channels[channel] = warp::scaleWarpFileChannel(stored, box->width, box->height);
    }
  }
  return scaled;
}

void SettingsFileController::refuse(const QString& fileName, const warp::WarpStatus& problem) {
  context().window.showWarning(
      tr("Load Setting: %1\n%2.\nNothing was changed.")
          .arg(shownName(fileName), capitalised(fromModel(problem.message()))));
}

void SettingsFileController::load(const QString& fileName, const warp::WarpFileContents& contents) {
  link::DeviceLink& link = context().link;
  WindowActions& window = context().window;
  const int current = link.CurrentChannel();
  const unsigned channelMask = window.ChannelMask();
  const bool connected = link.Connected();
  // Checked against the channels the box has: a file the tables cannot follow is refused before
  // anything changes.
  if (const warp::WarpStatus usable =
          warp::checkWarpFileForChannels(context().warp, contents, channelMask);
      !usable) {
    m_loading = false;
    refuse(fileName, usable);
    return;
  }
  std::vector<int> present;
  for (int channel = 0; channel < warp::kChannelCount; ++channel) {
    if (isPresent(channelMask, channel)) {
      present.push_back(channel);
    }
    // One undo step on every channel the file changes: Undo takes the whole load back there.
    warp::ChannelSnapshot before = context().warp.snapshotChannel(channel);
    if (before.warp != contents.channels[channel]) {
      context().warp.pushChannelStep(channel, std::move(before));
    }
  }
  // The window takes the whole file at once; the link sends each present channel's tables in
  // turn, and the progress follows the link. Each channel notes whether the box left its
  // transfer unanswered.
  auto progress =
      std::make_shared<LoadProgress>(m_window, connected ? static_cast<int>(present.size()) : 0);
  auto unanswered = std::make_shared<std::vector<std::pair<int, QString>>>();
  std::vector<int> queued;
  const warp::WarpStatus loaded =
      warp::applyCheckedWarpFile(context().warp, contents, channelMask, [&](int channel) {
        link.setCurrentChannel(channel);
        // The time-outs counted when the channel's turn comes, compared once its transfer is
        // over: only its own transfer can have added one.
        auto timeoutsBefore = std::make_shared<int>(0);
        link.whenDone([&window, progress, channel, timeoutsBefore] {
          *timeoutsBefore = window.unansweredExchangeCount();
          progress->sending(channel);
        });
        link.SendTable();
        link.whenDone([&window, unanswered, channel, timeoutsBefore] {
          if (window.unansweredExchangeCount() != *timeoutsBefore) {
            unanswered->emplace_back(channel, window.lastUnansweredExchange());
          }
        });
        queued.push_back(channel);
        return true;
      });
  // Also after a load that stopped: the controls and the preview show what the window holds.
  link.setCurrentChannel(current);
  window.UpdataChannelData();
  context().warp.CopyGridToFinal(current);
  link.whenDone([this, progress, unanswered, fileName, loaded, present, queued, connected] {
    progress->close();
    m_loading = false;
    finishLoad(fileName, loaded, present, queued, *unanswered, connected);
  });
}

void SettingsFileController::finishLoad(const QString& fileName, const warp::WarpStatus& loaded,
                                        const std::vector<int>& present,
                                        const std::vector<int>& queued,
                                        const std::vector<std::pair<int, QString>>& unanswered,
                                        bool connected) {
  WindowActions& window = context().window;
  if (connected && !context().link.Connected()) {
    window.showWarning(loadStoppedMessage(fileName, present.empty() ? 0 : present.front(),
                                          tr("the box was disconnected"), {}, {}, connected));
    return;
  }
  if (!unanswered.empty()) {
    std::vector<int> sent;
    for (const int channel : queued) {
      if (std::none_of(unanswered.begin(), unanswered.end(),
                       [channel](const auto& failed) { return failed.first == channel; })) {
        sent.push_back(channel);
      }
    }
    const auto& [channel, exchange] = unanswered.front();
    window.showWarning(loadStoppedMessage(
        fileName, channel,
        tr("CH %1 was not acknowledged: the box did not answer (%2)").arg(channel + 1).arg(exchange),
        sent, {}, connected));
    return;
  }
  if (loaded) {
    return;
  }
  // The load stopped at the first present channel whose tables could not be built; the present
  // channels after it keep what they had.
  const auto stopped = std::find_if(present.begin(), present.end(), [&](int channel) {
    return std::find(queued.begin(), queued.end(), channel) == queued.end();
  });
  if (stopped == present.end()) {
    window.showWarning(tr("Load Setting: %1\n%2.")
                           .arg(shownName(fileName), capitalised(fromModel(loaded.message()))));
    return;
  }
  window.showWarning(loadStoppedMessage(fileName, *stopped, fromModel(loaded.message()), queued,
                                        std::vector<int>(std::next(stopped), present.end()),
                                        connected));
}

}  // namespace korvel2
