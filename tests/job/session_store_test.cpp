/*
 * Exercises SessionStore, which keeps the latest job per box serial under a folder. remember takes
 * a factory that is called only when a write is actually made, so states replaced before the next
 * write are never built; flush writes what is waiting and destruction writes it too. The options
 * give the folder, the time between writes and a sink for problem lines. recall returns nothing
 * for an unknown serial and otherwise a result holding the job or a message. fileFor maps any key
 * to a single file name inside the folder, and defaultFolder resolves the folder from state-home
 * and home values.
 */
#include "job/session_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "files/temporary_folder.h"

namespace korvel2::job {
namespace {

using namespace std::chrono_literals;

using TempFolder = files::test::TemporaryFolder;

// One-channel job differing only in serial and left edge blend, so comparing whole jobs checks the
// entire round trip.
Job jobFor(const std::string& serial, std::int32_t leftBlend) {
  Job job;
  job.boxSerial = serial;
  job.firmware = 3;
  job.savedAt = "2026-12-16T23:59:22Z";
  ChannelJob channel;
  channel.channel = 1;
  channel.warp.OutputWidth = 1920;
  channel.warp.OutputHeight = 1080;
  channel.picture.EdgeLeft = leftBlend;
  job.channels.push_back(channel);
  return job;
}

TEST(SessionStore, WritesTheLatestStateOfEachBoxAndReadsItBack) {
  TempFolder folder;
  // Counts factory calls, showing which remembered states were actually built.
  std::atomic<int> made{0};
  {
    // An hour between writes: after the first write everything else waits for the flush.
    SessionStore store({folder.path() / "state", 1h, {}});
    store.remember("SER-1", [&] {
      ++made;
      return jobFor("SER-1", 100);
    });
    store.flush();
    EXPECT_EQ(made, 1);
    // Both SER-1 states wait behind the hour; only the later factory runs, so the count goes from
    // 1 to 3 with SER-2's.
    store.remember("SER-1", [&] {
      ++made;
      return jobFor("SER-1", 200);
    });
    store.remember("SER-1", [&] {
      ++made;
      return jobFor("SER-1", 300);
    });
    store.remember("SER-2", [&] {
      ++made;
      return jobFor("SER-2", 400);
    });
    store.flush();
    // Only the latest state of SER-1 was made and written.
    EXPECT_EQ(made, 3);

    const auto first = store.recall("SER-1");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->ok()) << first->message();
    EXPECT_EQ(first->value(), jobFor("SER-1", 300));
    const auto second = store.recall("SER-2");
    ASSERT_TRUE(second.has_value() && second->ok());
    EXPECT_EQ(second->value().channels.at(0).picture.EdgeLeft, 400);
    // An unknown serial gives no value at all, not a failed result.
    EXPECT_FALSE(store.recall("SER-3").has_value());
  }
  // The folder is the user's alone.
  const auto perms = std::filesystem::status(folder.path() / "state").permissions();
  // Only the permission bits are compared; the expectation is 0700.
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST(SessionStore, WritesWhatIsWaitingWhenItEnds) {
  TempFolder folder;
  {
    SessionStore store({folder.path(), 1h, {}});
    store.remember("A", [] { return jobFor("A", 50); });
    store.flush();
    // Still waiting when the store is destroyed; a fresh store over the same folder must read 60,
    // not 50.
    store.remember("A", [] { return jobFor("A", 60); });
  }
  SessionStore reader({folder.path(), 1h, {}});
  const auto recalled = reader.recall("A");
  ASSERT_TRUE(recalled.has_value() && recalled->ok());
  EXPECT_EQ(recalled->value().channels.at(0).picture.EdgeLeft, 60);
}

TEST(SessionStore, KeepsEveryBoxInsideItsFolderWhateverItsSerialSays) {
  TempFolder folder;
  SessionStore store({folder.path(), 1h, {}});
  // Traversal, absolute and separator-bearing keys, an embedded NUL (length 8 keeps it), a
  // device-path name and keys longer than a 255-byte file name.
  for (const std::string& key : std::vector<std::string>{
           "../../etc/passwd", "/absolute", "..", "a/b\\c", std::string("nul\0byte", 8),
           "usb-0000:00:14.0-3.2", std::string(400, 'x'), std::string(400, 'x') + "y"}) {
    const std::filesystem::path file = store.fileFor(key);
    EXPECT_EQ(file.parent_path(), folder.path()) << key;
    EXPECT_LE(file.filename().string().size(), 255U) << key;
    EXPECT_EQ(file.filename().string().find('/'), std::string::npos);
  }
  // Different keys never share a file, long ones included.
  EXPECT_NE(store.fileFor(std::string(400, 'x')), store.fileFor(std::string(400, 'x') + "y"));
  EXPECT_NE(store.fileFor("a/b"), store.fileFor("a%2Fb"));
}

TEST(SessionStore, ReportsAFolderItCannotWriteAndGoesOn) {
  TempFolder folder;
  // A plain file where the folder's parent should be, so the folder cannot be made; 0ms lets the
  // write happen at once.
  const std::filesystem::path blocker = folder.path() / "file";
  std::ofstream(blocker) << "not a folder";
  std::mutex mutex;
  std::vector<std::string> lines;
  // lines is locked on both sides in case the sink runs off the test thread.
  SessionStore store({blocker / "korvel2", 0ms, [&](const std::string& line) {
                        const std::lock_guard lock(mutex);
                        lines.push_back(line);
                      }});
  store.remember("A", [] { return jobFor("A", 50); });
  store.flush();
  const std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NE(lines[0].find("The session cannot be kept"), std::string::npos);
}

TEST(SessionStore, DefaultFolderFollowsTheXdgRules) {
  struct Case {
    const char* stateHome;
    const char* home;
    std::filesystem::path expected;
  };
  for (const Case& c : std::vector<Case>{
           {"/xdg/state", "/home/u", "/xdg/state/korvel2"},
           {"relative/state", "/home/u", "/home/u/.local/state/korvel2"},
           {nullptr, "/home/u", "/home/u/.local/state/korvel2"},
           {"", "/home/u", "/home/u/.local/state/korvel2"},
           {nullptr, nullptr, {}},
       }) {
    EXPECT_EQ(SessionStore::defaultFolder(c.stateHome, c.home), c.expected)
        << (c.stateHome ? c.stateHome : "(unset)");
  }
}

}  // namespace
}  // namespace korvel2::job
