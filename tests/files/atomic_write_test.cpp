/*
 * Checks replaceFileAtomically, which saves content to a path and returns a WriteResult whose ok()
 * and problem report the outcome. On a regular file the content is replaced, the permissions are
 * kept and no temporary file is left, even when the write fails partway. Links are followed to
 * their targets, and character devices and a FIFO with a reader are written through. Loops,
 * folders, sockets and a FIFO with no reader are refused with a message that names the path and
 * the reason. Each test works in its own TemporaryFolder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "files/atomic_write.h"
#include "temporary_folder.h"

namespace korvel2::files {
namespace {

namespace fs = std::filesystem;

TEST(AtomicWrite, ReplacesTheFileAndKeepsItsPermissions) {
  test::TemporaryFolder folder;
  // The old content is longer than the new, so a write that left the old tail in place would show
  // in the read-back.
  folder.write("settings.ini", "old content that is longer than the new one");
  // Permissions 0640 are set so the check can confirm the replacement carries them over.
  fs::permissions(folder / "settings.ini",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_TRUE(replaceFileAtomically(folder / "settings.ini", std::string_view("new")).ok());
  EXPECT_EQ(folder.read("settings.ini"), "new");
  EXPECT_EQ(fs::status(folder / "settings.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only the saved file may remain in the folder; any second entry would be a leftover temporary
  // file.
  EXPECT_EQ(folder.entryCount(), 1u) << "no temporary file is left";

  // The path does not exist yet, so this checks that a save can create a new file.
  ASSERT_TRUE(replaceFileAtomically(folder / "fresh.ini", std::string_view("made")).ok());
  EXPECT_EQ(folder.read("fresh.ini"), "made");
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  test::TemporaryFolder folder;
  const std::string old(8000, 'o');
  folder.write("full.ini", old);

  // Writes beyond 4 KiB fail, as on a full disk.
  rlimit saved{};
  // The current file size limit is saved first so it can be restored right after the save, before
  // any assertion can end the test early.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, going over the limit makes the write fail with an error instead of
  // killing the test process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // 6000 bytes exceed the 4096-byte limit, so the write fails partway; the 8000 old bytes were
  // written before the limit was set.
  const WriteResult result = replaceFileAtomically(folder / "full.ini", std::string(6000, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(result.ok());
  // Failure messages begin with cannot save and the quoted path.
  EXPECT_NE(result.problem.find("cannot save \"" + (folder / "full.ini").string() + "\""),
            std::string::npos)
      << result.problem;
  EXPECT_EQ(folder.read("full.ini"), old);
  EXPECT_EQ(folder.entryCount(), 1u);

  // A save into a folder that does not exist must fail as well.
  EXPECT_FALSE(replaceFileAtomically(folder / "no" / "folder.ini", std::string_view("x")).ok());
}

// lstat does not follow links, so this is true only for the device node itself, never for a link
// to it.
bool isCharacterDevice(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Makes a Unix socket file at `path` (it stays after the socket is closed).
void makeSocketFile(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed, and copying at most one byte less than sun_path keeps its last byte
  // zero.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // bind creates the socket file, which stays after close.
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Saving onto what is not a plain file writes through it or is refused; it never puts a
// regular file in its place.
TEST(AtomicWrite, WritesThroughLinksFifosAndDevicesAndRefusesTheRest) {
  // Each case builds what is saved onto, gives the expected message part (empty for success), and
  // checks afterwards that nothing was put in its place.
  struct Case {
    const char* what;
    // Makes what is saved onto in the folder; returns the path to save to.
    std::function<fs::path(const test::TemporaryFolder&)> prepare;
    // Empty when the save succeeds, else a part of the message.
    std::string problem;
    // What must hold afterwards.
    std::function<void(const test::TemporaryFolder&)> check;
  };
  const Case cases[] = {
      {"a link to a file: the target is replaced, the link stays",
       [](const auto& folder) {
         folder.write("target.ini", "old");
         // A relative link target resolves from the link's own folder, so this points at
         // target.ini beside it.
         fs::create_symlink("target.ini", folder / "link.ini");
         return folder / "link.ini";
       },
       "",
       [](const auto& folder) {
         EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
         EXPECT_EQ(folder.read("target.ini"), "new");
         // Two entries means just the link and its target.
         EXPECT_EQ(folder.entryCount(), 2u) << "no temporary file is left";
       }},
      {"a chain of an absolute and a relative link into a subfolder",
       [](const auto& folder) {
         fs::create_directory(folder / "real");
         folder.write("real/target.ini", "old");
         fs::create_symlink("real/target.ini", folder / "relative.ini");
         // absolute.ini points by absolute path to relative.ini, which points on into real/, so
         // the save has to follow both links.
         fs::create_symlink(folder / "relative.ini", folder / "absolute.ini");
         return folder / "absolute.ini";
       },
       "",
       [](const auto& folder) {
         EXPECT_TRUE(fs::is_symlink(folder / "absolute.ini"));
         EXPECT_TRUE(fs::is_symlink(folder / "relative.ini"));
         EXPECT_EQ(folder.read("real/target.ini"), "new");
       }},
      {"a dangling link: its target is created",
       [](const auto& folder) {
         // The link points at a name that does not exist, and the save must create that file
         // through it.
         fs::create_symlink("missing.ini", folder / "link.ini");
         return folder / "link.ini";
       },
       "",
       [](const auto& folder) {
         EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
         EXPECT_EQ(folder.read("missing.ini"), "new");
       }},
      {"a link loop",
       [](const auto& folder) {
         // a and b point at each other, so resolving either never ends; the message must mention
         // symbolic links.
         fs::create_symlink("b", folder / "a");
         fs::create_symlink("a", folder / "b");
         return folder / "a";
       },
       "symbolic links",
       [](const auto& folder) {
         EXPECT_TRUE(fs::is_symlink(folder / "a"));
         // Both links remain and nothing was added beside them.
         EXPECT_EQ(folder.entryCount(), 2u);
       }},
      {"a character device that takes everything",
       [](const auto&) { return fs::path("/dev/null"); }, "",
       [](const auto&) { EXPECT_TRUE(isCharacterDevice("/dev/null")); }},
      {"a link to a character device",
       [](const auto& folder) {
         fs::create_symlink("/dev/null", folder / "null");
         return folder / "null";
       },
       "",
       [](const auto& folder) {
         EXPECT_TRUE(fs::is_symlink(folder / "null"));
         // /dev/null is still a device, not a regular file put in its place.
         EXPECT_TRUE(isCharacterDevice("/dev/null"));
       }},
      {"a character device that is always full",
       [](const auto&) { return fs::path("/dev/full"); }, "No space left on device",
       [](const auto&) { EXPECT_TRUE(isCharacterDevice("/dev/full")); }},
      {"a FIFO nothing reads from: refused at once instead of waiting",
       [](const auto& folder) {
         // Opening a FIFO for writing with no reader would block, so the save must give up at once
         // with "nothing reads from it".
         EXPECT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
         return folder / "fifo";
       },
       "nothing reads from it",
       [](const auto& folder) { EXPECT_TRUE(fs::is_fifo(folder / "fifo")); }},
      {"a folder",
       [](const auto& folder) {
         // The folder carries a file's name, and it must still be an empty folder afterwards.
         fs::create_directory(folder / "settings.ini");
         return folder / "settings.ini";
       },
       "it is a folder",
       [](const auto& folder) {
         EXPECT_TRUE(fs::is_directory(folder / "settings.ini"));
         EXPECT_TRUE(fs::is_empty(folder / "settings.ini"));
       }},
      {"a link to a folder",
       [](const auto& folder) {
         fs::create_directory(folder / "real");
         // The link resolves to a folder, which is refused like the folder itself, and real stays
         // empty.
         fs::create_directory_symlink("real", folder / "link");
         return folder / "link";
       },
       "it is a folder",
       [](const auto& folder) {
         EXPECT_TRUE(fs::is_symlink(folder / "link"));
         EXPECT_TRUE(fs::is_empty(folder / "real"));
       }},
      {"a socket",
       [](const auto& folder) {
         makeSocketFile(folder / "socket");
         return folder / "socket";
       },
       "it is a socket",
       [](const auto& folder) { EXPECT_TRUE(fs::is_socket(folder / "socket")); }},
  };
  // Each case gets its own folder, and SCOPED_TRACE labels any failure with the case's
  // description.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    test::TemporaryFolder folder;
    // The returned path may lie outside the folder, as /dev/null and /dev/full do.
    const fs::path target = test.prepare(folder);
    const WriteResult result = replaceFileAtomically(target, std::string_view("new"));
    if (test.problem.empty()) {
      EXPECT_TRUE(result.ok()) << result.problem;
    } else {
      EXPECT_FALSE(result.ok());
      // A refusal must both name the path and contain the case's message part.
      EXPECT_NE(result.problem.find("cannot save \"" + target.string() + "\""), std::string::npos)
          << result.problem;
      EXPECT_NE(result.problem.find(test.problem), std::string::npos) << result.problem;
    }
    // The check runs whether or not the save went as expected, so a wrongly replaced target is
    // reported too.
    test.check(folder);
  }
}

TEST(AtomicWrite, WritesIntoAFifoThatIsRead) {
  test::TemporaryFolder folder;
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader holds the FIFO open before the save begins (read and write, so that it never
  // sees an end of file before the writer came); 200 KB is more than a pipe holds, so the save
  // must wait for the reader rather than fail.
  const int reader = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(reader, 0);
  const std::string content(200'000, 'f');
  std::string received;
  // The reader must run beside the save, because the writer blocks once the pipe is full.
  std::thread reading([&] {
    char buffer[4096];
    pollfd ready{reader, POLLIN, 0};
    // A save that fails or stops short ends the reading after a quiet second, not never.
    while (received.size() < content.size() && ::poll(&ready, 1, 1000) == 1) {
      const ssize_t count = ::read(reader, buffer, sizeof buffer);
      // Since the reader also holds the FIFO open for writing, it never sees an end of file; the
      // loop normally ends on size or on a poll timeout.
      if (count <= 0) {
        break;
      }
      received.append(buffer, static_cast<std::size_t>(count));
    }
  });
  const WriteResult result = replaceFileAtomically(fifo, content);
  // The reader thread is joined before its descriptor is closed, so the descriptor stays valid
  // while it reads.
  reading.join();
  ::close(reader);

  EXPECT_TRUE(result.ok()) << result.problem;
  EXPECT_EQ(received, content);
  // After the save the path is still a FIFO, not a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace korvel2::files
