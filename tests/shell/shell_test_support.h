#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <ostream>

#include "main_form.h"

// Lets test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << text.toStdString();
}

namespace korvel2::testing {

// The window with the connection state under the test's control.
class FormUnderTest : public TMainForm {
 public:
  using TMainForm::TMainForm;
  bool Connected() const override { return connected; }
  bool connected = false;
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

  std::unique_ptr<FormUnderTest> openWindow() const {
    return std::make_unique<FormUnderTest>(m_dir.path());
  }

 private:
  QTemporaryDir m_dir;
};

template <typename Control = QWidget>
Control& control(const QWidget& window, const char* name) {
  auto* found = window.findChild<Control*>(QString::fromLatin1(name));
  if (found == nullptr) {
    throw std::runtime_error(std::string("no control ") + name);
  }
  return *found;
}

}  // namespace korvel2::testing
