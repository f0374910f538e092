/*
 * Keeps a per-box copy of the window's adjustments through a session store and offers it back on
 * the next Connect. Over a connection, connecting sets aside pre-connect work, and channelsSetUp
 * queues offerRestore behind the link's pending commands. The answer, or having nothing to ask,
 * turns keeping on. From then on each boxCaughtUp remembers the state, at most once per
 * kRememberIntervalMs, with a single-shot timer for the remainder. Slots and profiles saved on the
 * box are remembered under keys derived from the box key, so a later profile load can show their
 * values.
 */
#include "session_keeper.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <optional>
#include <utility>

#include "job/job_state.h"
#include "job/session_store.h"
#include "job_loader.h"
#include "link/device_link.h"
#include "warp/warp_model.h"

namespace korvel2 {

namespace {

// The store's interval and the keeper's own throttle both use this value.
constexpr int kRememberIntervalMs = 1000;

QString channelsOf(const job::Job& session) {
  QStringList channels;
  for (const job::ChannelJob& channel : session.channels) {
    // Each channel becomes "CH n (width x height)". The list is comma-separated and is empty for a
    // job with no channels.
    channels << QStringLiteral("CH %1 (%2 x %3)")
                    .arg(channel.channel)
                    .arg(channel.warp.OutputWidth)
                    .arg(channel.warp.OutputHeight);
  }
  return channels.join(QStringLiteral(", "));
}

// "2026-12-16T23:59:22Z" as the user reads it, in local time: "2026-12-17 00:59"; a time that
// does not read as one is shown as it stands.
QString shownTime(const std::string& savedAt) {
  const QDateTime time = QDateTime::fromString(QString::fromStdString(savedAt), Qt::ISODate);
  return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                        : QString::fromStdString(savedAt);
}

}  // namespace

SessionKeeper::SessionKeeper(WindowContext& context, JobLoader& loader, QWidget& window,
                             const std::filesystem::path& folder, QObject* parent)
    : QObject(parent), m_context(context), m_loader(loader), m_window(window) {
  // With no store, enabled() is false, so channelsSetUp never queues offerRestore and keeping
  // never starts.
  if (!folder.empty()) {
    m_store = std::make_unique<job::SessionStore>(job::SessionStore::Options{
        folder, std::chrono::milliseconds(kRememberIntervalMs), [this](const std::string& line) {
          // From the store's thread: the log belongs to the UI thread.
          QMetaObject::invokeMethod(
              this,
              [this, text = QString::fromStdString(line)] { m_context.window.AppendLog(text); },
              Qt::QueuedConnection);
        }});
  }
  m_rememberLater.setSingleShot(true);
  // boxCaughtUp arms this timer for the rest of the interval, so a burst of caught-up calls still
  // ends with one last copy.
  connect(&m_rememberLater, &QTimer::timeout, this, [this] {
    if (m_context.link.idle()) {
      rememberNow();
    }  // otherwise the link's next idle moment remembers
  });
}

SessionKeeper::~SessionKeeper() = default;

void SessionKeeper::connecting() {
  m_windowWork = enabled() ? m_loader.adjustedWork() : std::nullopt;
}

void SessionKeeper::channelsSetUp() {
  m_keeping = false;
  // The key read here is compared again in offerRestore and in the answer handler, so a connection
  // that ended or changed in between is ignored.
  m_boxKey = m_context.link.BoxSerial();
  // With no key and no pre-connect work there is nothing to recall or offer, and keeping stays off
  // for this connection.
  if (!enabled() || (m_boxKey.empty() && !m_windowWork)) {
    return;
  }
  // The question waits until the set-up's commands are through, so what is chosen is sent after
  // them.
  m_context.link.whenDone([this] { offerRestore(); });
}

void SessionKeeper::offerRestore() {
  if (!m_context.Connected() || m_boxKey != m_context.link.BoxSerial()) {
    return;  // the connection ended meanwhile
  }
  std::optional<job::Job> session;
  if (const auto recalled = m_boxKey.empty() ? std::nullopt : m_store->recall(m_boxKey)) {
    if (recalled->ok()) {
      session = recalled->value();
    } else {
      // A damaged session is left where it is for the user to look at, and not written over
      // until something new reaches the box.
      m_context.window.AppendLog(tr("The box's last session cannot be read: %1")
                                     .arg(QString::fromStdString(recalled->message())));
    }
  }
  // The work is taken out of the member, so a later Connect starts without it whatever the answer
  // is.
  const std::optional<job::Job> windowWork = std::exchange(m_windowWork, std::nullopt);
  if (!session && !windowWork) {
    startKeeping();  // nothing to offer: the connection sends nothing new
    return;
  }
  QStringList text;
  if (session) {
    text << tr("This box (%1) was last adjusted with this program on %2: %3.")
                .arg(boxName(), shownTime(session->savedAt), channelsOf(*session));
  }
  if (windowWork) {
    text << tr("The window holds adjustments made before connecting: %1.")
                .arg(channelsOf(*windowWork));
  }
  text << (session ? tr("Restore the box's last session? It is sent to the box.")
                   : tr("Send the window's adjustments to the box?"));
  text << tr(
      "Or start from the defaults: the window shows the defaults and the box keeps what "
      "it shows now.");
  m_question = new QMessageBox(QMessageBox::Question, tr("Restore the box's last session"),
                               text.join(QStringLiteral("\n\n")), QMessageBox::NoButton, &m_window);
  m_question->setObjectName(QStringLiteral("RestoreSessionQuestion"));
  // WA_DeleteOnClose removes the box after the answer. m_question is a QPointer, so it reads null
  // once the box is deleted.
  m_question->setAttribute(Qt::WA_DeleteOnClose);
  // The box is window-modal and opened with open(), which returns at once, so the event loop and
  // the link keep running while the question is up.
  m_question->setWindowModality(Qt::WindowModal);
  QPushButton* restoreButton = nullptr;
  if (session) {
    restoreButton = m_question->addButton(tr("Restore"), QMessageBox::AcceptRole);
    restoreButton->setObjectName(QStringLiteral("RestoreButton"));
  }
  QPushButton* sendWindowButton = nullptr;
  if (windowWork) {
    sendWindowButton =
        m_question->addButton(tr("Send the Window's Adjustments"), QMessageBox::AcceptRole);
    sendWindowButton->setObjectName(QStringLiteral("SendWindowButton"));
  }
  QPushButton* defaultsButton =
      m_question->addButton(tr("Start from Defaults"), QMessageBox::RejectRole);
  defaultsButton->setObjectName(QStringLiteral("DefaultsButton"));
  // Restore is the default when it is offered, and otherwise sending the window's work is. One of
  // them exists, because offerRestore returns early when neither does.
  m_question->setDefaultButton(restoreButton != nullptr ? restoreButton : sendWindowButton);
  m_question->setEscapeButton(defaultsButton);
  connect(m_question, &QMessageBox::finished, this,
          [this, session, windowWork, restoreButton, sendWindowButton] {
            QAbstractButton* clicked = m_question ? m_question->clickedButton() : nullptr;
            m_question = nullptr;  // answered; it goes whenever the event loop deletes it
            // If the box went away or changed while the question was open, neither answer is acted
            // on and keeping stays off.
            if (!m_context.Connected() || m_boxKey != m_context.link.BoxSerial()) {
              return;
            }
            if (clicked != nullptr && clicked == restoreButton) {
              restore(*session);
            } else if (clicked != nullptr && clicked == sendWindowButton) {
              m_loader.load(*windowWork, tr("The window's adjustments"));
            }
            // Any answer, the defaults included, turns keeping on.
            startKeeping();
          });
  m_question->open();
}

void SessionKeeper::restore(const job::Job& session) {
  m_loader.load(session, tr("The box's last session"));
}

void SessionKeeper::startKeeping() {
  m_keeping = true;
  // The clock is invalidated so that the first boxCaughtUp after the answer remembers at once
  // instead of waiting out an interval.
  m_sinceRemembered.invalidate();
}

void SessionKeeper::boxCaughtUp() {
  if (!m_keeping || !m_context.Connected()) {
    return;
  }
  // If the last copy was 300 ms ago, the timer is started for 700 ms. Calls within that time find
  // it active and leave it running.
  if (m_sinceRemembered.isValid() && m_sinceRemembered.elapsed() < kRememberIntervalMs) {
    if (!m_rememberLater.isActive()) {
      m_rememberLater.start(kRememberIntervalMs - static_cast<int>(m_sinceRemembered.elapsed()));
    }
    return;
  }
  rememberNow();
}

void SessionKeeper::disconnecting() {
  if (m_question) {
    m_question->close();  // the box it asked about is going
  }
  // The state is remembered before keeping is switched off, and the flush below waits for the
  // store to write it.
  if (m_keeping && m_context.Connected()) {
    rememberNow();
  }
  m_keeping = false;
  m_rememberLater.stop();
  if (m_store) {
    m_store->flush();
  }
}

void SessionKeeper::writeNow() {
  if (m_keeping && m_context.Connected()) {
    rememberNow();
    m_store->flush();
  }
}

void SessionKeeper::rememberNow() {
  if (!m_store || m_boxKey.empty()) {
    return;
  }
  // Stopping the timer and restarting the clock here makes the next interval count from this copy,
  // whichever path called it.
  m_rememberLater.stop();
  m_sinceRemembered.start();
  // Copies of the window's state: the job (with its table builds for the final grids) is made
  // on the store's thread.
  auto warp = std::make_shared<warp::WarpModel>(m_context.warp);
  for (int channel = 0; channel < warp::kChannelCount; ++channel) {
    // Undo history is cleared only in the copy handed to the store.
    warp->channel(channel).UndoStack.clear();
  }
  auto picture = std::make_shared<adjust::PictureSettings>(m_context.picture);
  auto uniformity = std::make_shared<adjust::UniformityTables>(m_context.uniformity);
  // The mask, key and firmware are read now, on the UI thread, and captured by value. The lambda
  // only builds the job on the store's thread.
  m_store->remember(m_boxKey, [warp, picture, uniformity, mask = m_context.window.ChannelMask(),
                               key = m_boxKey, firmware = m_context.link.BoxFirmware()] {
    return job::captureJob(*warp, *picture, *uniformity, mask, key, firmware,
                           job::currentUtcTime());
  });
}

std::string SessionKeeper::storageKey(Storage storage, int index) const {
  // Beside the box's session, in the same folder: "SERIAL/profile-3" is kept as
  // box-SERIAL%2Fprofile-3.k2job.
  return m_boxKey + (storage == Storage::Slot ? "/slot-" : "/profile-") + std::to_string(index + 1);
}

void SessionKeeper::rememberStored(Storage storage, int index) {
  if (!m_store || m_boxKey.empty()) {
    return;
  }
  const int channel = m_context.CurrentChannel();
  // Only the current channel is stored, as the job's single channel. showLoadedProfile reads that
  // front entry back.
  job::Job stored;
  stored.boxSerial = m_boxKey;
  stored.firmware = m_context.link.BoxFirmware();
  stored.savedAt = job::currentUtcTime();
  stored.channels.push_back(job::captureChannel(
      m_context.warp, channel, m_context.picture.at(static_cast<std::size_t>(channel)),
      m_context.uniformity));
  // The job is built here on the UI thread, so the store's lambda only returns this copy.
  m_store->remember(storageKey(storage, index), [stored] { return stored; });
}

void SessionKeeper::showLoadedProfile(int profile) {
  if (!m_store || m_boxKey.empty()) {
    return;
  }
  m_store->flush();  // a profile saved a moment ago is on disk first
  const int channel = m_context.CurrentChannel();
  const auto recalled = m_store->recall(storageKey(Storage::Profile, profile));
  // A record that is missing, unreadable or has no channels ends in the same warning, and the
  // window's values are left as they were.
  if (!recalled || !recalled->ok() || recalled->value().channels.empty()) {
    m_context.window.showWarning(
        tr("Profile %1 is loaded on the box. This program did not save it on this box, so the "
           "window cannot show its values; it keeps showing what it showed before.")
            .arg(profile + 1));
    return;
  }
  job::Job known = recalled->value();
  job::ChannelJob& values = known.channels.front();
  const warp::ChannelWarp& shown = m_context.warp.channel(channel);
  const bool sameSize = values.warp.OutputWidth == shown.OutputWidth &&
                        values.warp.OutputHeight == shown.OutputHeight;
  if (!sameSize) {
    // The warp was saved from a channel of another size: the picture values still apply.
    values.warp = job::captureChannel(m_context.warp, channel,
                                      m_context.picture.at(static_cast<std::size_t>(channel)),
                                      m_context.uniformity)
                      .warp;
  }
  // The stored channel is renumbered to the current one, counted from 1, and the mask selects only
  // that channel. Channel index 2 gives channel 3 and mask 0b100.
  values.channel = channel + 1;
  const auto applied =
      job::applyJob(known, 1U << channel, m_context.warp, m_context.picture, m_context.uniformity);
  if (!applied) {
    m_context.window.AppendLog(
        tr("Profile %1: %2").arg(profile + 1).arg(QString::fromStdString(applied.message())));
    return;
  }
  // After a successful apply, the window refreshes its controls and this channel's grid is copied
  // to its final grid.
  m_context.window.UpdataChannelData();
  m_context.warp.CopyGridToFinal(channel);
  m_context.window.AppendLog(
      tr("Profile %1 loaded into CH %2: the window shows the values saved into it on %3%4")
          .arg(profile + 1)
          .arg(channel + 1)
          .arg(shownTime(known.savedAt),
               sameSize ? QString()
                        : tr(" (its warp was for another output size; the window "
                             "keeps its own)")));
}

QString SessionKeeper::boxName() const {
  return tr("serial or USB port %1").arg(QString::fromStdString(m_boxKey));
}

}  // namespace korvel2
