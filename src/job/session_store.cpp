/*
 * Keeps each box's last session as a job file named from its key, written by one background
 * thread. remember() stores the job maker in pending_ under the mutex, where a newer call for the
 * same key replaces the older one, and counts the call in remembered_. run() takes the whole map,
 * writes it without the lock, then sets done_ to the count that batch covered. flush() waits on
 * written_ until done_ reaches the count it saw, and the destructor flushes before it stops the
 * thread.
 */
#include "job/session_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "files/atomic_write.h"
#include "job/job_file.h"

namespace korvel2::job {

namespace {

// Longer names are cut and made unique by a hash of the whole key.
constexpr std::size_t kLongestKeyInName = 120;

// '%' and '~' are not safe, so they can never appear unescaped and be confused with an escape or
// with the hash suffix.
bool safeInName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

// Mixes in each byte with an xor and then a multiply, which wraps modulo 2^64; it only tells apart
// long keys that share their first 120 characters.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace

SessionStore::SessionStore(Options options)
    : options_(std::move(options)),
      thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

// The waiting jobs are written first; after the stop request the thread's waits return early, and
// the jthread member joins the thread as it is destroyed.
SessionStore::~SessionStore() {
  flush();
  thread_.request_stop();
  wake_.notify_all();
}

void SessionStore::remember(const std::string& boxKey, MakeJob makeJob) {
  {
    const std::lock_guard lock(mutex_);
    // A repeated box key replaces the waiting maker, but the call is still counted, so a flush
    // also waits for the replacement.
    pending_[boxKey] = std::move(makeJob);
    ++remembered_;
  }
  wake_.notify_all();
}

void SessionStore::flush() {
  std::unique_lock lock(mutex_);
  // Only calls made before this one are waited for; remember() calls made during the wait do not
  // extend it.
  const std::uint64_t target = remembered_;
  if (done_ >= target) {
    return;
  }
  flushRequested_ = true;
  wake_.notify_all();
  written_.wait(lock, [&] { return done_ >= target; });
}

void SessionStore::run(std::stop_token stop) {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> lastWrite;
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    // This returns with pending_ empty only when stop was requested.
    wake_.wait(lock, stop, [&] { return !pending_.empty(); });
    if (pending_.empty()) {
      continue;  // stopping
    }
    // Wait out the interval since the last write; a flush or the end of the program does not.
    if (lastWrite) {
      const Clock::time_point due = *lastWrite + options_.minimumInterval;
      // Ends at the due time, on a flush request, or on stop; remember() calls made meanwhile join
      // this batch.
      wake_.wait_until(lock, stop, due, [&] { return flushRequested_; });
    }
    std::map<std::string, MakeJob> batch;
    batch.swap(pending_);
    // Every counted call is covered: it is in this batch, or it was replaced by a later maker for
    // the same key.
    const std::uint64_t covered = remembered_;
    // Makers run and files are written without the lock, so remember() never waits for the disk.
    lock.unlock();
    for (const auto& [boxKey, makeJob] : batch) {
      write(boxKey, makeJob);
    }
    lastWrite = Clock::now();
    lock.lock();
    done_ = covered;
    // Calls that arrived during the write keep the flag set, so a flush that counted them also
    // skips the next interval.
    if (pending_.empty()) {
      flushRequested_ = false;
    }
    written_.notify_all();
  }
}

void SessionStore::write(const std::string& boxKey, const MakeJob& makeJob) {
  const auto report = [this](const std::string& line) {
    if (options_.log) {
      options_.log(line);
    }
  };
  std::error_code error;
  std::filesystem::create_directories(options_.folder, error);
  if (error) {
    report("The session cannot be kept: " + options_.folder.string() + ": " + error.message());
    return;
  }
  // The state folder holds what the user did; others have no business reading it.
  std::filesystem::permissions(options_.folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  const std::filesystem::path file = fileFor(boxKey);
  // The job is made here, on the store thread; a failed write is only reported, and its batch
  // still counts as done, so flush() does not hang on it.
  const files::WriteResult written = files::replaceFileAtomically(file, formatJob(makeJob()));
  if (!written.ok()) {
    report("The session cannot be kept: " + written.problem);
  }
}

std::optional<warp::WarpResult<Job>> SessionStore::recall(std::string_view boxKey) const {
  const std::filesystem::path file = fileFor(boxKey);
  std::error_code error;
  // With an error_code, exists() returns false also when the check fails, so that case gives no
  // session.
  if (!std::filesystem::exists(file, error)) {
    return std::nullopt;
  }
  return readJobFile(file);
}

std::filesystem::path SessionStore::fileFor(std::string_view boxKey) const {
  // The prefix keeps even a key such as ".." from becoming a path component on its own.
  std::string name = "box-";
  std::size_t kept = 0;
  for (const char c : boxKey) {
    // Keeps the first 120 characters and escapes unsafe ones; for example, "a/b" gives
    // box-a%2Fb.k2job.
    if (kept++ == kLongestKeyInName) {
      break;
    }
    if (safeInName(c)) {
      name += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      name += escaped;
    }
  }
  // Keys that were cut get "~" and 16 hex digits of the hash of the whole key.
  if (boxKey.size() > kLongestKeyInName) {
    char hash[20];
    std::snprintf(hash, sizeof hash, "~%016llX", static_cast<unsigned long long>(fnv1a(boxKey)));
    name += hash;
  }
  return options_.folder / (name + ".k2job");
}

std::filesystem::path SessionStore::defaultFolder(const char* xdgStateHome, const char* home) {
  // A relative XDG_STATE_HOME is invalid and ignored, as the XDG base directory rules say.
  if (xdgStateHome != nullptr && std::filesystem::path(xdgStateHome).is_absolute()) {
    return std::filesystem::path(xdgStateHome) / "korvel2";
  }
  // An empty HOME counts as unknown; for example, HOME=/home/u with no XDG_STATE_HOME gives
  // /home/u/.local/state/korvel2.
  if (home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "state" / "korvel2";
  }
  return {};
}

Job sessionAfterSending(const std::optional<Job>& previous, const std::vector<ChannelJob>& sent,
                        std::string boxKey, std::optional<int> firmware, std::string savedAt) {
  Job session;
  if (previous) {
    session.channels = previous->channels;
  }
  // When a channel appears twice in sent, the later entry wins, because the earlier one is found
  // and replaced.
  for (const ChannelJob& channel : sent) {
    const auto same =
        std::find_if(session.channels.begin(), session.channels.end(),
                     [&](const ChannelJob& kept) { return kept.channel == channel.channel; });
    if (same != session.channels.end()) {
      *same = channel;
    } else {
      session.channels.push_back(channel);
    }
  }
  // For example, previous channels 0 and 2 with sent channels 2 and 1 give 0, 1, 2, where 1 and 2
  // are the sent ones.
  std::sort(session.channels.begin(), session.channels.end(),
            [](const ChannelJob& a, const ChannelJob& b) { return a.channel < b.channel; });
  session.boxSerial = std::move(boxKey);
  session.firmware = firmware;
  session.savedAt = std::move(savedAt);
  return session;
}

}  // namespace korvel2::job
