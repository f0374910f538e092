/*
 * Reads and writes a box's last session through job::SessionStore, in the folder that
 * defaultFolder derives from XDG_STATE_HOME and HOME. rememberSentChannels first recalls the
 * previous session, then has the store build the new one from it and flushes before returning.
 */
#include "box_last_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "job/job_state.h"
#include "job/session_store.h"

namespace korvel2::tools {

namespace {

std::filesystem::path sessionFolder() {
  return job::SessionStore::defaultFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

}  // namespace

std::optional<job::Job> recallSession(const std::string& boxKey) {
  const std::filesystem::path folder = sessionFolder();
  // An empty key or an empty folder leaves nothing to look up.
  if (boxKey.empty() || folder.empty()) {
    return std::nullopt;
  }
  // Only reads, so no line reporter is given.
  const job::SessionStore reader({folder, std::chrono::milliseconds(0), {}});
  // Both a missing session and one that does not read ok give nullopt.
  if (auto recalled = reader.recall(boxKey); recalled && recalled->ok()) {
    return std::move(recalled->value());
  }
  return std::nullopt;
}

job::ChannelJob withFinalGrid(job::ChannelJob channel) {
  // When the warp does not build, the channel comes back unchanged, keeping whatever finalGrid it
  // had.
  if (const auto built = job::buildChannel(channel)) {
    channel.finalGrid = built.value().finalGrid;
  }
  return channel;
}

void rememberSentChannels(const std::string& boxKey, int firmware,
                          const std::vector<job::ChannelJob>& sent) {
  const std::filesystem::path folder = sessionFolder();
  if (boxKey.empty() || folder.empty()) {
    return;
  }
  const std::optional<job::Job> previous = recallSession(boxKey);
  job::SessionStore store({folder, std::chrono::milliseconds(0), [](const std::string& line) {
                             std::fprintf(stderr, "korvel2-cli: %s\n", line.c_str());
                           }});
  // The new session is built from the previous one and the sent channels; flush writes it before
  // the function returns.
  store.remember(boxKey, [&] {
    return job::sessionAfterSending(previous, sent, boxKey, firmware, job::currentUtcTime());
  });
  store.flush();
}

}  // namespace korvel2::tools
