/*
 * Works out where the user's settings live and prepares that folder. SettingsPaths holds one
 * writable config folder and the data folders searched for the language file. userSettingsPaths
 * derives them from the XDG config home, or ~/.config, and from the program folder.
 * prepareConfigFolder creates the config folder with private permissions and, when it has no
 * System.ini, copies one found beside the program, reporting each problem through log.
 */
#include "settings_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "files/atomic_write.h"
#include "files/bounded_read.h"
#include "localisation.h"

namespace korvel2 {

namespace {

constexpr const char* kSystemFileName = "System.ini";
constexpr const char* kLanguageFileName = "Languages.ini";

// Anything of that name, even a dangling link or a folder.
bool somethingAt(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

// Creates `folder` and the parents it lacks, each private to the user (0700) as the user's
// settings folders should be. An existing folder keeps its mode.
bool makePrivateFolder(const std::filesystem::path& folder, std::string& problem) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) {
    return true;
  }
  // The parent != folder test ends the recursion at the root, whose parent is itself.
  if (folder.has_parent_path() && folder.parent_path() != folder &&
      !makePrivateFolder(folder.parent_path(), problem)) {
    return false;
  }
  // EEXIST is accepted so that a folder made in the meantime by another process is not a failure.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = "cannot create the settings folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

SettingsPaths SettingsPaths::allIn(const std::filesystem::path& folder) {
  // With no data folders, languageFile looks only in this folder.
  return SettingsPaths{folder, {}};
}

std::filesystem::path SettingsPaths::systemFile() const {
  return configFolder / kSystemFileName;
}

std::filesystem::path SettingsPaths::languageFile() const {
  const std::filesystem::path own = configFolder / kLanguageFileName;
  // A copy in the config folder wins over the shipped ones. If none exists anywhere, the config
  // path is still returned.
  if (somethingAt(own)) {
    return own;
  }
  for (const std::filesystem::path& folder : dataFolders) {
    if (const std::filesystem::path candidate = folder / kLanguageFileName; somethingAt(candidate)) {
      return candidate;
    }
  }
  return own;
}

SettingsPaths userSettingsPaths(const std::filesystem::path& programFolder,
                                const std::optional<std::string>& xdgConfigHome,
                                const std::filesystem::path& home) {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base directory rules say.
  const std::filesystem::path configHome =
      xdgConfigHome && std::filesystem::path(*xdgConfigHome).is_absolute()
          ? std::filesystem::path(*xdgConfigHome)
          : home / ".config";
  SettingsPaths paths;
  paths.configFolder = configHome / "korvel2";
  // A program in /opt/k/bin searches /opt/k/share/korvel2 first, then /opt/k/bin itself.
  paths.dataFolders = {(programFolder / ".." / "share" / "korvel2").lexically_normal(),
                       programFolder};
  return paths;
}

void prepareConfigFolder(const SettingsPaths& paths, const std::filesystem::path& programFolder,
                         const std::function<void(std::string_view line)>& log) {
  std::string problem;
  if (!makePrivateFolder(paths.configFolder, problem)) {
    log(problem);
    return;
  }
  const std::filesystem::path target = paths.systemFile();
  const std::filesystem::path old = programFolder / kSystemFileName;
  // An existing target is never replaced, and with no old file there is nothing to take over.
  if (somethingAt(target) || !somethingAt(old)) {
    return;
  }
  // The old file is only read here, and it stays where it is.
  const files::ReadResult read = files::readRegularFile(old, Localisation::kMaxFileSize);
  if (!read.ok()) {
    log(read.problem + "; it is not taken over into " + paths.configFolder.string());
    return;
  }
  if (const files::WriteResult written = files::replaceFileAtomically(target, read.bytes);
      !written.ok()) {
    log(written.problem);
  }
}

}  // namespace korvel2
