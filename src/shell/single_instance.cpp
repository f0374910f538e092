#include "single_instance.h"

#include <QDir>

namespace korvel2 {

SingleInstanceGuard::SingleInstanceGuard() : m_lock(lockFilePath()) {
  // A running instance holds the lock for hours: its age must never make it look stale. A lock
  // whose owner process is gone is still recognised as stale and taken over.
  m_lock.setStaleLockTime(0);
}

bool SingleInstanceGuard::acquire() {
  return m_lock.tryLock(0);
}

QString SingleInstanceGuard::lockFilePath() {
  return QDir(QDir::tempPath()).filePath(QStringLiteral("KORVEL2-12667599.lock"));
}

}  // namespace korvel2
