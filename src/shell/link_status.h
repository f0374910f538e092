// What the status line under the window's controls says about the box: whether it is there,
// why it could not be opened, what is connected, what the link is sending right now and what
// the last exchange achieved. It only keeps the state the link reported and words it; the
// window feeds it the link's notices and shows text().
#pragma once

#include <QString>

#include "link/exchange_table.h"

namespace korvel2 {

class LinkStatus {
 public:
  // The box's USB ids as the user finds them in lsusb.
  static constexpr const char* kUsbIds = "0416:FE01";
  // The udev rule that gives users access to the box, relative to the source tree.
  static constexpr const char* kUdevRule = "docs/70-tavrix-box.rules";

  // The box is among the USB devices (true) or not.
  void boxPresenceChanged(bool present);
  // A Connect was clicked.
  void connecting();
  // The transport's reason why a present box could not be opened ("Cannot open /dev/hidraw3:
  // Permission denied"); used when the connection then fails.
  void openProblem(const QString& reason);
  void connectionChanged(bool connected);
  // The user's Disconnect starts: the end of the connection that follows is no loss.
  void disconnecting();

  void boxVersion(int version);
  void channelCount(int count);

  void busyChanged(bool busy);
  void exchangeProgress(link::ExchangeKind kind, int subject, int done, int total);
  void exchangeEnded(link::ExchangeKind kind, int subject);
  // The box left an exchange unanswered; `exchange` names it.
  void exchangeTimedOut(const QString& exchange);

  // Busy text while the link works, else the connection state and the last outcome.
  QString text() const;

 private:
  enum class Connection { None, Connecting, Connected };
  // Why the last connection is not up, when it did not end at the user's request.
  enum class Ending { None, OpenFailed, Lost };

  QString stateText() const;
  QString openFailedText() const;

  bool m_present = false;
  Connection m_connection = Connection::None;
  Ending m_ending = Ending::None;
  bool m_userDisconnect = false;
  QString m_openProblem;
  int m_version = -1;
  int m_channels = 0;
  bool m_busy = false;
  QString m_progress;
  QString m_outcome;
};

}  // namespace korvel2
