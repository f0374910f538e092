#include "job_loader.h"

#include <QProgressDialog>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <array>
#include <vector>

#include "adjust/picture_parameters.h"
#include "job/job_state.h"
#include "job/job_upload.h"
#include "link/device_link.h"
#include "warp/channel_snapshot.h"
#include "warp/warp_model.h"

namespace korvel2 {

namespace {

QString channelList(const std::vector<int>& channels) {
  QStringList names;
  for (const int channel : channels) {
    names << QStringLiteral("CH %1").arg(channel);
  }
  return names.join(QStringLiteral(", "));
}

// A channel's adjustments, the things a user would be sorry to lose: its warp, its sent picture
// values, its uniformity switch and nodes. The step, the pattern, the grid mode and the final grid
// are not.
bool sameAdjustments(const job::ChannelJob& a, const job::ChannelJob& b) {
  if (a.channel != b.channel || a.warp.OutputWidth != b.warp.OutputWidth ||
      a.warp.OutputHeight != b.warp.OutputHeight || a.warp.GridOffset != b.warp.GridOffset ||
      a.warp.WarpCornerOffset != b.warp.WarpCornerOffset ||
      a.picture.UniEnable != b.picture.UniEnable || a.uniformityGain != b.uniformityGain ||
      a.uniformityOffset != b.uniformityOffset) {
    return false;
  }
  for (const adjust::PictureParameter& row : adjust::kPictureParameters) {
    if (a.picture.*row.field != b.picture.*row.field) {
      return false;
    }
  }
  return true;
}

// The job's channels that hold an adjustment: a channel at its defaults holds nothing to lose.
std::vector<job::ChannelJob> adjustedChannels(const job::Job& job) {
  std::vector<job::ChannelJob> adjusted;
  for (const job::ChannelJob& channel : job.channels) {
    job::ChannelJob defaults;
    defaults.channel = channel.channel;
    defaults.warp.OutputWidth = channel.warp.OutputWidth;
    defaults.warp.OutputHeight = channel.warp.OutputHeight;
    adjust::UniformityTables fresh;
    fresh.InitUniformity(channel.channel - 1);
    defaults.uniformityGain = fresh.UniGainTable(channel.channel - 1);
    defaults.uniformityOffset = fresh.UniBiasTable(channel.channel - 1);
    if (!sameAdjustments(channel, defaults)) {
      adjusted.push_back(channel);
    }
  }
  return adjusted;
}

}  // namespace

JobLoader::JobLoader(WindowContext& context, QWidget& window, QObject* parent)
    : QObject(parent), m_context(context), m_window(window) {}

JobLoader::~JobLoader() = default;

bool JobLoader::load(const job::Job& job, const QString& origin) {
  WindowActions& window = m_context.window;
  if (running()) {
    // A second job would interleave its channels with the first's.
    window.showWarning(
        tr("%1: a job is still being sent to the box. Try again when it is done.").arg(origin));
    return false;
  }
  link::DeviceLink& link = m_context.link;
  const bool connected = link.Connected();
  // Without a box every channel of the job goes into the window; with one, the channels it has.
  const unsigned channelMask = connected ? window.ChannelMask() : 0xFU;
  // applyJob checks everything before it changes anything, so a refused job changes nothing.
  // What each channel held before is taken first, for the undo steps of the channels it changes.
  std::array<warp::ChannelSnapshot, adjust::ChannelCount> before;
  for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
    before[static_cast<std::size_t>(channel)] = snapshotOf(channel);
  }
  const auto applied =
      job::applyJob(job, channelMask, m_context.warp, m_context.picture, m_context.uniformity);
  if (!applied) {
    window.showWarning(
        tr("%1\n%2.\nNothing was changed.").arg(origin, QString::fromStdString(applied.message())));
    return false;
  }
  for (const int channel : applied.value().applied) {
    m_context.warp.pushChannelStep(channel - 1,
                                   std::move(before[static_cast<std::size_t>(channel - 1)]));
  }
  const int current = link.CurrentChannel();
  window.UpdataChannelData();
  m_context.warp.CopyGridToFinal(current);
  markInJobFile();
  if (!applied.value().leftOut.empty()) {
    window.AppendLog(tr("%1: not on this box, not loaded: %2")
                         .arg(origin, channelList(applied.value().leftOut)));
  }
  if (!connected) {
    emit finished(true);
    return true;
  }

  m_origin = origin;
  m_upload = std::make_unique<job::JobUpload>(
      link, job::LinkTableSlots{m_context.warp.XTable, m_context.warp.YTable}, job, channelMask);
  m_progress = new QProgressDialog(&m_window);
  m_progress->setObjectName(QStringLiteral("JobLoadProgress"));
  m_progress->setWindowTitle(origin);
  m_progress->setWindowModality(Qt::WindowModal);
  m_progress->setMinimumDuration(0);
  m_progress->setAutoClose(false);
  m_progress->setAutoReset(false);
  m_progress->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_progress, &QProgressDialog::canceled, this, &JobLoader::cancel);
  m_upload->onProgress([this](const job::UploadProgress& step) {
    if (!m_progress) {
      return;
    }
    m_progress->setRange(0, step.channelCount * step.stepCount);
    m_progress->setValue((step.channelNumber - 1) * step.stepCount + step.step - 1);
    m_progress->setLabelText(tr("Sending CH %1 to the box (channel %2 of %3, step %4 of %5)")
                                 .arg(step.channel)
                                 .arg(step.channelNumber)
                                 .arg(step.channelCount)
                                 .arg(step.step)
                                 .arg(step.stepCount));
    m_progress->show();
  });
  m_upload->onFinished([this](const job::UploadSummary& summary) {
    // Runs from inside the upload: it is released once this handler has returned.
    QMetaObject::invokeMethod(
        this, [this, summary] { uploadFinished(summary); }, Qt::QueuedConnection);
  });
  m_upload->start();
  return true;
}

warp::ChannelSnapshot JobLoader::snapshotOf(int channel) const {
  warp::ChannelSnapshot snapshot = m_context.warp.snapshotChannel(channel);
  snapshot.picture = m_context.picture.at(static_cast<std::size_t>(channel));
  snapshot.uniformity = warp::UniformityNodes{m_context.uniformity.UniGainTable(channel),
                                              m_context.uniformity.UniBiasTable(channel)};
  return snapshot;
}

job::Job JobLoader::currentJob() const {
  return job::captureJob(m_context.warp, m_context.picture, m_context.uniformity, 0xFU,
                         m_context.link.BoxSerial(), m_context.link.BoxFirmware(),
                         job::currentUtcTime());
}

std::optional<job::Job> JobLoader::adjustedWork() const {
  job::Job work = currentJob();
  work.channels = adjustedChannels(work);
  if (work.channels.empty()) {
    return std::nullopt;
  }
  return work;
}

void JobLoader::markInJobFile() {
  m_inJobFile.channels = adjustedChannels(currentJob());
}

bool JobLoader::hasChangesInNoJobFile() const {
  // Each adjusted channel must be in the last job file as it is now; a channel back at its
  // defaults loses nothing.
  const std::vector<job::ChannelJob>& saved = m_inJobFile.channels;
  for (const job::ChannelJob& channel : adjustedChannels(currentJob())) {
    const auto same = std::find_if(saved.begin(), saved.end(), [&](const job::ChannelJob& kept) {
      return kept.channel == channel.channel;
    });
    if (same == saved.end() || !sameAdjustments(*same, channel)) {
      return true;
    }
  }
  return false;
}

void JobLoader::cancel() {
  if (m_upload) {
    m_upload->cancel();
  }
}

void JobLoader::exchangeTimedOut(std::string_view exchange) {
  if (m_upload) {
    m_upload->exchangeTimedOut(exchange);
  }
}

void JobLoader::uploadFinished(const job::UploadSummary& summary) {
  m_upload.reset();
  if (m_progress) {
    m_progress->close();
  }
  QStringList lines;
  if (!summary.sent.empty()) {
    lines << tr("Sent to the box: %1.").arg(channelList(summary.sent));
  }
  if (!summary.notOnBox.empty()) {
    lines << tr("Not on this box, not sent: %1.").arg(channelList(summary.notOnBox));
  }
  if (!summary.problem.empty()) {
    lines << tr("Nothing was sent: %1.").arg(QString::fromStdString(summary.problem));
  }
  if (summary.unanswered) {
    lines << tr("CH %1 was not acknowledged: the box did not answer (%2).")
                 .arg(*summary.unanswered)
                 .arg(QString::fromStdString(summary.unansweredExchange));
  }
  if (summary.cancelled) {
    lines << tr(
        "Cancelled: the channels not named above may still show their earlier settings "
        "on the box.");
  }
  if (summary.disconnected) {
    lines << tr("The box was disconnected.");
  }
  const QString text = m_origin + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
  m_context.window.AppendLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  // A complete load that left nothing out needs no message; anything else is told.
  if (!summary.complete() || !summary.notOnBox.empty()) {
    m_context.window.showWarning(text);
  }
  emit finished(summary.complete());
}

}  // namespace korvel2
