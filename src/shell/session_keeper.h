// The box's last session, as the window keeps it: after changes have reached the box, what the
// window holds is remembered for that box in the state folder (by the session store, off the UI
// thread, at most once a second); on Connect to a box with a remembered session the window asks
// whether to restore it (sent to the box) or to start from the defaults.
//
// Adjustments the window held before the Connect (a file loaded while no box was there) are
// offered the same way, so the connection's set-up does not silently replace them.
//
// Nothing is remembered from the Connect until the question is answered (or there was none to
// ask), so a session is never overwritten by the defaults a connection starts with.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "job/job.h"
#include "window_context.h"

#include <QMessageBox>

namespace korvel2::job {
class SessionStore;
}

namespace korvel2 {

class JobLoader;

class SessionKeeper : public QObject {
  Q_OBJECT

 public:
  // Sessions live in `folder`; an empty folder keeps none (a window made for a test).
  SessionKeeper(WindowContext& context, JobLoader& loader, QWidget& window,
                const std::filesystem::path& folder, QObject* parent = nullptr);
  ~SessionKeeper() override;

  bool enabled() const { return m_store != nullptr; }

  // --- What the window tells it ----------------------------------------------------------------
  // A Connect begins: adjustments the window holds now (made before connecting) are kept aside,
  // to be offered once the box is set up instead of being lost to the set-up's defaults.
  void connecting();
  // A connection's channel set-up is done (the window shows the defaults): once the link has
  // done what the set-up queued, ask about the box's session, if it has one.
  void channelsSetUp();
  // The link has done everything asked of it: what the window holds has reached the box.
  void boxCaughtUp();
  // The box is about to be let go (Disconnect, closing, a stop signal): remember what it holds
  // now and wait until it is written.
  void disconnecting();

  // Writes what the box holds now, if the window keeps this box's session, and waits until it is
  // written (before the window asks anything on closing).
  void writeNow();

  // --- The box's own storage ----------------------------------------------------------------
  // Map slots and profiles hold a channel's state on the box. The window remembers, per box,
  // what it saved into each, so a profile loaded later shows in the window.
  enum class Storage { Slot, Profile };
  // The current channel was just saved into `index` of `storage`.
  void rememberStored(Storage storage, int index);
  // Profile `profile` was just loaded into the current channel: the window takes the values it
  // remembers for it (sending nothing: the box has them), or says that it does not know them.
  void showLoadedProfile(int profile);

  // The restore question while it is open (tests answer it).
  QMessageBox* question() const { return m_question; }

 private:
  void offerRestore();
  void restore(const job::Job& session);
  void startKeeping();
  void rememberNow();
  QString boxName() const;
  std::string storageKey(Storage storage, int index) const;

  WindowContext& m_context;
  JobLoader& m_loader;
  QWidget& m_window;
  std::unique_ptr<job::SessionStore> m_store;
  // The box the window is connected to (its serial, or its port path).
  std::string m_boxKey;
  // What the window held when the Connect began, when it held adjustments.
  std::optional<job::Job> m_windowWork;
  // Remembering is on between the answer (or no question) and the box being let go.
  bool m_keeping = false;
  QPointer<QMessageBox> m_question;
  // The window copies its state for the store at most once a second.
  QElapsedTimer m_sinceRemembered;
  QTimer m_rememberLater;
};

}  // namespace korvel2
