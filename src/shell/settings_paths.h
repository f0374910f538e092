// Where the program keeps the user's settings and where it finds its language texts.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel2 {

// The folders the localisation works in. The window is given them, so tests hand it temporary
// folders and nothing below main() reads the environment.
struct SettingsPaths {
  // The user's own folder: `System.ini` lives here, and a `Languages.ini` put here wins over the
  // installed one.
  std::filesystem::path configFolder;
  // Searched in order for `Languages.ini` after the config folder.
  std::vector<std::filesystem::path> dataFolders;
  // Where the box's last session is kept, one job per box (`$XDG_STATE_HOME/korvel2`); empty
  // keeps none, as in a window made for a test.
  std::filesystem::path sessionFolder;

  // Everything in one folder: a test's temporary folder.
  static SettingsPaths allIn(const std::filesystem::path& folder);

  std::filesystem::path systemFile() const;
  // The first `Languages.ini` that exists in the config folder or a data folder (anything of
  // that name counts, so a broken one is reported rather than passed over); the one in the
  // config folder when there is none, which is where the built-in texts are written out.
  std::filesystem::path languageFile() const;
};

// The folders of the program started from `programFolder`: the config folder is
// `$XDG_CONFIG_HOME/korvel2` (`xdgConfigHome` when it is an absolute path, else
// `home/.config`); the language texts come from there, else from the installation's
// `<programFolder>/../share/korvel2`, else from beside the program (a build tree).
SettingsPaths userSettingsPaths(const std::filesystem::path& programFolder,
                                const std::optional<std::string>& xdgConfigHome,
                                const std::filesystem::path& home);

// Makes the config folder (mode 0700, parents as needed) and, when it holds no `System.ini`
// yet, copies the one beside the program there, so the language chosen before settings moved
// is kept. The copy beside the program is left alone. Problems go to `log`; nothing fails.
void prepareConfigFolder(const SettingsPaths& paths, const std::filesystem::path& programFolder,
                         const std::function<void(std::string_view line)>& log);

}  // namespace korvel2
