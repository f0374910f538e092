#include "single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>

namespace korvel2 {

namespace {

// What a later start sends through the socket.
constexpr char kShowRequest[] = "show\n";

// Makes `folder` if it is missing and checks that it is a real folder of this user's, private
// to them: a folder in the shared temporary folder could have been put there by anyone.
bool makePrivateFolder(const QString& folder, QString* problem) {
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    *problem = QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat status {};
  if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::getuid()) {
    *problem = QStringLiteral("%1 is not a folder of this user's").arg(folder);
    return false;
  }
  if ((status.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
    *problem = QStringLiteral("cannot make %1 private").arg(folder);
    return false;
  }
  return true;
}

}  // namespace

SingleInstance::SingleInstance(const QString& runtimeFolder, QObject* parent)
    : QObject(parent),
      m_folder(runtimeFolder),
      m_lock(QDir(runtimeFolder).filePath(QStringLiteral("korvel2.lock"))) {
  // A running instance holds the lock for hours: its age must never make it look stale. A lock
  // whose owner process is gone is still recognised as stale and taken over.
  m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const {
  return QDir(m_folder).filePath(QStringLiteral("korvel2.lock"));
}

QString SingleInstance::socketPath() const {
  return QDir(m_folder).filePath(QStringLiteral("korvel2.socket"));
}

bool SingleInstance::acquire() {
  if (!m_lock.tryLock(0)) {
    return false;
  }
  // Holding the lock, this instance owns the socket name: a socket file left by one that died
  // goes first.
  QLocalServer::removeServer(socketPath());
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::answerLaterStart);
  if (!m_server->listen(socketPath())) {
    // The window still runs alone; later starts only cannot raise it.
    qWarning("korvel2: cannot listen on %s: %s", qPrintable(socketPath()),
             qPrintable(m_server->errorString()));
  }
  return true;
}

void SingleInstance::answerLaterStart() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Only the one request exists; anything else a stranger sends is ignored.
      if (socket->canReadLine() && socket->readLine() == kShowRequest) {
        emit showRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

bool SingleInstance::askRunningInstanceToShow(int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(timeoutMs)) {
    return false;
  }
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) {
    return false;
  }
  // The running instance hangs up once it has read the request.
  return socket.state() == QLocalSocket::UnconnectedState ||
         socket.waitForDisconnected(timeoutMs);
}

QString SingleInstance::runtimeFolder(const QProcessEnvironment& environment, QString* problem) {
  const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
    return runtime;
  }
  const QString own =
      QDir(QDir::tempPath()).filePath(QStringLiteral("korvel2-%1").arg(::getuid()));
  return makePrivateFolder(own, problem) ? own : QString();
}

}  // namespace korvel2
