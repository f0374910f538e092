// The box's last session: what the program last sent to each box, kept as a job in the user's
// state folder ($XDG_STATE_HOME/korvel2), so that a reconnect or a restart can put the box's
// adjustment back into the window instead of losing it.
//
// Writing never blocks the caller: remember() hands over a function that makes the job (built
// from copies of the window's state) and returns; the store's own thread makes the job,
// formats it and replaces the file atomically, at most once per interval per store. A box is
// known by a key: its USB serial number, or its USB port path where it has none.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "job/job.h"
#include "warp/warp_status.h"

namespace korvel2::job {

class SessionStore {
 public:
  using MakeJob = std::function<Job()>;
  using Log = std::function<void(const std::string& line)>;

  struct Options {
    std::filesystem::path folder;
    // The shortest time between two writes; what is remembered meanwhile waits, and only the
    // latest state of each box is written.
    std::chrono::milliseconds minimumInterval{1000};
    // Where a failed write is reported (from the store's thread); nothing when empty.
    Log log;
  };

  explicit SessionStore(Options options);
  // Writes what is still waiting, then stops its thread.
  ~SessionStore();

  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // Remembers the state `makeJob` describes as the last session of the box `boxKey`. Returns
  // at once; the job is made and written on the store's thread.
  void remember(const std::string& boxKey, MakeJob makeJob);

  // Blocks until everything remembered so far is written (for the exit paths).
  void flush();

  // The remembered session of a box; empty when there is none. A file that cannot be read or
  // is not a valid job is a failure naming the problem.
  std::optional<warp::WarpResult<Job>> recall(std::string_view boxKey) const;

  // The file a box's session lives in: a name made only of safe characters, whatever the key
  // holds (a USB serial is the device's own text and may hold anything, "/" and ".." included).
  std::filesystem::path fileFor(std::string_view boxKey) const;

  // $XDG_STATE_HOME/korvel2 when XDG_STATE_HOME is an absolute path, else
  // $HOME/.local/state/korvel2; empty when neither is known.
  static std::filesystem::path defaultFolder(const char* xdgStateHome, const char* home);

 private:
  void run(std::stop_token stop);
  void write(const std::string& boxKey, const MakeJob& makeJob);

  const Options options_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable written_;
  std::map<std::string, MakeJob> pending_;
  // Counts remember() calls and finished writes, so flush() knows when its turn is done.
  std::uint64_t remembered_ = 0;
  std::uint64_t done_ = 0;
  bool flushRequested_ = false;
  std::jthread thread_;
};

// The box's session after `sent` reached it: the channels of `previous` (the session as it was,
// when there was one) that were not sent stay as they were, each sent channel takes its place,
// and the box, firmware and time are the given ones. Channels stay in ascending order.
Job sessionAfterSending(const std::optional<Job>& previous, const std::vector<ChannelJob>& sent,
                        std::string boxKey, std::optional<int> firmware, std::string savedAt);

}  // namespace korvel2::job
