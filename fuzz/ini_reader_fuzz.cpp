// The localisation's reading of Languages.ini and System.ini, and its one-key edit of
// System.ini. The input holds both files: two bytes give the length of Languages.ini, the
// rest is System.ini, and the first byte of that picks the language to store.
//
// Checked on every input: nothing crashes or reads out of bounds (ASan, UBSan); at least one
// language is offered and the stored choice is one of them; texts and font keep their limits;
// a choice that is saved reads back as that choice, and a System.ini that could not be read is
// never changed.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "default_texts.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "localisation.h"
#include "settings_paths.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one input, removed afterwards. Memory-backed when the machine has it:
// every save flushes the file to the disk.
class InputFolder {
 public:
  InputFolder() {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "korvel2-ini-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    path_ = pattern;
  }
  ~InputFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;

  fs::path operator/(const char* name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (const char byte : text) {
    count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel2;
  fuzz::FuzzInput input(data, size);
  const InputFolder folder;
  const std::size_t languagesLength = input.byte() | (std::size_t{input.byte()} << 8);
  writeFile(folder / "Languages.ini", input.take(languagesLength));
  const std::uint8_t choice = input.byte();
  writeFile(folder / "System.ini", input.rest());
  const std::string systemBefore = readFile(folder / "System.ini");

  Localisation localisation(korvel2::SettingsPaths::allIn(folder.path()));
  localisation.setProblemLog([](std::string_view) {});
  localisation.ReadLanguageNames();
  const auto& names = localisation.LanguageNames();
  FUZZ_CHECK(!names.empty());
  const int stored = localisation.ReadLanguageSetting();
  FUZZ_CHECK(stored >= 0 && static_cast<std::size_t>(stored) < names.size());

  for (std::size_t index = 0; index < names.size() && index < 4; ++index) {
    localisation.LoadLanguage(static_cast<int>(index));
    for (int number = 1; number <= kTextCount; ++number) {
      FUZZ_CHECK(characters(localisation.LocalisedText(number)) <= Localisation::kMaxTextLength);
    }
    FUZZ_CHECK(characters(localisation.LanguageFont()) <= Localisation::kMaxFontLength);
  }

  const int chosen = static_cast<int>(choice % names.size());
  localisation.setCurrentLanguage(chosen);
  localisation.SaveLanguageSetting();

  Localisation restarted(korvel2::SettingsPaths::allIn(folder.path()));
  restarted.setProblemLog([](std::string_view) {});
  restarted.ReadLanguageNames();
  const int readBack = restarted.ReadLanguageSetting();
  // The choice is stored, or the file could not be read and is exactly as it was.
  FUZZ_CHECK(readBack == chosen ||
             (readBack == 0 && readFile(folder / "System.ini") == systemBefore));
  return 0;
}
