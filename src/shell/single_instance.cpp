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

// The lock's and socket's name without extension. A serial number is the box's to choose (a
// port path holds '/' and ':'), so anything but letters, digits, '.', '_' and '-' is written
// as %XX: the name stays one file name, and two serials never share one.
QString baseNameFor(const QString& boxSerial) {
  if (boxSerial.isEmpty()) {
    return QStringLiteral("korvel2");
  }
  QString name = QStringLiteral("korvel2-");
  for (const char byte : boxSerial.toUtf8()) {
    const auto value = static_cast<unsigned char>(byte);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '.' || byte == '_' || byte == '-';
    if (plain) {
      name += QLatin1Char(byte);
    } else {
      name += QStringLiteral("%%1")
                  .arg(static_cast<int>(value), 2, 16, QLatin1Char('0'))
                  .toUpper();
    }
  }
  return name;
}

}  // namespace

SingleInstance::SingleInstance(const QString& runtimeFolder, const QString& boxSerial,
                               QObject* parent)
    : QObject(parent),
      m_folder(runtimeFolder),
      m_baseName(baseNameFor(boxSerial)),
      m_lock(QDir(runtimeFolder).filePath(m_baseName + QStringLiteral(".lock"))) {
  // A running instance holds the lock for hours: its age must never make it look stale. A lock
  // whose owner process is gone is still recognised as stale and taken over.
  m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const {
  return QDir(m_folder).filePath(m_baseName + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const {
  return QDir(m_folder).filePath(m_baseName + QStringLiteral(".socket"));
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
