#include "localisation.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <map>
#include <optional>
#include <utility>

#include "default_texts.h"
#include "files/atomic_write.h"
#include "files/bounded_read.h"
#include "files/ini_text.h"
#include "files/text_encoding.h"

// SimpleIni keeps the UTF-8 bytes as they are (no conversion layer) and brings its
// implementation into this one translation unit.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace korvel2 {

namespace {

constexpr const char* kDefaultLanguage = "English";
constexpr const char* kSystemSection = "SYSTEM";
constexpr const char* kLanguageKey = "UI";
constexpr const char* kFontKey = "Font";
constexpr const char* kBlankText = "   ";
// The language setting a missing key or file reads as.
constexpr long kMissingSetting = 65535;
// Room for the section names, in UTF-16 code units, each name followed by a terminator and
// the list by an empty name. Names beyond it are not offered, as with the Windows call the
// file format comes from.
constexpr std::size_t kSectionNameBufferUnits = 1024;

std::string textKey(int number) {
  return "Str" + std::to_string(number);
}

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of UTF-8 `text` in UTF-16 code units: characters beyond the basic plane take two.
std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (char byte : text) {
    if (!isContinuationByte(byte)) {
      units += (static_cast<unsigned char>(byte) >= 0xF0) ? 2 : 1;
    }
  }
  return units;
}

// An INI document that holds UTF-8 and writes "key=value", as the Windows profile functions do.
class IniDocument : public CSimpleIniA {
 public:
  IniDocument() : CSimpleIniA(/*a_bIsUtf8=*/true) { SetSpaces(false); }
  explicit IniDocument(std::string_view text) : IniDocument() {
    LoadData(text.data(), text.size());
  }
};

// A settings file as found on disk.
struct SettingsFile {
  enum class State { Read, Missing, Unreadable };
  State state = State::Missing;
  std::string text;  // UTF-8, without a byte-order mark
  files::TextEncoding encoding = files::TextEncoding::Utf8;
  std::string problem;  // why an existing file could not be read

  bool read() const { return state == State::Read; }
};

SettingsFile readSettingsFile(const std::filesystem::path& path) {
  SettingsFile file;
  files::ReadResult bytes = files::readRegularFile(path, Localisation::kMaxFileSize);
  if (bytes.status == files::ReadResult::Status::Missing) {
    return file;
  }
  file.state = SettingsFile::State::Unreadable;
  if (!bytes.ok()) {
    file.problem = std::move(bytes.problem);
    return file;
  }
  std::optional<files::DecodedText> decoded = files::decodeText(bytes.bytes);
  if (!decoded) {
    file.problem = "\"" + path.string() + "\" is not valid UTF-16 text";
    return file;
  }
  // A NUL byte means UTF-16 without a byte-order mark or no text at all; its keys cannot be
  // told apart reliably.
  if (decoded->utf8.find('\0') != std::string::npos) {
    file.problem = "\"" + path.string() + "\" is not a text file in a known encoding";
    return file;
  }
  file.state = SettingsFile::State::Read;
  file.text = std::move(decoded->utf8);
  file.encoding = decoded->encoding;
  return file;
}

// Reads an integer the way the Windows profile functions do: leading blanks and an optional
// sign, then decimal digits; a value without digits reads as 0, a missing key as `fallback`.
// A number that does not fit reads as -1, which no caller accepts.
long readInteger(const CSimpleIniA& ini, const char* section, const char* key, long fallback) {
  const char* stored = ini.GetValue(section, key, nullptr);
  if (stored == nullptr) {
    return fallback;
  }
  std::string_view text(stored);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  long value = 0;
  const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result == std::errc::result_out_of_range) {
    return -1;
  }
  return result == std::errc() ? value : 0;
}

std::string lowerAscii(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// What an INI text means to the reader: its sections in order and every value, names matched
// regardless of case.
struct IniMeaning {
  std::vector<std::string> sections;
  std::map<std::pair<std::string, std::string>, std::string> values;

  friend bool operator==(const IniMeaning&, const IniMeaning&) = default;
};

IniMeaning meaningOf(std::string_view text) {
  const IniDocument ini(text);
  IniMeaning meaning;
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  sections.sort(CSimpleIniA::Entry::LoadOrder());
  for (const auto& section : sections) {
    meaning.sections.push_back(lowerAscii(section.pItem));
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(section.pItem, keys);
    for (const auto& key : keys) {
      meaning.values[{meaning.sections.back(), lowerAscii(key.pItem)}] =
          ini.GetValue(section.pItem, key.pItem, "");
    }
  }
  return meaning;
}

// `text` with one value set, every other byte kept. Should the careful edit ever read back as
// anything but exactly that one change, the text is written out anew by the INI writer instead,
// which keeps the settings but not the layout.
std::string withValue(const std::string& text, const char* section, const char* key,
                      const std::string& value) {
  std::string edited = files::withIniValue(text, section, key, value);
  IniMeaning expected = meaningOf(text);
  const std::string sectionName = lowerAscii(section);
  if (std::find(expected.sections.begin(), expected.sections.end(), sectionName) ==
      expected.sections.end()) {
    expected.sections.push_back(sectionName);
  }
  expected.values[{sectionName, lowerAscii(key)}] = value;
  if (meaningOf(edited) == expected) {
    return edited;
  }
  IniDocument ini(text);
  ini.SetValue(section, key, value.c_str());
  edited.clear();
  ini.Save(edited);
  return edited;
}

// Writes `file` (as read from `path`, or missing) back with one value set, in its own encoding.
void storeValue(const std::filesystem::path& path, const SettingsFile& file, const char* section,
                const char* key, const std::string& value, const Localisation::ProblemLog& log) {
  const std::string text = withValue(file.text, section, key, value);
  if (const files::WriteResult written =
          files::replaceFileAtomically(path, files::encodeText(text, file.encoding));
      !written.ok()) {
    log(written.problem);
  }
}

}  // namespace

std::string cutToCharacters(std::string_view text, std::size_t maxCharacters) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isContinuationByte(text[i])) {
      if (characters == maxCharacters) {
        return std::string(text.substr(0, i));
      }
      ++characters;
    }
  }
  return std::string(text);
}

Localisation::Localisation(const SettingsPaths& paths)
    : m_languageFilePath(paths.languageFile()),
      m_systemFilePath(paths.systemFile()),
      m_problemLog([](std::string_view line) { std::cerr << "korvel2: " << line << '\n'; }) {
  BuildDefaultTextList();
}

bool Localisation::languageFileExists() const {
  std::error_code error;
  return std::filesystem::exists(m_languageFilePath, error);
}

void Localisation::WriteDefaultLanguageFile() const {
  IniDocument ini;
  for (int number = 1; number <= kTextCount; ++number) {
    ini.SetValue(kDefaultLanguage, textKey(number).c_str(),
                 std::string(defaultText(number)).c_str());
  }
  ini.SetValue(kDefaultLanguage, textKey(0).c_str(), std::string(defaultText(1)).c_str());
  std::string content;
  ini.Save(content);
  if (const files::WriteResult written = files::replaceFileAtomically(m_languageFilePath, content);
      !written.ok()) {
    m_problemLog(written.problem);
  }
}

void Localisation::BuildDefaultTextList() {
  m_localisedText.assign(1, kBlankText);
  for (int number = 1; number <= kTextCount; ++number) {
    m_localisedText.emplace_back(defaultText(number));
  }
}

void Localisation::ReadLanguageNames() {
  std::vector<std::string> names;
  const SettingsFile file = readSettingsFile(m_languageFilePath);
  if (file.read()) {
    const IniDocument ini(file.text);
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    std::size_t usedUnits = 1;  // the empty name that ends the list
    for (const auto& section : sections) {
      const std::string_view name(section.pItem);
      if (name.empty()) {
        continue;  // keys above the first section header belong to no language
      }
      usedUnits += utf16Length(name) + 1;
      if (usedUnits > kSectionNameBufferUnits) {
        break;
      }
      names.emplace_back(name);
    }
  } else if (!file.problem.empty()) {
    m_problemLog(file.problem + "; the built-in English texts are used");
  }
  if (names.empty()) {
    names.emplace_back(kDefaultLanguage);
  }
  m_languageNames = std::move(names);
}

int Localisation::ReadLanguageSetting() {
  const SettingsFile file = readSettingsFile(m_systemFilePath);
  if (file.state == SettingsFile::State::Unreadable) {
    // The user's choice may be in there: use the first language, keep the file as it is.
    m_problemLog(file.problem + "; the first language is used and the file is left as it is");
    return 0;
  }
  const long stored = file.read() ? readInteger(IniDocument(file.text), kSystemSection,
                                                kLanguageKey, kMissingSetting)
                                  : kMissingSetting;
  if (stored == kMissingSetting) {
    storeValue(m_systemFilePath, file, kSystemSection, kLanguageKey, "0", m_problemLog);
    return 0;
  }
  if (stored >= 0 && static_cast<std::size_t>(stored) < m_languageNames.size()) {
    return static_cast<int>(stored);
  }
  return 0;
}

void Localisation::LoadLanguage(int index) {
  BuildDefaultTextList();
  m_languageFont = kDefaultFont;
  if (index < 0 || static_cast<std::size_t>(index) >= m_languageNames.size()) {
    return;
  }
  const SettingsFile file = readSettingsFile(m_languageFilePath);
  if (!file.read()) {
    return;
  }
  const IniDocument ini(file.text);
  const char* section = m_languageNames[static_cast<std::size_t>(index)].c_str();
  for (int number = 1; number <= kTextCount; ++number) {
    if (const char* text = ini.GetValue(section, textKey(number).c_str(), nullptr)) {
      m_localisedText[static_cast<std::size_t>(number)] = cutToCharacters(text, kMaxTextLength);
    }
  }
  if (const char* font = ini.GetValue(section, kFontKey, nullptr)) {
    m_languageFont = cutToCharacters(font, kMaxFontLength);
  }
}

void Localisation::SaveLanguageSetting() const {
  const SettingsFile file = readSettingsFile(m_systemFilePath);
  if (file.state == SettingsFile::State::Unreadable) {
    m_problemLog(file.problem + "; the language choice is not saved");
    return;
  }
  storeValue(m_systemFilePath, file, kSystemSection, kLanguageKey,
             std::to_string(m_currentLanguage), m_problemLog);
}

const std::string& Localisation::LocalisedText(int number) const {
  static const std::string kNoText;
  if (number < 1 || number > kTextCount) {
    return kNoText;
  }
  return m_localisedText[static_cast<std::size_t>(number)];
}

}  // namespace korvel2
