#include "monkey_run.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <tuple>

#include "box_trouble.h"
#include "controllers/settings_file_controller.h"
#include "dice.h"
#include "file_answers.h"
#include "link/device_link.h"
#include "modal_watch.h"
#include "run_figures.h"
#include "shell_test_support.h"
#include "user_actions.h"
#include "user_input.h"
#include "warp_file_dialogs.h"
#include "window_checks.h"

namespace korvel2::monkey {

namespace {

using namespace std::chrono_literals;

// The window has settled when, with the link idle, nothing has moved for this long.
constexpr qint64 kQuietMs = 5;
// How long a new connection may take to set up the channels before the run goes on.
constexpr qint64 kSetUpMs = 1000;
// The longest the link waits for an answer, and a margin for its 100 ms check.
constexpr link::Clock::Duration kLongestTimeout = link::DeviceLink::kSaveSlotTimeout + 2s;
// Beyond this much real time an action that has not settled is reported and left.
constexpr qint64 kSettleLimitMs = 120000;
// How often an action comes with impatient input fired while the window is still busy.
constexpr double kImpatience = 0.05;

const QString kTimeOutWarning = QStringLiteral("The box did not answer (");

}  // namespace

class MonkeyRun::Runner {
 public:
  Runner(const RunOptions& options, std::ostream& out)
      : m_options(options),
        m_out(out),
        m_dice(options.seed),
        m_figures(out),
        m_window(m_folder.path(), box::BoxConfig::fourChannelPreset(), true, false,
                 options.boxTiming),
        m_watch(m_dice),
        m_trouble(*m_window.box, *m_window.clock, m_window->deviceLink(), m_dice, m_figures),
        m_user(*m_window, m_dice),
        m_bars(*m_window),
        m_files(m_folder.path(), m_dice) {
    m_window->controller<SettingsFileController>()->setDialogs(m_files.dialogs(*m_window));
    if (options.registerTool) {
      m_window->showRegisterTool();
    }
    m_window->show();
    m_window->activateWindow();
    m_log = m_window->findChild<QPlainTextEdit*>(QStringLiteral("TntMemo1"));
    if (options.prepare) {
      options.prepare(*m_window, *m_window.box);
    }
  }

  int run() {
    QElapsedTimer real;
    real.start();
    const link::Clock::TimePoint start = m_window.clock->now();
    // The window's first device-list change comes as a queued task.
    settle(0, {0, false});
    for (int number = 1; number <= m_options.actions; ++number) {
      oneAction(number);
    }
    closeAsAUserWould(m_options.actions + 1);
    m_figures.countEvent("load progress windows seen", m_watch.progressWindowsSeen());
    m_figures.countEvent("exchanges the link gave up on (time-outs)",
                         m_window->unansweredExchangeCount());
    if (m_log != nullptr) {
      m_figures.countEvent(
          "warp-table transfers the box applied (\"Write Done!\")",
          static_cast<int>(m_log->toPlainText().count(QStringLiteral("Write Done!"))));
    }
    m_figures.print(m_out);
    const auto virtualSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(m_window.clock->now() - start).count();
    m_out << "seed " << m_options.seed << ": " << m_figures.actionsRun() << " actions, "
          << m_figures.faultsInjected() << " faults, " << m_figures.findings() << " findings in "
          << real.elapsed() / 1000.0 << " s (" << virtualSeconds << " s on the link's clock, "
          << m_window.box->reportsReceived() << " reports to the box)\n";
    return m_figures.findings();
  }

 private:
  struct Before {
    int channel = 0;
    bool connected = false;
  };

  // What moves when the window or the link does something.
  using Signature = std::tuple<std::size_t, int, bool, bool, int, unsigned, bool, bool>;

  Signature signature() const {
    const link::DeviceLink& link = m_window->deviceLink();
    return {m_window.box->reportsReceived(),
            m_log != nullptr ? m_log->blockCount() : 0,
            link.Connected(),
            link.TransferBusy(),
            link.CurrentChannel(),
            m_window->ChannelMask(),
            m_window.box->plugged(),
            link.RegisterReplyPending()};
  }

  bool linkWaiting() const {
    const link::DeviceLink& link = m_window->deviceLink();
    return link.Connected() && link.TransferBusy();
  }

  void oneAction(int number) {
    const Before before{m_window->CurrentChannel(), m_window->Connected()};
    // The box records the newest reports it receives (WindowOnBox::kRecordedReports, far more
    // than one action sends); an action looks at its own.
    m_window.box->clearReceived();
    m_trouble.actionStarts();
    m_files.actionStarts();
    m_bars.actionStarts();
    if (m_dice.chance(kImpatience)) {
      fireImpatientInput(number);
    }
    QElapsedTimer took;
    took.start();
    const Action action = chooseAndDo();
    m_trouble.unplugIfDue();
    m_figures.countAction(action.kind);
    settle(number, before);
    if (m_options.logActions) {
      m_out << "action " << number << " (" << took.elapsed() << " ms): " << action.kind << ": "
            << action.detail << std::endl;
    }
    checkAfter(number, before);
    m_trouble.actionEnded();
  }

  Action chooseAndDo() {
    const bool connected = m_window->Connected();
    const bool plugged = m_trouble.plugged();
    const bool mayConnect = !connected && m_user.canClickLinkButton();
    const std::vector<std::pair<double, std::function<Action()>>> choices = {
        {30, [&] { return m_user.clickButton(); }},
        {m_user.canClickChannelButton() ? 6 : 0, [&] { return m_user.clickChannelButton(); }},
        {6, [&] { return m_user.switchPage(); }},
        {3, [&] { return m_user.chooseInList(); }},
        {22, [&] { return m_user.moveSlider(); }},
        {12, [&] { return m_user.pressMapKey(); }},
        {7, [&] { return m_user.pressRandomKey(); }},
        {m_user.registerToolShown() ? 4 : 0, [&] { return m_user.useRegisterTool(); }},
        // A run spends most of its time connected: a user reconnects soon.
        {mayConnect ? 25 : (connected ? 1.5 : 0), [&] { return m_user.clickLinkButton(); }},
        {plugged ? 1 : 0, [&] { return m_trouble.unplug(); }},
        {plugged ? 0 : 15, [&] { return m_trouble.replug(); }},
        {3, [&] { return m_trouble.injectFault(); }},
        {connected ? 0.5 : 0, [&] { return m_trouble.newResolution(); }},
    };
    std::vector<double> weights;
    for (const auto& choice : choices) {
      weights.push_back(choice.first);
    }
    return choices[m_dice.weighted(weights)].second();
  }

  // Clicks and keys fired while the window may still be busy with the action (the link still
  // sending a reset, a load or a transfer): they queue behind it and must change nothing else.
  void fireImpatientInput(int number) {
    const int inputs = m_dice.between(1, 3);
    for (int input = 0; input < inputs; ++input) {
      ++m_impatientPending;
      QTimer::singleShot(
          std::chrono::milliseconds(m_dice.between(0, 40)), &m_timers, [this, number] {
            --m_impatientPending;
            m_figures.countEvent("impatient inputs taken");
            const Action action = m_user.impatientInput();
            m_figures.countEvent("impatient input: " + action.kind);
            if (m_options.logActions) {
              m_out << "  during action " << number << ": " << action.kind << ": " << action.detail
                    << std::endl;
            }
          });
    }
  }

  // Whether the box was told which channel is in use during the action: the window sets up the
  // channels after connecting, or switches channel, and shows the channel's values.
  bool boxToldTheChannel() const {
    const std::vector<sim::ReceivedReport> received = m_window.box->received();
    return std::any_of(received.begin(), received.end(), [](const sim::ReceivedReport& report) {
      return report.commandWord() == static_cast<std::uint32_t>(link::CommandWord::SelectChannel);
    });
  }

  // Lets the window finish what the action started: the link idle (answered, or ended by its
  // time-out on the link's clock), the channels set up after a connection (unless the box stays
  // silent for a second), and nothing moving for a moment.
  void settle(int number, const Before& before) {
    QTimer wake;  // keeps every wait for events short
    wake.start(2);
    QElapsedTimer real;
    real.start();
    QElapsedTimer quiet;
    quiet.start();
    Signature last = signature();
    link::Clock::TimePoint lastProgress = m_window.clock->now();
    for (;;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (const Signature now = signature(); now != last) {
        last = now;
        quiet.restart();
        lastProgress = m_window.clock->now();
        continue;
      }
      const bool waiting = linkWaiting();
      const bool settingUp = m_window->Connected() && !before.connected &&
                             real.elapsed() < kSetUpMs && !boxToldTheChannel();
      if (!waiting && !settingUp && m_impatientPending == 0 && quiet.elapsed() >= kQuietMs) {
        break;
      }
      if (waiting && m_window.clock->now() - lastProgress > kLongestTimeout) {
        m_figures.finding(number, "the link stayed busy beyond its time-out (" +
                                      std::to_string(kLongestTimeout / 1s) +
                                      " s on its clock without an answer or a time-out)");
        break;
      }
      if (real.elapsed() > kSettleLimitMs) {
        m_figures.finding(number, "the window did not settle within " +
                                      std::to_string(kSettleLimitMs / 1000) + " s");
        break;
      }
    }
  }

  void checkAfter(int number, const Before& before) {
    judgeDismissed(number);
    closeLeftoverPopups();
    checkNothingModalLeft(number);
    judgeWarning(number);
    if (linkWaiting()) {
      m_figures.finding(number, "the link is still busy after the action");
    }
    if (m_trouble.stalls() != m_stallsReported) {
      m_stallsReported = m_trouble.stalls();
      m_figures.finding(number, "the link waited over a second for an answer no fault held back");
    }
    for (const std::string& line : controlsOffTheChannel(*m_window)) {
      m_figures.finding(number, line);
    }
    const bool channelShown = m_window->CurrentChannel() != before.channel || boxToldTheChannel();
    if (const std::optional<std::string> bars = m_bars.actionEnded(channelShown)) {
      m_figures.finding(number, *bars);
    }
  }

  void judgeDismissed(int number) {
    for (const ModalWatch::Dismissed& dismissed : m_watch.takeDismissed()) {
      const std::string kind = kindName(dismissed.kind);
      if (dismissed.stuck) {
        m_figures.finding(number, "a " + kind + " did not go on the user's input (\"" +
                                      dismissed.text + "\"); closed by force");
      }
      switch (dismissed.kind) {
        case ModalWatch::Kind::ErrorBox:
          if (isRegisterCellConversionError(*m_window, dismissed.text)) {
            m_figures.countEvent("register cells holding no number, reported in the error box");
            break;
          }
          m_figures.countEvent("exceptions caught by notify (error boxes)");
          m_figures.finding(number, "an exception escaped a handler: \"" + dismissed.text + '"');
          break;
        case ModalWatch::Kind::Question:
          m_figures.countEvent("questions answered");
          break;
        case ModalWatch::Kind::MessageBox:
        case ModalWatch::Kind::Dialog:
          m_figures.finding(number, "a " + kind + " opened: \"" + dismissed.text + '"');
          break;
        case ModalWatch::Kind::ContextMenu:
          m_figures.countEvent("context menus answered");
          break;
      }
    }
  }

  // A list the run opened and an impatient input left open is the run's own doing.
  void closeLeftoverPopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      m_figures.countEvent("popups the run left open, closed");
    }
  }

  void checkNothingModalLeft(int number) {
    while (QWidget* modal = QApplication::activeModalWidget()) {
      m_figures.finding(number, std::string("a modal window was left open: ") +
                                    modal->metaObject()->className() + " \"" +
                                    modal->windowTitle().toStdString() + '"');
      modal->hide();  // a dialog's event loop ends with it
      QCoreApplication::processEvents();
    }
    for (const QProgressDialog* progress : m_window->findChildren<QProgressDialog*>()) {
      if (progress->isVisible()) {
        m_figures.finding(number, "the load's progress window was left open");
      }
    }
  }

  // The window's warning box, if it shows, is read and closed with its OK button.
  std::optional<QString> takeWarning() {
    for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
      if (!box->isVisible() || box->windowModality() != Qt::NonModal) {
        continue;
      }
      const QString text = box->text();
      const QPointer<QMessageBox> warning(box);  // it deletes itself when closed
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        input::click(*ok, ok->rect().center());
      }
      QCoreApplication::processEvents();
      if (warning != nullptr && warning->isVisible()) {
        warning->close();
      }
      return text;
    }
    return std::nullopt;
  }

  void judgeWarning(int number) {
    const std::optional<QString> warning = takeWarning();
    const bool boxTrouble = m_trouble.mayLeaveUnanswered();
    const bool timeOut = warning && warning->startsWith(kTimeOutWarning);
    if (timeOut) {
      if (boxTrouble) {
        m_figures.countEvent("time-out warnings after a fault");
      } else {
        m_figures.finding(number, "the box did not answer although no fault was injected: \"" +
                                      warning->toStdString() + '"');
      }
    } else if (warning && !FileAnswers::isFileWarning(*warning)) {
      m_figures.finding(number, "a warning nothing explains: \"" + warning->toStdString() + '"');
    }
    if (timeOut && boxTrouble) {
      return;  // a time-out may have taken the place of a settings file's message
    }
    if (const std::optional<std::string> file =
            m_files.judge(timeOut ? std::nullopt : warning, boxTrouble)) {
      m_figures.finding(number, *file);
    } else if (warning && FileAnswers::isFileWarning(*warning)) {
      m_figures.countEvent("settings-file warnings as expected");
    }
  }

  // The end of a run: the box answers again and is plugged in, the user disconnects and closes
  // the window. Each step is checked like an action.
  void closeAsAUserWould(int number) {
    m_window.box->faults().stopAnswering(false);
    m_window.box->faults().answerLate({});
    if (!m_window.box->plugged()) {
      m_window.box->plug();
    }
    const Before plugged{m_window->CurrentChannel(), m_window->Connected()};
    settle(number, plugged);
    checkAfter(number, plugged);
    if (m_window->Connected()) {
      const Before connected{m_window->CurrentChannel(), true};
      m_window.box->clearReceived();
      m_figures.countEvent("closing steps: " + m_user.clickLinkButton().kind);
      settle(number, connected);
      checkAfter(number, connected);
    }
    m_window->close();
    settle(number, {m_window->CurrentChannel(), false});
    if (m_window->isVisible() || m_window->Connected()) {
      m_figures.finding(number, "the window did not close, or left the box connected");
    }
  }

  const RunOptions m_options;
  std::ostream& m_out;
  Dice m_dice;
  RunFigures m_figures;
  testing::ProgramFolder m_folder;
  testing::WindowOnBox m_window;
  ModalWatch m_watch;
  BoxTrouble m_trouble;
  UserActions m_user;
  UniformityBarsWatch m_bars;
  FileAnswers m_files;
  QPlainTextEdit* m_log = nullptr;
  int m_impatientPending = 0;
  int m_stallsReported = 0;
  QObject m_timers;  // the impatient inputs' timers end with the run
};

MonkeyRun::MonkeyRun(const RunOptions& options, std::ostream& out)
    : m_runner(std::make_unique<Runner>(options, out)) {}

MonkeyRun::~MonkeyRun() = default;

int MonkeyRun::run() {
  return m_runner->run();
}

}  // namespace korvel2::monkey
