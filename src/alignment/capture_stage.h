// What the box shows while the camera looks at it. The cursor must be the only thing that
// changes between two frames and nothing may dim it: each captured channel gets its warp at
// rest (identity tables, so a cursor lands on the output pixels it was drawn at), no edge blend,
// neutral black level and colour, no video-wall zoom and uniformity off. Everything else of the
// box's job stays.
#pragma once

#include <vector>

#include "job/job.h"

namespace korvel2::alignment {

// The box's test pattern during a capture: "Blue", a still and even field. The input's own
// picture may move between frames, and the test card's lines would cross the cursor; a dim
// field leaves the white cursor a strong contrast.
inline constexpr int kCapturePatternIndex = 4;

// `channel` with everything that could move or dim the cursor set neutral, its output size kept.
job::ChannelJob neutralChannel(const job::ChannelJob& channel);

// `base` with the `channels` (1..4) set neutral. With `warpsFrom`, those channels take their warp
// from it instead of the rest position: the solved warp, for a verifying capture.
job::Job captureStage(const job::Job& base, const std::vector<int>& channels,
                      const job::Job* warpsFrom = nullptr);

// The channels of `job` among `channels`, in the job's order.
job::Job channelsOf(const job::Job& job, const std::vector<int>& channels);

}  // namespace korvel2::alignment
