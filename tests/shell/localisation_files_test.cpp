// The two settings files as the user may have them: large, edited by hand, made by Windows
// tools in UTF-16, or not files at all; and a disk that is full when the language changes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "link_services.h"
#include "localisation.h"
#include "settings_paths.h"
#include "shell_test_support.h"

namespace korvel2::testing {
namespace {

QByteArray utf16LittleEndianWithBom(const QString& text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const QChar unit : text) {
    bytes += static_cast<char>(unit.unicode() & 0xFF);
    bytes += static_cast<char>(unit.unicode() >> 8);
  }
  return bytes;
}

// A Localisation on the folder, its problem log recorded.
struct LocalisationOn {
  explicit LocalisationOn(const ProgramFolder& folder)
      : localisation(SettingsPaths::allIn(QFile::encodeName(folder.path()).toStdString())) {
    localisation.setProblemLog([this](std::string_view line) { problems.emplace_back(line); });
  }
  Localisation localisation;
  std::vector<std::string> problems;
};

// Makes every write beyond `bytes` fail, as a full disk does, while it lives.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_saved;
    limited.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_previousHandler);
  }
  bool active() const { return m_active; }

 private:
  rlimit m_saved{};
  void (*m_previousHandler)(int) = nullptr;
  bool m_active = false;
};

QByteArray twoLanguages() {
  return "[English]\nStr1=Warp Adjust\n[Deutsch]\nStr1=Verzerrung\n";
}

// A hand-kept System.ini: 500 sections of other settings around the language, CRLF lines.
QByteArray largeSystemFile() {
  QByteArray file = "; kept by hand\r\n";
  for (int section = 0; section < 500; ++section) {
    file += "[Section" + QByteArray::number(section) + "]\r\n";
    file += "Value=" + QByteArray::number(section * 7) + "\r\n";
    file += "Name = some text " + QByteArray::number(section) + "\r\n\r\n";
    if (section == 250) {
      file += "[SYSTEM]\r\n; the language\r\nUI=0\r\n\r\n";
    }
  }
  return file;
}

TEST(LocalisationFilesTest, AFullDiskLeavesSystemIniByteIdenticalAndTheChangeKeepsEverythingElse) {
  ProgramFolder folder;
  folder.write("Languages.ini", twoLanguages());
  const QByteArray original = largeSystemFile();
  folder.write("System.ini", original);
  LocalisationOn on(folder);
  on.localisation.ReadLanguageNames();
  ASSERT_EQ(on.localisation.ReadLanguageSetting(), 0);
  on.localisation.setCurrentLanguage(1);

  {
    const FullDisk full(4096);
    ASSERT_TRUE(full.active());
    on.localisation.SaveLanguageSetting();
  }
  EXPECT_EQ(folder.read("System.ini"), original);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
      << "no temporary file is left";
  ASSERT_EQ(on.problems.size(), 1u);
  EXPECT_NE(on.problems[0].find("System.ini"), std::string::npos) << on.problems[0];

  // With room on the disk only the one value changes.
  on.localisation.SaveLanguageSetting();
  QByteArray expected = original;
  expected.replace("; the language\r\nUI=0\r\n", "; the language\r\nUI=1\r\n");
  EXPECT_EQ(folder.read("System.ini"), expected);
}

TEST(LocalisationFilesTest, AMissingKeyIsAddedWithoutChangingLineEndings) {
  ProgramFolder folder;
  folder.write("Languages.ini", twoLanguages());
  folder.write("System.ini", "; mine\r\n[SYSTEM]\r\nOther=1\r\n\r\n[More]\r\nX=2\r\n");
  LocalisationOn on(folder);
  on.localisation.ReadLanguageNames();
  EXPECT_EQ(on.localisation.ReadLanguageSetting(), 0);
  EXPECT_EQ(folder.read("System.ini"),
            "; mine\r\n[SYSTEM]\r\nUI=0\r\nOther=1\r\n\r\n[More]\r\nX=2\r\n");
  EXPECT_TRUE(on.problems.empty());
}

// Windows tools write both files as UTF-16 with a byte-order mark.
TEST(LocalisationFilesTest, Utf16FilesAreReadAndKeptInUtf16) {
  ProgramFolder folder;
  folder.write("Languages.ini",
               utf16LittleEndianWithBom("[English]\r\n[Русский]\r\nStr1=Деформация 😀\r\n"
                                        "Font=DejaVu Serif\r\n"));
  const QString system = "; выбор\r\n[SYSTEM]\r\nUI=1\r\n";
  folder.write("System.ini", utf16LittleEndianWithBom(system));
  LocalisationOn on(folder);

  on.localisation.ReadLanguageNames();
  EXPECT_EQ(on.localisation.LanguageNames(), (std::vector<std::string>{"English", "Русский"}));
  ASSERT_EQ(on.localisation.ReadLanguageSetting(), 1) << "the user's choice is read";
  EXPECT_EQ(folder.read("System.ini"), utf16LittleEndianWithBom(system)) << "and not rewritten";
  on.localisation.LoadLanguage(1);
  EXPECT_EQ(on.localisation.LocalisedText(1), "Деформация 😀");
  EXPECT_EQ(on.localisation.LanguageFont(), "DejaVu Serif");

  on.localisation.setCurrentLanguage(0);
  on.localisation.SaveLanguageSetting();
  EXPECT_EQ(folder.read("System.ini"), utf16LittleEndianWithBom("; выбор\r\n[SYSTEM]\r\nUI=0\r\n"));
  EXPECT_TRUE(on.problems.empty());
}

struct UnreadableCase {
  const char* name;
  std::function<void(const ProgramFolder&, const QString& file)> make;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
  *out << c.name;
}

void makePipe(const ProgramFolder& folder, const QString& file) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(file)).constData(), 0600), 0);
}

const UnreadableCase kUnreadableCases[] = {
    {"NamedPipe", makePipe},
    {"LinkToDevZero",
     [](const ProgramFolder& folder, const QString& file) {
       ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath(file)));
     }},
    {"Oversized",
     [](const ProgramFolder& folder, const QString& file) {
       folder.write(file, "[SYSTEM]\nUI=1\n[English]\nStr1=Big\n" +
                              QByteArray(int(Localisation::kMaxFileSize), ';'));
     }},
    {"Utf16WithoutByteOrderMark",
     [](const ProgramFolder& folder, const QString& file) {
       folder.write(file, utf16LittleEndianWithBom("[SYSTEM]\nUI=1\n[English]\nStr1=X\n").mid(2));
     }},
    {"BrokenUtf16",
     [](const ProgramFolder& folder, const QString& file) {
       folder.write(file, utf16LittleEndianWithBom("[SYSTEM]\nUI=1\n[English]\n") + "\x3D\xD8");
     }},
};

class UnreadableSettingsTest : public ::testing::TestWithParam<UnreadableCase> {};

// None of these may block start-up, be read without limit or lose the user's choice.
TEST_P(UnreadableSettingsTest, SystemIniIsNeitherUsedNorOverwritten) {
  ProgramFolder folder;
  folder.write("Languages.ini", twoLanguages());
  GetParam().make(folder, "System.ini");
  const QFileInfo before(folder.filePath("System.ini"));
  const QByteArray content =
      before.isFile() && before.size() < 4096 ? folder.read("System.ini") : QByteArray();
  LocalisationOn on(folder);
  on.localisation.ReadLanguageNames();

  EXPECT_EQ(on.localisation.ReadLanguageSetting(), 0);
  on.localisation.setCurrentLanguage(1);
  on.localisation.SaveLanguageSetting();

  const QFileInfo after(folder.filePath("System.ini"));
  EXPECT_EQ(after.isFile(), before.isFile());
  EXPECT_EQ(after.isSymLink(), before.isSymLink());
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.lastModified(), before.lastModified());
  if (!content.isEmpty()) {
    EXPECT_EQ(folder.read("System.ini"), content);
  }
  EXPECT_EQ(on.problems.size(), 2u) << "one line for the reading, one for the refused save";
}

TEST_P(UnreadableSettingsTest, LanguagesIniFallsBackToTheBuiltInTexts) {
  ProgramFolder folder;
  GetParam().make(folder, "Languages.ini");
  folder.write("System.ini", "[SYSTEM]\nUI=1\n");
  LocalisationOn on(folder);
  ASSERT_TRUE(on.localisation.languageFileExists());
  on.localisation.ReadLanguageNames();
  EXPECT_EQ(on.localisation.LanguageNames(), std::vector<std::string>{"English"});
  on.localisation.LoadLanguage(on.localisation.ReadLanguageSetting());
  EXPECT_EQ(on.localisation.LocalisedText(1), "Warp Adjust");
  EXPECT_EQ(on.problems.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableSettingsTest, ::testing::ValuesIn(kUnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                           return info.param.name;
                         });

// The folders of an installed program: the user's settings under XDG_CONFIG_HOME (or
// ~/.config), the language texts from there, else from the installation's share folder, else
// from beside the program.
TEST(LocalisationFilesTest, TheSettingsFoldersFollowTheXdgRules) {
  struct Case {
    std::optional<std::string> xdgConfigHome;
    const char* configFolder;
  };
  const Case cases[] = {
      {std::nullopt, "/home/ann/.config/korvel2"},
      {"/srv/conf", "/srv/conf/korvel2"},
      {"relative/conf", "/home/ann/.config/korvel2"},  // not absolute: ignored
      {"", "/home/ann/.config/korvel2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgConfigHome.value_or("(unset)"));
    const SettingsPaths paths = userSettingsPaths("/opt/k2/bin", c.xdgConfigHome, "/home/ann");
    EXPECT_EQ(paths.configFolder, c.configFolder);
    EXPECT_EQ(paths.systemFile(), std::filesystem::path(c.configFolder) / "System.ini");
    EXPECT_EQ(paths.dataFolders,
              (std::vector<std::filesystem::path>{"/opt/k2/share/korvel2", "/opt/k2/bin"}));
  }
}

// A read-only installation: nothing is ever written into the program's folders. The first start
// creates the config folder and takes over the System.ini beside the program; the language
// texts come from the share folder until the user puts a Languages.ini of their own in the
// config folder; the language chosen is kept in the config folder.
TEST(LocalisationFilesTest, AnInstalledProgramKeepsItsSettingsInTheConfigFolder) {
  QTemporaryDir root;
  const auto at = [&](const char* relative) {
    return std::filesystem::path(QFile::encodeName(root.filePath(relative)).toStdString());
  };
  const auto write = [&](const char* relative, const QByteArray& content) {
    QDir(root.path()).mkpath(QFileInfo(root.filePath(relative)).path());
    QFile file(root.filePath(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  };
  const auto read = [&](const char* relative) {
    QFile file(root.filePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  };
  write("usr/share/korvel2/Languages.ini", twoLanguages());
  write("usr/bin/System.ini", "[SYSTEM]\nUI=1\n; from before\n");
  const auto listing = [&] {
    QStringList files;
    for (const char* folder : {"usr/bin", "usr/share/korvel2"}) {
      files += QDir(root.filePath(folder)).entryList(QDir::Files | QDir::Hidden);
    }
    return files;
  };
  const QStringList installed = listing();

  const SettingsPaths paths = userSettingsPaths(at("usr/bin"), at("home/.config"), at("home"));
  std::vector<std::string> problems;
  const auto log = [&](std::string_view line) { problems.emplace_back(line); };
  prepareConfigFolder(paths, at("usr/bin"), log);
  EXPECT_TRUE(problems.empty());
  struct stat folder {};
  ASSERT_EQ(::stat(at("home/.config/korvel2").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u) << "the settings folder is private";
  EXPECT_EQ(read("home/.config/korvel2/System.ini"), "[SYSTEM]\nUI=1\n; from before\n");

  {
    TMainForm window(paths, virtualBoxLinkServices());
    auto& languages = control<QComboBox>(window, "UIComboBox");
    ASSERT_EQ(languages.count(), 2) << "the installed texts";
    EXPECT_EQ(languages.currentIndex(), 1) << "the choice taken over";
    QTest::keyClick(&languages, Qt::Key_Up);  // the user picks the first language
  }
  EXPECT_EQ(read("home/.config/korvel2/System.ini"), "[SYSTEM]\nUI=0\n; from before\n");
  EXPECT_EQ(listing(), installed) << "nothing is written beside the program";

  // A later start takes nothing over again: the config folder's file is the user's now.
  write("usr/bin/System.ini", "[SYSTEM]\nUI=1\n");
  prepareConfigFolder(paths, at("usr/bin"), log);
  EXPECT_EQ(read("home/.config/korvel2/System.ini"), "[SYSTEM]\nUI=0\n; from before\n");

  // The user's own Languages.ini wins over the installed one.
  write("home/.config/korvel2/Languages.ini", "[Mine]\nStr1=Meins\n");
  TMainForm window(paths, virtualBoxLinkServices());
  auto& languages = control<QComboBox>(window, "UIComboBox");
  ASSERT_EQ(languages.count(), 1);
  EXPECT_EQ(languages.itemText(0), "Mine");
  EXPECT_TRUE(problems.empty());
}

// With no Languages.ini anywhere (a fresh build tree), the built-in texts are written out where
// the user can edit them: the config folder, never beside the program.
TEST(LocalisationFilesTest, TheBuiltInTextsAreWrittenIntoTheConfigFolder) {
  QTemporaryDir program;
  QTemporaryDir config;
  const SettingsPaths paths{QFile::encodeName(config.path()).toStdString(),
                            {QFile::encodeName(program.path()).toStdString()}};
  TMainForm window(paths, virtualBoxLinkServices());
  EXPECT_TRUE(QFileInfo(QDir(config.path()).filePath("Languages.ini")).isFile());
  EXPECT_TRUE(QFileInfo(QDir(config.path()).filePath("System.ini")).isFile());
  EXPECT_TRUE(QDir(program.path()).isEmpty());
}

}  // namespace
}  // namespace korvel2::testing
