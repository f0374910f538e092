#pragma once

#include <QLockFile>
#include <QString>

namespace korvel2 {

// Keeps a second copy of the program from starting. The first instance holds a lock file named
// after "KORVEL2-12667599" in the temporary folder for its whole life; a later start cannot take
// it and ends. The lock of a process that died without releasing it is taken over.
class SingleInstanceGuard {
 public:
  SingleInstanceGuard();

  // True when this process is now the only instance; false when another one runs.
  bool acquire();

  static QString lockFilePath();

 private:
  QLockFile m_lock;
};

}  // namespace korvel2
