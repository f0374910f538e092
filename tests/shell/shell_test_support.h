#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "box/register_messages.h"
#include "link/clock.h"
#include "link/device_link.h"
#include "main_form.h"
#include "settings_paths.h"
#include "sim/virtual_box.h"
#include "view/box_output_source.h"

// Lets test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << text.toStdString();
}

namespace korvel2::testing {

template <typename Control = QWidget>
Control& control(const QWidget& window, const char* name) {
  auto* found = window.findChild<Control*>(QString::fromLatin1(name));
  if (found == nullptr) {
    throw std::runtime_error(std::string("no control ") + name);
  }
  return *found;
}

// Processes events until `done` holds. The bound is generous real time, there only so that a
// broken window fails the test instead of hanging it. Waiting for events instead of polling
// lets a table transfer run at the speed of its hand-overs; the link posts a task to the window
// when its writer has written everything, which wakes the loop.
inline bool waitFor(const std::function<bool()>& done, int boundMilliseconds = 20000) {
  const QDeadlineTimer giveUp(boundMilliseconds);
  while (!done()) {
    if (giveUp.hasExpired()) {
      return false;
    }
    // Woken by the next event, or after a few milliseconds at the latest: a link on virtual
    // time that waits for nothing more posts nothing.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The window with its device link on a virtual box over virtual time. The window owns the box
// and the clock; the test reaches them here. The box records what it receives.
class WindowOnBox {
 public:
  // The reports the box keeps for received(): more than the longest test sends between two
  // clearReceived() (a Load Setting of four channels is 340 table reports and a few commands).
  static constexpr std::size_t kRecordedReports = 4096;

  // With `mirroredView` the projector view keeps a mirror of the written reports, as it does on
  // real hardware, instead of reading the virtual box's state.
  // With a `sessionFolder` the window keeps the box's last session there.
  WindowOnBox(const QString& programFolder, box::BoxConfig config, bool plugged,
              bool mirroredView = false,
              sim::VirtualBoxTiming timing = sim::VirtualBoxTiming::instant(),
              const QString& sessionFolder = QString()) {
    LinkServices services;
    auto clock = std::make_unique<link::VirtualClock>();
    auto box = std::make_unique<sim::VirtualBox>(*clock, config, timing);
    box->startRecording(kRecordedReports);
    if (!plugged) {
      box->unplug();
    }
    this->clock = clock.get();
    this->box = box.get();
    services.clock = std::move(clock);
    services.boxOutput = mirroredView ? view::mirroredBoxOutput() : view::virtualBoxOutput(*box);
    services.transport = std::move(box);
    SettingsPaths paths = SettingsPaths::allIn(programFolder.toStdString());
    paths.sessionFolder = sessionFolder.toStdString();
    m_window = std::make_unique<TMainForm>(paths, std::move(services));
  }

  TMainForm* operator->() const { return m_window.get(); }
  TMainForm& operator*() const { return *m_window; }
  TMainForm* get() const { return m_window.get(); }

  template <typename Control = QWidget>
  Control& control(const char* name) const {
    return testing::control<Control>(*m_window, name);
  }

  // Lets the window handle the transport's first device-list change (the edge-blend pages show
  // again when it has).
  void settle() const {
    waitFor([&] { return control<QTabWidget>("PCMain").isTabVisible(TMainForm::kEdgeBlend1Page); });
  }

  // Connects through the connect button and waits until the channels are set up (the box has
  // been told the channel), then forgets what the box received so far.
  void connect() const {
    settle();
    control<QPushButton>("LinkBtn").click();
    waitFor([&] { return receivedAny(0x0003); });
    clearReceived();
  }

  // Forgets what the box received so far, once the link has settled.
  void clearReceived() const {
    settleLink();
    box->clearReceived();
  }

  // Clicks a channel button and waits until that channel's tables have reached the box.
  void switchTo(int channel) const {
    control<QAbstractButton>(("BtnCh" + std::to_string(channel + 1)).c_str()).click();
    settleLink();
  }

  // Waits until the link has sent everything queued, had its answers and written the last
  // report: what the window asked for has reached the box.
  void settleLink() const {
    waitFor([&] { return m_window->deviceLink().idle(); });
  }

  // Waits until the last connection has let go of the box: a disconnect writes its last reports
  // (BackToNormal and its pause) on its own after the link has moved on, and the box is free
  // for the next connection once they are written.
  bool waitForRelease() const {
    return waitFor(
        [&] { return box->checkOut(link::kBoxVendorId, link::kBoxProductId) != nullptr; });
  }

  // The window's warning box once it shows; null when none shows.
  QMessageBox* shownWarning() const {
    QMessageBox* warning = nullptr;
    const auto shown = [&] {
      warning = m_window->findChild<QMessageBox*>();
      return warning != nullptr && warning->isVisible();
    };
    return waitFor(shown) ? warning : nullptr;
  }

  // Every report the box received, once the link has settled.
  std::vector<sim::ReceivedReport> allReceived() const {
    settleLink();
    return box->received();
  }

  bool receivedAny(std::uint32_t commandWord) const {
    for (const sim::ReceivedReport& report : box->received()) {
      if (report.commandWord() == commandWord) {
        return true;
      }
    }
    return false;
  }

  std::vector<sim::ReceivedReport> received(std::uint32_t commandWord) const {
    settleLink();
    std::vector<sim::ReceivedReport> found;
    for (const sim::ReceivedReport& report : box->received()) {
      if (report.commandWord() == commandWord) {
        found.push_back(report);
      }
    }
    return found;
  }

  link::VirtualClock* clock = nullptr;
  sim::VirtualBox* box = nullptr;

 private:
  std::unique_ptr<TMainForm> m_window;
};

// A program folder of its own for each test, with helpers for the two settings files.
class ProgramFolder {
 public:
  QString path() const { return m_dir.path(); }
  QString filePath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

  void write(const QString& name, const QByteArray& content) const {
    QFile file(filePath(name));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
  }

  QByteArray read(const QString& name) const {
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  WindowOnBox openWindow(box::BoxConfig config = box::BoxConfig::fourChannelPreset(),
                         bool plugged = true) const {
    return WindowOnBox(m_dir.path(), config, plugged);
  }

  // A window that keeps the box's last session in `sessionFolder`.
  WindowOnBox openWindowKeepingSessions(const QString& sessionFolder) const {
    return WindowOnBox(m_dir.path(), box::BoxConfig::fourChannelPreset(), true, false,
                       sim::VirtualBoxTiming::instant(), sessionFolder);
  }

 private:
  QTemporaryDir m_dir;
};

// The register pairs of a RegisterWrite report.
inline std::vector<box::RegisterPair> registerPairs(const sim::ReceivedReport& report) {
  std::vector<box::RegisterPair> pairs;
  const int count = report.bytes[link::offset::kParam1];
  for (int pair = 0; pair < count; ++pair) {
    const std::size_t at = link::offset::kPayload + 2 * static_cast<std::size_t>(pair);
    pairs.push_back({report.bytes[at], report.bytes[at + 1]});
  }
  return pairs;
}

}  // namespace korvel2::testing
