#include "log_window.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "beside_main_window.h"

namespace korvel2 {

namespace {

// The smallest log worth showing beside the main window.
constexpr QSize kSmallest{200, 120};

}  // namespace

LogWindow::LogWindow(QWidget& mainWindow, const QString& lines)
    : QWidget(&mainWindow, Qt::Tool), m_mainWindow(mainWindow) {
  setObjectName(QStringLiteral("LogWindow"));
  setWindowTitle(tr("Korvel2 box log"));
  m_view = new QPlainTextEdit(this);
  m_view->setObjectName(QStringLiteral("LogView"));
  m_view->setReadOnly(true);
  m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_view->setPlainText(lines);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_view);
  resize(kSize);
}

void LogWindow::appendLine(const QString& line) {
  m_view->appendPlainText(line);
}

void LogWindow::open() {
  if (!m_placed) {
    m_placed = true;
    // The log is read along the status line: below the main window first.
    placeBesideMainWindow(m_mainWindow, *this,
                          {kSize, kSmallest, false,
                           {Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge},
                           QSize()});
  }
  show();
  raise();
}

}  // namespace korvel2
