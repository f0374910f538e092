#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings_paths.h"

namespace korvel2 {

// The language of the window: the language names offered, the texts and font face of the
// chosen language, and the two settings files that hold them (where they are: SettingsPaths).
//
// `Languages.ini` has one section per language with keys "Str1" .. "Str86" and "Font";
// `System.ini` remembers the chosen language as key "UI" of section "SYSTEM". Both files may be
// UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark, as Windows tools
// write them; the program writes UTF-8, and keeps the encoding of a file it changes.
//
// Nothing here fails loudly. Only regular files of at most kMaxFileSize bytes are read, without
// ever blocking; a missing, unreadable or malformed file leaves the built-in English texts and
// the "Segoe UI" face in place. Writes replace a file atomically and change only the one value:
// the user's other sections, comments and line endings stay. A failed write leaves the old file
// as it was, and a setting file that exists but cannot be read is never overwritten. Problems
// go to the problem log (standard error unless the owner sets one).
//
// All texts are UTF-8. Lengths are counted in characters (code points), never in bytes.
class Localisation {
 public:
  static constexpr std::size_t kMaxTextLength = 63;
  static constexpr std::size_t kMaxFontLength = 127;
  static constexpr const char* kDefaultFont = "Segoe UI";
  // Larger files are not settings files of this program and are not read.
  static constexpr std::size_t kMaxFileSize = 1024 * 1024;

  // Receives one line for each settings file that could not be read or written.
  using ProblemLog = std::function<void(std::string_view line)>;

  // Settles the two files: `System.ini` in the config folder, and the first `Languages.ini`
  // found there or in a data folder (the config folder's when none exists yet).
  explicit Localisation(const SettingsPaths& paths);

  // Replaces the problem log (standard error by default).
  void setProblemLog(ProblemLog log) { m_problemLog = std::move(log); }

  const std::filesystem::path& LanguageFilePath() const { return m_languageFilePath; }
  const std::filesystem::path& SystemFilePath() const { return m_systemFilePath; }
  // True when anything of that name exists, even something that is not a readable file: the
  // default file is written only where nothing is in the way.
  bool languageFileExists() const;

  // Writes section "English" with Str1..Str86 and then Str0 (= text 1) into the language file.
  void WriteDefaultLanguageFile() const;

  // Makes the built-in English texts the current ones (entry 0 holds three blanks).
  void BuildDefaultTextList();

  // Reads the section names of the language file, in file order, into LanguageNames();
  // "English" alone when the file offers none.
  void ReadLanguageNames();

  // The stored language index when it names one of LanguageNames(), else 0. A missing
  // setting is written as "0" first; a settings file that cannot be read is left alone.
  int ReadLanguageSetting();

  // Loads the texts and the font face of language `index`; keys the section lacks fall back
  // to the English texts and "Segoe UI".
  void LoadLanguage(int index);

  // Stores CurrentLanguage() in the settings file, changing nothing else in it.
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
  ProblemLog m_problemLog;
};

// The first `maxCharacters` characters of UTF-8 `text`, cut at a character boundary.
std::string cutToCharacters(std::string_view text, std::size_t maxCharacters);

}  // namespace korvel2
