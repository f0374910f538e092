#include "localisation.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "default_texts.h"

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
};

// Loads `path` into `ini`. False when the file is missing or cannot be read; a malformed file
// still loads whatever sections and keys SimpleIni recognises in it.
bool loadIni(CSimpleIniA& ini, const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    return false;
  }
  return ini.LoadData(content.str()) >= 0;
}

bool saveIni(const CSimpleIniA& ini, const std::filesystem::path& path) {
  std::string content;
  if (ini.Save(content) < 0) {
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(file.flush());
}

// Sets one value in an INI file, keeping everything else the file holds. A file that exists
// but cannot be read is left alone rather than replaced by a file holding only this value.
void writeValue(const std::filesystem::path& path, const char* section, const char* key,
                const std::string& value) {
  IniDocument ini;
  std::error_code error;
  if (std::filesystem::exists(path, error) && !loadIni(ini, path)) {
    return;
  }
  ini.SetValue(section, key, value.c_str());
  saveIni(ini, path);
}

// Reads an integer the way the Windows profile functions do: leading blanks and an optional
// sign, then decimal digits; a value without digits reads as 0, a missing key as `fallback`.
// A number that does not fit reads as -1, which no caller accepts.
long readInteger(const std::filesystem::path& path, const char* section, const char* key,
                 long fallback) {
  IniDocument ini;
  if (!loadIni(ini, path)) {
    return fallback;
  }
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

Localisation::Localisation(const std::filesystem::path& programFolder)
    : m_languageFilePath(programFolder / "Languages.ini"),
      m_systemFilePath(programFolder / "System.ini") {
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
  saveIni(ini, m_languageFilePath);
}

void Localisation::BuildDefaultTextList() {
  m_localisedText.assign(1, kBlankText);
  for (int number = 1; number <= kTextCount; ++number) {
    m_localisedText.emplace_back(defaultText(number));
  }
}

void Localisation::ReadLanguageNames() {
  std::vector<std::string> names;
  IniDocument ini;
  if (loadIni(ini, m_languageFilePath)) {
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
  }
  if (names.empty()) {
    names.emplace_back(kDefaultLanguage);
  }
  m_languageNames = std::move(names);
}

int Localisation::ReadLanguageSetting() {
  const long stored = readInteger(m_systemFilePath, kSystemSection, kLanguageKey, kMissingSetting);
  if (stored == kMissingSetting) {
    writeValue(m_systemFilePath, kSystemSection, kLanguageKey, "0");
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
  IniDocument ini;
  if (!loadIni(ini, m_languageFilePath)) {
    return;
  }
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
  writeValue(m_systemFilePath, kSystemSection, kLanguageKey, std::to_string(m_currentLanguage));
}

const std::string& Localisation::LocalisedText(int number) const {
  static const std::string kNoText;
  if (number < 1 || number > kTextCount) {
    return kNoText;
  }
  return m_localisedText[static_cast<std::size_t>(number)];
}

}  // namespace korvel2
