/*
 * Checks how the main window reads its language texts from Languages.ini and its chosen language
 * from System.ini, both inside a throwaway program folder from the test support. Helpers build a
 * complete translated section, work out the caption each numbered control should show, and choose
 * a language from the list by keyboard. The tests cover the default files written on first start,
 * switching to a second language and keeping it over a restart, a table of damaged or odd files
 * that must fall back quietly, and the limit on how many section names are offered. Controls are
 * matched to texts through their textNumber property. Windows opened in one folder share its
 * files, so a later window sees what an earlier one wrote.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "default_texts.h"
#include "localisation.h"
#include "shell_test_support.h"

namespace korvel2::testing {
namespace {

// A language whose every text is different from English and not plain ASCII.
QByteArray translatedSection(const QByteArray& name, const QByteArray& font = {}) {
  // Keys Str1 to StrkTextCount each get "Текст n", the same value translated(n) builds, so a
  // caption can be checked from its number alone; text 4, for example, becomes "Текст 4".
  QByteArray section = "[" + name + "]\n";
  for (int number = 1; number <= kTextCount; ++number) {
    section += "Str" + QByteArray::number(number) + "=Текст " + QByteArray::number(number) + "\n";
  }
  // With no face given the Font key is left out, so the section keeps the default face.
  if (!font.isEmpty()) {
    section += "Font=" + font + "\n";
  }
  return section;
}

QString translated(int number) {
  return QString("Текст %1").arg(number);
}

// Collects the offered entries in list order, so a comparison also checks their order.
QStringList comboItems(const QComboBox& list) {
  QStringList items;
  for (int index = 0; index < list.count(); ++index) {
    items << list.itemText(index);
  }
  return items;
}

// The caption a localised control shows: its tab text, title or text.
QString captionOf(const TMainForm& window, const QWidget& widget) {
  // The tab bar is tried first because a page's caption lives in PCMain's tab text, not on the
  // page widget; indexOf returns -1 for any widget that is not a page.
  const auto& pages = control<QTabWidget>(window, "PCMain");
  if (const int page = pages.indexOf(const_cast<QWidget*>(&widget)); page >= 0) {
    return pages.tabText(page);
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    return group->title();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return label->text();
  }
  // QAbstractButton covers push buttons and check boxes alike.
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return button->text();
  }
  // Any other widget type yields an empty caption, so a numbered control of such a type would fail
  // the caller's comparison.
  return {};
}

void chooseLanguageByKeyboard(TMainForm& window, int steps) {
  auto& list = control<QComboBox>(window, "UIComboBox");
  // Each Down press moves the current entry one place, as a user would, so the list's own change
  // handling runs rather than a direct index set.
  for (int step = 0; step < steps; ++step) {
    QTest::keyClick(&list, Qt::Key_Down);
  }
}

TEST(LocalisationTest, FirstStartWritesTheDefaultFilesWhichReadBack) {
  ProgramFolder folder;
  folder.openWindow();

  // Blank lines are dropped so the count covers only the header and the key lines.
  QStringList lines = QString::fromUtf8(folder.read("Languages.ini")).split('\n');
  lines.removeAll("");
  // One header, kTextCount lines from Str1 on, and a final Str0 line.
  ASSERT_EQ(lines.size(), 1 + kTextCount + 1);
  EXPECT_EQ(lines.front(), "[English]");
  for (int number = 1; number <= kTextCount; ++number) {
    EXPECT_EQ(lines[number], QString("Str%1=%2").arg(number).arg(defaultText(number).data()));
  }
  // Text 30 is pinned to its exact default spelling, so the written file must echo the table
  // character for character.
  EXPECT_EQ(lines[30], "Str30=Leftt");
  EXPECT_EQ(lines.back(), "Str0=Warp Adjust");
  // The default English section carries no Font key.
  EXPECT_FALSE(folder.read("Languages.ini").contains("Font"));
  // A first start also writes the choice, index 0.
  EXPECT_EQ(folder.read("System.ini").trimmed(), "[SYSTEM]\nUI=0");

  // The bytes from the first start are kept so the second open can be checked against them.
  const QByteArray written = folder.read("Languages.ini");
  auto window = folder.openWindow();
  EXPECT_EQ(folder.read("Languages.ini"), written)
      << "an existing language file is never rewritten";
  // Reading the written file back offers only its one section and shows its texts.
  EXPECT_EQ(comboItems(control<QComboBox>(*window, "UIComboBox")), QStringList({"English"}));
  EXPECT_EQ(control<QTabWidget>(*window, "PCMain").tabText(0), "Warp Adjust");
  EXPECT_EQ(control<QPushButton>(*window, "TntButton2").text(), "Load Setting");
}

TEST(LocalisationTest, ASecondLanguageSwitchesEveryCaptionAndIsRemembered) {
  ProgramFolder folder;
  // English has only Str1 here, so its other texts come from the defaults, while the second
  // section is complete and names a face.
  folder.write("Languages.ini",
               "[English]\nStr1=Warp Adjust\n\n" + translatedSection("Русский", "DejaVu Serif"));
  auto window = folder.openWindow();
  auto& languages = control<QComboBox>(*window, "UIComboBox");
  EXPECT_EQ(comboItems(languages), QStringList({"English", "Русский"}));
  // The list's face is taken before the switch so the test can show that it stays unchanged.
  const QString listFace = languages.font().family();

  // While connected the connect button keeps its second caption, in the new language.
  window.connect();
  auto& pattern = control<QComboBox>(*window, "CBPatternSel");
  // Index 3 is set before the spy exists, so only changes made by the language switch are counted.
  pattern.setCurrentIndex(3);
  QSignalSpy patternChanges(&pattern, &QComboBox::currentIndexChanged);

  // One Down press moves from English, index 0, to the second section.
  chooseLanguageByKeyboard(*window, 1);

  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    const int number = widget->property("textNumber").toInt();
    // The pattern list is checked through its items instead, and LinkBtn shows text 79 while
    // connected rather than its own number, so both are left out of this loop.
    if (number != 0 && widget != &pattern && widget->objectName() != "LinkBtn") {
      EXPECT_EQ(captionOf(*window, *widget), translated(number))
          << widget->objectName().toStdString();
      EXPECT_EQ(widget->font().family(), "DejaVu Serif") << widget->objectName().toStdString();
    }
  }
  EXPECT_EQ(control<QPushButton>(*window, "LinkBtn").text(), translated(79));
  // The eight pattern items are texts 7 to 14 in order, and refilling them keeps the chosen index
  // 3.
  EXPECT_EQ(pattern.count(), 8);
  EXPECT_EQ(pattern.itemText(0), translated(7));
  EXPECT_EQ(pattern.itemText(7), translated(14));
  EXPECT_EQ(pattern.currentIndex(), 3);
  EXPECT_EQ(patternChanges.count(), 0) << "refilling the list is not a choice of the user";
  EXPECT_EQ(pattern.font().family(), "DejaVu Serif");
  EXPECT_EQ(languages.font().family(), listFace);
  // These controls keep the list's face, so the new face goes only to numbered controls.
  for (const char* fixedCaption : {"BtnEdgeReset", "WP2x2Btn", "STAdjustValue", "BtnCh1"}) {
    EXPECT_EQ(control(*window, fixedCaption).font().family(), listFace) << fixedCaption;
  }
  EXPECT_EQ(control<QPushButton>(*window, "BtnCh1").text(), "CH 1");
  // The window title is not a localised text.
  EXPECT_EQ(window->windowTitle(), "Korvel2 BETA 14");
  // The switch writes index 1 at once.
  EXPECT_EQ(folder.read("System.ini").trimmed(), "[SYSTEM]\nUI=1");

  // A fresh window in the same folder reads UI=1 back and starts in the second language.
  auto restarted = folder.openWindow();
  EXPECT_EQ(control<QComboBox>(*restarted, "UIComboBox").currentIndex(), 1);
  EXPECT_EQ(control<QTabWidget>(*restarted, "PCMain").tabText(0), translated(1));
  // The window is not connected now, so LinkBtn shows its first caption, text 78.
  EXPECT_EQ(control<QPushButton>(*restarted, "LinkBtn").text(), translated(78));

  // Choosing the language in use again changes and writes nothing.
  folder.write("System.ini", "[SYSTEM]\nUI=1\n; kept\n");
  restarted->UIComboBoxChange(1);
  EXPECT_EQ(folder.read("System.ini"), "[SYSTEM]\nUI=1\n; kept\n");
}

// One damaged or unusual pair of files and what the window must show for it.
struct FallbackCase {
  const char* name;
  QByteArray languages;  // content of Languages.ini; empty: a folder of that name instead
  QByteArray system;     // content of System.ini; empty: no file
  // offered is the language list, firstTab the caption of PCMain's first tab, face the first
  // family of CBSowCursor's font, and systemAfter the trimmed System.ini after the window opens.
  QStringList offered;
  QString firstTab;
  QString showCursor;  // caption of text 4
  QString face;
  QByteArray systemAfter;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FallbackCase& fallbackCase, std::ostream* out) {
  *out << fallbackCase.name;
}

class LocalisationFallbackTest : public ::testing::TestWithParam<FallbackCase> {};

// The window must open without any message box whatever the files hold; each check compares one
// field of the case.
TEST_P(LocalisationFallbackTest, FallsBackWithoutAMessage) {
  const FallbackCase& c = GetParam();
  ProgramFolder folder;
  // A directory of that name stands where the file should be, so the file is present but cannot be
  // read as one.
  if (c.languages.isEmpty()) {
    QDir(folder.path()).mkdir("Languages.ini");
  } else {
    folder.write("Languages.ini", c.languages);
  }
  if (!c.system.isEmpty()) {
    folder.write("System.ini", c.system);
  }

  auto window = folder.openWindow();

  EXPECT_EQ(comboItems(control<QComboBox>(*window, "UIComboBox")), c.offered);
  EXPECT_EQ(control<QTabWidget>(*window, "PCMain").tabText(0), c.firstTab);
  EXPECT_EQ(control<QCheckBox>(*window, "CBSowCursor").text(), c.showCursor);
  // value(0) yields an empty string when the font names no family, which the
  // EmptyValueIsAnEmptyText case relies on.
  EXPECT_EQ(control<QCheckBox>(*window, "CBSowCursor").font().families().value(0), c.face);
  EXPECT_EQ(folder.read("System.ini").trimmed(), c.systemAfter);
}

// Holds 62 ж, one emoji that takes two UTF-16 units, and 7 é: 70 characters in 71 units.
// LongTextsAreCutAtCharacters expects the caption to keep the 62 ж and the whole emoji and drop
// the seven é, so the surrogate pair is never split, and expects the 130-letter face to be cut to
// 127.
const QString kLong70 = QString("ж").repeated(62) + "😀" + QString("é").repeated(7);

// A case without System.ini expects one written with UI=0. A stored index past the sections,
// negative or not a number leaves System.ini as it was and shows the defaults, while 65535 is
// rewritten to 0. In KeysBeforeAnySection the Str1 line before any header belongs to no language,
// so the first tab keeps its default while text 4 comes from Real. When the file has sections,
// English is not added to them.
INSTANTIATE_TEST_SUITE_P(
    Files, LocalisationFallbackTest,
    ::testing::Values(FallbackCase{"OnlyOneKey",
                                   "[English]\n[Kurz]\nStr1=Verzerrung\n",
                                   "[SYSTEM]\nUI=1\n",
                                   {"English", "Kurz"},
                                   "Verzerrung",
                                   "Show Cursor",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=1"},
                      FallbackCase{"EmptyValueIsAnEmptyText",
                                   "[Leer]\nStr1=\nFont=\n",
                                   "",
                                   {"Leer"},
                                   "",
                                   "Show Cursor",
                                   "",
                                   "[SYSTEM]\nUI=0"},
                      FallbackCase{"EmptyFile",
                                   "\n",
                                   "[SYSTEM]\nUI=0\n",
                                   {"English"},
                                   "Warp Adjust",
                                   "Show Cursor",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=0"},
                      FallbackCase{"Garbage",
                                   QByteArray("\xff\xfe\x00[\x01\x02=\n[[[\n]\n=x\nStr1\n", 18),
                                   "garbage",
                                   {"English"},
                                   "Warp Adjust",
                                   "Show Cursor",
                                   "Segoe UI",
                                   // The user's own lines stay; the setting is added.
                                   "garbage\n[SYSTEM]\nUI=0"},
                      FallbackCase{"KeysBeforeAnySection",
                                   "Str1=Lost\n[Real]\nStr4=Zeiger\n",
                                   "",
                                   {"Real"},
                                   "Warp Adjust",
                                   "Zeiger",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=0"},
                      FallbackCase{"UnreadableLanguageFile",
                                   "",
                                   "",
                                   {"English"},
                                   "Warp Adjust",
                                   "Show Cursor",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=0"},
                      FallbackCase{"StoredIndexTooLarge",
                                   "[A]\n[B]\nStr1=B\n",
                                   "[SYSTEM]\nUI=2\n",
                                   {"A", "B"},
                                   "Warp Adjust",
                                   "Show Cursor",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=2"},
                      FallbackCase{"StoredIndexNegative",
                                   "[A]\n[B]\nStr1=B\n",
                                   "[SYSTEM]\nUI=-1\n",
                                   {"A", "B"},
                                   "Warp Adjust",
                                   "Show Cursor",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=-1"},
                      FallbackCase{"StoredIndexNotANumber",
                                   "[A]\n[B]\nStr1=B\n",
                                   "[SYSTEM]\nUI=one\n",
                                   {"A", "B"},
                                   "Warp Adjust",
                                   "Show Cursor",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=one"},
                      FallbackCase{"StoredMissingMarkerIsRewritten",
                                   "[A]\n[B]\nStr1=B\n",
                                   "[SYSTEM]\nUI=65535\n",
                                   {"A", "B"},
                                   "Warp Adjust",
                                   "Show Cursor",
                                   "Segoe UI",
                                   "[SYSTEM]\nUI=0"},
                      FallbackCase{"LongTextsAreCutAtCharacters",
                                   "[Lang]\nStr1=" + kLong70.toUtf8() +
                                       "\nFont=" + QByteArray(130, 'F') + "\n",
                                   "",
                                   {"Lang"},
                                   QString("ж").repeated(62) + "😀",
                                   "Show Cursor",
                                   QString(127, 'F'),
                                   "[SYSTEM]\nUI=0"}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

TEST(LocalisationTest, SectionNamesBeyondTheNameBufferAreNotOffered) {
  ProgramFolder folder;
  QByteArray file;
  // Three-digit zero padding makes every name four characters long, L000 to L249, so 250 names
  // overflow the buffer.
  for (int index = 0; index < 250; ++index) {
    file += QString("[L%1]\n").arg(index, 3, 10, QChar('0')).toUtf8();
  }
  folder.write("Languages.ini", file);
  // A Localisation built straight on the folder's paths reads the names without opening a window.
  Localisation localisation(SettingsPaths::allIn(QFile::encodeName(folder.path()).toStdString()));
  localisation.ReadLanguageNames();
  // 1024 UTF-16 units hold 204 names of four characters, each with its terminator, and the
  // empty name that ends the list.
  ASSERT_EQ(localisation.LanguageNames().size(), 204u);
  // The list stops at the last name that fits whole, in file order.
  EXPECT_EQ(localisation.LanguageNames().back(), "L203");
}

}  // namespace
}  // namespace korvel2::testing
