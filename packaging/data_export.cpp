// korvel2_data_export: writes, at build time, the installed files that the program otherwise
// makes itself, so that they match it exactly:
//   korvel2_data_export icon SIZE OUT.png   the window's icon at SIZE x SIZE pixels
//   korvel2_data_export languages FOLDER    Languages.ini with the built-in English texts
// Exit 0 on success, 1 when the file cannot be written, 2 on a usage error.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "localisation.h"
#include "program_icon.h"
#include "settings_paths.h"

namespace {

int usage() {
  std::fputs("usage: korvel2_data_export icon SIZE OUT.png | languages FOLDER\n", stderr);
  return 2;
}

int exportIcon(int argc, char** argv) {
  const std::string_view sizeText = argv[2];
  int size = 0;
  const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (error != std::errc() || end != sizeText.data() + sizeText.size() || size < 16 ||
      size > 1024) {
    return usage();
  }
  // QPixmap needs the application object; no window is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QImage image = korvel2::programIcon().pixmap(size, size).toImage();
  if (image.width() != size || !image.save(QString::fromLocal8Bit(argv[3]), "png")) {
    std::fprintf(stderr, "korvel2_data_export: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

int exportLanguages(const char* folder) {
  bool failed = false;
  korvel2::Localisation localisation{korvel2::SettingsPaths::allIn(std::filesystem::path(folder))};
  localisation.setProblemLog([&failed](std::string_view line) {
    std::fprintf(stderr, "korvel2_data_export: %.*s\n", static_cast<int>(line.size()),
                 line.data());
    failed = true;
  });
  localisation.WriteDefaultLanguageFile();
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "icon" && argc == 4) {
    return exportIcon(argc, argv);
  }
  if (what == "languages" && argc == 3) {
    return exportLanguages(argv[2]);
  }
  return usage();
}
