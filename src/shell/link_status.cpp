/*
 * Keeps the connection's life cycle as a small state machine fed by the window's link notices, and
 * turns it into one status line. connecting() starts an attempt and clears the last ending.
 * connectionChanged(false) decides whether the end was a failed open, a loss or the user's own
 * Disconnect, and boxPresenceChanged records a loss when the box vanishes under a connection.
 * text() prefers the busy progress, and otherwise gives the state text followed by the last
 * exchange outcome.
 */
#include "link_status.h"

#include <QCoreApplication>
#include <algorithm>

namespace korvel2 {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("LinkStatus", text);
}

// Whole percent, rounded down and held to 0..100; a zero or negative total shows 0. Example: 3 of
// 8 gives 300 / 8 = 37.
int percent(int done, int total) {
  return total > 0 ? std::clamp(done * 100 / total, 0, 100) : 0;
}

}  // namespace

void LinkStatus::boxPresenceChanged(bool present) {
  if (!present && m_connection != Connection::None) {
    m_ending = Ending::Lost;  // the device list changed under a connection
  }
  m_present = present;
}

void LinkStatus::connecting() {
  m_connection = Connection::Connecting;
  m_ending = Ending::None;
  // A new attempt forgets the earlier Disconnect flag and open problem, so an old reason is never
  // shown for this attempt.
  m_userDisconnect = false;
  m_openProblem.clear();
}

void LinkStatus::openProblem(const QString& reason) {
  m_openProblem = reason;
}

void LinkStatus::disconnecting() {
  m_userDisconnect = true;
}

void LinkStatus::connectionChanged(bool connected) {
  if (connected) {
    m_connection = Connection::Connected;
    return;
  }
  // An end during Connecting is a failed open; an end while Connected is a loss unless
  // disconnecting() came first.
  if (m_connection == Connection::Connecting) {
    m_ending = Ending::OpenFailed;
  } else if (m_connection == Connection::Connected && !m_userDisconnect) {
    m_ending = Ending::Lost;
  }
  // Everything learnt about the box is dropped, so the next connection starts with no version,
  // channel count, progress or outcome.
  m_connection = Connection::None;
  m_userDisconnect = false;
  m_version = -1;
  m_channels = 0;
  m_progress.clear();
  m_outcome.clear();
}

void LinkStatus::boxVersion(int version) {
  m_version = version;
}

void LinkStatus::channelCount(int count) {
  m_channels = count;
}

void LinkStatus::busyChanged(bool busy) {
  m_busy = busy;
  if (!busy) {
    m_progress.clear();
  }
}

void LinkStatus::exchangeProgress(link::ExchangeKind kind, int subject, int done, int total) {
  const int shown = percent(done, total);
  switch (kind) {
    case link::ExchangeKind::WarpTable:
      // subject is zero-based and the text counts from 1, so subject 0 reads as CH 1 or slot 1.
      m_progress = tr("Sending CH %1 tables… %2 %").arg(subject + 1).arg(shown);
      break;
    case link::ExchangeKind::SaveToBox:
      m_progress = tr("Saving to slot %1… %2 %").arg(subject + 1).arg(shown);
      break;
    // Other exchange kinds leave the progress text as it was.
    default:
      break;
  }
}

void LinkStatus::exchangeEnded(link::ExchangeKind kind, int subject) {
  // The outcome replaces any earlier one and stays until the next outcome, a time-out or the end
  // of the connection.
  m_progress.clear();
  switch (kind) {
    case link::ExchangeKind::WarpTable:
      m_outcome = tr("CH %1 tables applied.").arg(subject + 1);
      break;
    case link::ExchangeKind::SaveToBox:
      m_outcome = tr("Saved to slot %1.").arg(subject + 1);
      break;
    default:
      break;
  }
}

void LinkStatus::exchangeTimedOut(const QString& exchange) {
  m_progress.clear();
  m_outcome = tr("The box did not answer (%1).").arg(exchange);
}

QString LinkStatus::text() const {
  if (m_busy) {
    // While busy the outcome is hidden; before any progress is reported, a generic line is shown.
    return m_progress.isEmpty() ? tr("Sending to the box…") : m_progress;
  }
  const QString state = stateText();
  return m_outcome.isEmpty() ? state : state + QLatin1Char(' ') + m_outcome;
}

QString LinkStatus::stateText() const {
  const QString ids = QString::fromLatin1(kUsbIds);
  switch (m_connection) {
    case Connection::Connecting:
      return tr("Connecting to the box…");
    case Connection::Connected: {
      QString text = tr("Connected");
      if (m_version >= 0) {
        text += tr(", firmware version %1").arg(m_version);
      }
      if (m_channels > 0) {
        text += m_channels == 1 ? tr(", 1 channel") : tr(", %1 channels").arg(m_channels);
      }
      return text + QLatin1Char('.');
    }
    case Connection::None:
      break;
  }
  // A failed open is only explained while the box is present; if the box has gone, the no-box text
  // is shown instead.
  if (m_ending == Ending::OpenFailed && m_present) {
    return openFailedText();
  }
  if (m_ending == Ending::Lost) {
    return m_present ? tr("The connection ended when the USB devices changed. Click Connect.")
                     : tr("Box unplugged. Plug it in again (USB %1) and click Connect.").arg(ids);
  }
  return m_present ? tr("Box found (USB %1). Click Connect.").arg(ids)
                   : tr("No box found (USB %1). Plug the box in and switch it on.").arg(ids);
}

QString LinkStatus::openFailedText() const {
  // The reason is matched by its wording, so only a transport message containing "Permission
  // denied" brings up the udev advice.
  if (m_openProblem.contains(QLatin1String("Permission denied"))) {
    return tr("Box found but not opened: no access rights. Install %1 into /etc/udev/rules.d, "
              "then sudo udevadm control --reload && sudo udevadm trigger, or replug the box.")
        .arg(QString::fromLatin1(kUdevRule));
  }
  if (m_openProblem.isEmpty()) {
    return tr("Box found but not opened. See the log.");
  }
  return tr("Box found but not opened: %1").arg(m_openProblem);
}

}  // namespace korvel2
