#include "log_window.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "beside_main_window.h"

namespace korvel2 {

namespace {

// Smaller than this beside the main window, the log is better shown whole over a corner.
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
    placeBesideMainWindow();
  }
  show();
  raise();
}

void LogWindow::placeBesideMainWindow() {
  const std::optional<BesideMainWindow> beside = BesideMainWindow::around(m_mainWindow, *this);
  if (!beside) {
    return;
  }
  // The preview and the projector view prefer the right side; the log takes the bottom first,
  // where it is read along the status line, then whichever side has room for it whole.
  for (const Qt::Edge side : {Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge}) {
    const QSize room = beside->room(side);
    if (room.width() >= width() && room.height() >= height()) {
      beside->placeOn(*this, side);
      return;
    }
  }
  // Narrower than itself somewhere: the side with the most room, shrunk to it.
  for (const Qt::Edge side : {Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge}) {
    const QSize room = beside->room(side);
    if (room.width() >= kSmallest.width() && room.height() >= kSmallest.height()) {
      resize(std::min(width(), room.width()), std::min(height(), room.height()));
      beside->placeOn(*this, side);
      return;
    }
  }
  beside->placeInScreenCorner(*this);
}

}  // namespace korvel2
