#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace korvel2 {

// Turns SIGTERM and SIGINT into a Qt signal on the event loop, so that `kill` or Ctrl+C in the
// terminal ends the program in order (the box let go as Disconnect does) instead of cutting it
// off. The handler only writes one byte into a socket pair, the one kind of work a signal
// handler may safely do; the event loop reads it and emits stopRequested(). One object at a
// time; while it lives it owns the two signals' handlers, and it restores the defaults when it
// goes.
class StopSignals : public QObject {
  Q_OBJECT

 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;

  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 signals:
  // SIGTERM or SIGINT arrived (`signalNumber`).
  void stopRequested(int signalNumber);

 private:
  void readSignals();

  int m_readEnd = -1;
  int m_writeEnd = -1;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace korvel2
