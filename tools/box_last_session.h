// The box's last session as korvel2-cli keeps it: in the same folder as the window, so the window
// offers what the tool sent on its next Connect.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "job/job.h"

namespace korvel2::tools {

// The box's last session as kept, when there is a readable one.
std::optional<job::Job> recallSession(const std::string& boxKey);

// A channel as it reached the box, with the final grid its warp builds to.
job::ChannelJob withFinalGrid(job::ChannelJob channel);

// `sent` reached the box `boxKey` (firmware `firmware`): its last session takes those channels
// and keeps the others as they were. Written before returning; a write failure is one line on
// standard error.
void rememberSentChannels(const std::string& boxKey, int firmware,
                          const std::vector<job::ChannelJob>& sent);

}  // namespace korvel2::tools
