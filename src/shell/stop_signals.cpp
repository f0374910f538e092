/*
 * Forwards SIGTERM and SIGINT to the Qt event loop through a non-blocking Unix socket pair. The
 * handler writes the signal number as one byte to one end. A QSocketNotifier on the other end
 * wakes readSignals(), which emits stopRequested() once per byte.
 */
#include "stop_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace korvel2 {

namespace {

// The socket end the handler writes to; -1 while no StopSignals lives.
volatile std::sig_atomic_t g_writeEnd = -1;

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

// Saves and restores errno, so the interrupted code sees the value it had; a failed write is
// ignored.
extern "C" void onStopSignal(int signalNumber) {
  const int savedErrno = errno;
  if (g_writeEnd >= 0) {
    // A full socket means earlier signals still wait to be read: this one adds nothing.
    const auto number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
  }
  errno = savedErrno;
}

void setHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : kStopSignals) {
    ::sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("cannot create the socket pair for SIGTERM and SIGINT");
  }
  m_readEnd = ends[0];
  m_writeEnd = ends[1];
  m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::readSignals);
  // The write end is published and the handler installed only after the notifier is connected, so
  // the first signal already has a reader.
  g_writeEnd = m_writeEnd;
  setHandler(onStopSignal);
}

// The default handlers return and the global end is cleared before the sockets close, so the
// handler never writes to a closed descriptor.
StopSignals::~StopSignals() {
  setHandler(SIG_DFL);
  g_writeEnd = -1;
  m_notifier.reset();
  ::close(m_readEnd);
  ::close(m_writeEnd);
}

void StopSignals::readSignals() {
  unsigned char number = 0;
  // The read end is non-blocking, so the loop drains every waiting byte and stops when none is
  // left.
  while (::read(m_readEnd, &number, 1) == 1) {
    emit stopRequested(number);
  }
}

}  // namespace korvel2
