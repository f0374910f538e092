/*
 * Checks readRegularFile(path, limit), which returns a status, the bytes and a problem message. A
 * file of exactly the limit reads in full, an empty file reads as no bytes, one byte over gives
 * TooLarge with no bytes, and an absent file gives Missing. FIFOs, folders and links to devices
 * give NotRegular at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/bounded_read.h"
#include "temporary_folder.h"

namespace korvel2::files {
namespace {

using Status = ReadResult::Status;

TEST(BoundedRead, ReadsARegularFileUpToTheLimit) {
  test::TemporaryFolder folder;
  // The exact and long files sit on either side of the 100-byte limit, by one byte each way.
  folder.write("exact", std::string(100, 'x'));
  folder.write("empty", "");
  folder.write("long", std::string(101, 'x'));

  const ReadResult exact = readRegularFile(folder / "exact", 100);
  ASSERT_TRUE(exact.ok()) << exact.problem;
  EXPECT_EQ(exact.bytes, std::vector<std::uint8_t>(100, 'x'));
  EXPECT_TRUE(exact.problem.empty());

  const ReadResult empty = readRegularFile(folder / "empty", 100);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.bytes.empty());

  const ReadResult tooLong = readRegularFile(folder / "long", 100);
  EXPECT_EQ(tooLong.status, Status::TooLarge);
  // A file over the limit yields no bytes at all, not the first 100.
  EXPECT_TRUE(tooLong.bytes.empty());
  EXPECT_NE(tooLong.problem.find("long\" is longer than 100 bytes"), std::string::npos)
      << tooLong.problem;

  EXPECT_EQ(readRegularFile(folder / "absent", 100).status, Status::Missing);
}

// Each of these would block or read without end if it were opened as a file.
TEST(BoundedRead, RefusesAtOnceWhatIsNotARegularFile) {
  test::TemporaryFolder folder;
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  // The link itself is not what is judged: it leads to /dev/zero and is refused, while the link to
  // a regular file below is read.
  std::filesystem::create_symlink("/dev/zero", folder / "zero");
  std::filesystem::create_directory(folder / "folder");

  for (const char* name : {"pipe", "zero", "folder"}) {
    const ReadResult result = readRegularFile(folder / name, 1024);
    EXPECT_EQ(result.status, Status::NotRegular) << name;
    EXPECT_NE(result.problem.find("is not a regular file"), std::string::npos) << result.problem;
  }
  // A link to a regular file is read like the file.
  folder.write("real", "abc");
  std::filesystem::create_symlink(folder / "real", folder / "link");
  EXPECT_TRUE(readRegularFile(folder / "link", 1024).ok());
}

}  // namespace
}  // namespace korvel2::files
