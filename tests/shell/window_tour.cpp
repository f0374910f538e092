// A walk through the real window for looking at it: opens the window on the virtual box that
// `korvel2 --virtual-box` offers, connects, and photographs every visible page with
// ImageMagick's `import`. Not a test; run it under an X server:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/korvel2_window_tour shots/
//
// The pictures are shots/<n>-<page>.png, n counting the pages from 1.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "application.h"
#include "link_services.h"
#include "main_form.h"

namespace {

bool processEventsUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.hasExpired(milliseconds)) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

void settleFor(int milliseconds) {
  processEventsUntil([] { return false; }, milliseconds);
}

QString fileNameOf(int number, QString page) {
  return QStringLiteral("%1-%2.png").arg(number).arg(page.toLower().replace(' ', '-'));
}

}  // namespace

int main(int argc, char** argv) {
  korvel2::Application application(argc, argv);
  if (application.arguments().size() != 2) {
    std::fputs("usage: korvel2_window_tour <folder for the pictures>\n", stderr);
    return 2;
  }
  const QDir shots(application.arguments().at(1));
  QDir().mkpath(shots.path());
  QTemporaryDir programFolder;  // fresh language files, as on a first start

  korvel2::TMainForm window(programFolder.path(), korvel2::virtualBoxLinkServices());
  window.show();
  auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PCMain"));
  auto* linkButton = window.findChild<QPushButton*>(QStringLiteral("LinkBtn"));
  if (!processEventsUntil([&] { return linkButton->isEnabled() && pages->isTabVisible(2); },
                          10000)) {
    std::fputs("the virtual box was not offered\n", stderr);
    return 1;
  }
  linkButton->click();
  if (!processEventsUntil([&] { return window.ChannelMask() != 0; }, 10000)) {
    std::fputs("the window did not connect\n", stderr);
    return 1;
  }

  int number = 0;
  for (int page = 0; page < pages->count(); ++page) {
    if (!pages->isTabVisible(page)) {
      continue;
    }
    pages->setCurrentIndex(page);
    settleFor(500);
    const QString file = shots.filePath(fileNameOf(++number, pages->tabText(page)));
    const int status =
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QString::number(window.winId()), file});
    std::printf("%s%s\n", qPrintable(file), status == 0 ? "" : " (import failed)");
  }
  pages->setCurrentIndex(0);
  window.close();
  return 0;
}
