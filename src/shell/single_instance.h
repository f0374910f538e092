#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <memory>

namespace korvel2 {

// Keeps one window per user. The first instance holds a lock file in the user's runtime folder
// for its whole life and listens on a local socket beside it; a later start cannot take the
// lock, asks the running instance through the socket to show its window, and ends. A lock whose
// owner process died is taken over. Other users have runtime folders of their own and are never
// blocked. A window held to one box (`--serial`) is one per user and box: its lock and socket
// carry the box's serial number, so windows of different boxes run side by side.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The lock and the socket go into `runtimeFolder`, which must exist and belong to the user.
  // `boxSerial` names the box the window holds; empty: the window takes any box.
  explicit SingleInstance(const QString& runtimeFolder, const QString& boxSerial = {},
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is now the user's only instance; it then listens for later starts.
  // False when another instance holds the lock.
  bool acquire();

  // From a later start: asks the running instance to raise its window. True when it took the
  // request within `timeoutMs`.
  bool askRunningInstanceToShow(int timeoutMs = 2000) const;

  QString lockFilePath() const;
  QString socketPath() const;

  // The user's runtime folder: $XDG_RUNTIME_DIR when it is an absolute path, else a folder of
  // the user's own in the temporary folder, named with the user id and made private (0700).
  // Empty, with `problem` set, when that folder cannot be made safely (another user owns it).
  static QString runtimeFolder(const QProcessEnvironment& environment, QString* problem);

 signals:
  // A later start asked for the window.
  void showRequested();

 private:
  void answerLaterStart();

  QString m_folder;
  // "korvel2", or "korvel2-SERIAL" for a window held to one box.
  QString m_baseName;
  QLockFile m_lock;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace korvel2
