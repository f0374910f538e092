#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "files/atomic_write.h"
#include "temporary_folder.h"

namespace korvel2::files {
namespace {

namespace fs = std::filesystem;

TEST(AtomicWrite, ReplacesTheFileAndKeepsItsPermissions) {
  test::TemporaryFolder folder;
  folder.write("settings.ini", "old content that is longer than the new one");
  fs::permissions(folder / "settings.ini",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_TRUE(replaceFileAtomically(folder / "settings.ini", std::string_view("new")).ok());
  EXPECT_EQ(folder.read("settings.ini"), "new");
  EXPECT_EQ(fs::status(folder / "settings.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folder.entryCount(), 1u) << "no temporary file is left";

  ASSERT_TRUE(replaceFileAtomically(folder / "fresh.ini", std::string_view("made")).ok());
  EXPECT_EQ(folder.read("fresh.ini"), "made");
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  test::TemporaryFolder folder;
  const std::string old(8000, 'o');
  folder.write("full.ini", old);

  // Writes beyond 4 KiB fail, as on a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const WriteResult result = replaceFileAtomically(folder / "full.ini", std::string(6000, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.problem.find("cannot save \"" + (folder / "full.ini").string() + "\""),
            std::string::npos)
      << result.problem;
  EXPECT_EQ(folder.read("full.ini"), old);
  EXPECT_EQ(folder.entryCount(), 1u);

  EXPECT_FALSE(replaceFileAtomically(folder / "no" / "folder.ini", std::string_view("x")).ok());
}

}  // namespace
}  // namespace korvel2::files
