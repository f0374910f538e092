#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvel2 {

// The language of the window: the language names offered, the texts and font face of the
// chosen language, and the two settings files next to the program that hold them.
//
// `Languages.ini` has one section per language with keys "Str1" .. "Str86" and "Font";
// `System.ini` remembers the chosen language as key "UI" of section "SYSTEM". Both files are
// UTF-8. Nothing here fails loudly: a missing, unreadable or malformed file leaves the built-in
// English texts and the "Segoe UI" face in place, and a failed write changes nothing.
//
// All texts are UTF-8. Lengths are counted in characters (code points), never in bytes.
class Localisation {
 public:
  static constexpr std::size_t kMaxTextLength = 63;
  static constexpr std::size_t kMaxFontLength = 127;
  static constexpr const char* kDefaultFont = "Segoe UI";

  // Builds the two file paths from the folder that holds the program file.
  explicit Localisation(const std::filesystem::path& programFolder);

  const std::filesystem::path& LanguageFilePath() const { return m_languageFilePath; }
  const std::filesystem::path& SystemFilePath() const { return m_systemFilePath; }
  bool languageFileExists() const;

  // Writes section "English" with Str1..Str86 and then Str0 (= text 1) into the language file.
  void WriteDefaultLanguageFile() const;

  // Makes the built-in English texts the current ones (entry 0 holds three blanks).
  void BuildDefaultTextList();

  // Reads the section names of the language file, in file order, into LanguageNames();
  // "English" alone when the file offers none.
  void ReadLanguageNames();

  // The stored language index when it names one of LanguageNames(), else 0. A missing
  // setting is written as "0" first.
  int ReadLanguageSetting();

  // Loads the texts and the font face of language `index`; keys the section lacks fall back
  // to the English texts and "Segoe UI".
  void LoadLanguage(int index);

  // Stores CurrentLanguage() in the settings file.
  void SaveLanguageSetting() const;

  const std::vector<std::string>& LanguageNames() const { return m_languageNames; }
  // Text `number` (1..86) of the current language; an empty text for any other number.
  const std::string& LocalisedText(int number) const;
  const std::string& LanguageFont() const { return m_languageFont; }

  int CurrentLanguage() const { return m_currentLanguage; }
  void setCurrentLanguage(int index) { m_currentLanguage = index; }

 private:
  std::filesystem::path m_languageFilePath;
  std::filesystem::path m_systemFilePath;
  std::vector<std::string> m_languageNames;
  std::vector<std::string> m_localisedText;
  std::string m_languageFont = kDefaultFont;
  int m_currentLanguage = 0;
};

// The first `maxCharacters` characters of UTF-8 `text`, cut at a character boundary.
std::string cutToCharacters(std::string_view text, std::size_t maxCharacters);

}  // namespace korvel2
