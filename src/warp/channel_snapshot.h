// A channel's whole state before a load or a reset, kept as one undo (or redo) step beside the
// 20-byte point records, and the stack of such steps.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "adjust/channel_picture.h"
#include "adjust/uniformity_tables.h"
#include "warp/warp_file_format.h"
#include "warp/warp_geometry.h"

namespace korvel2::warp {

struct UniformityNodes {
  adjust::UniformityTable gain{};
  adjust::UniformityTable offset{};
  friend bool operator==(const UniformityNodes&, const UniformityNodes&) = default;
};

struct ChannelSnapshot {
  // The warp as a warp settings file stores it.
  WarpFileChannel warp{};
  // Whether the channel had a grid laid out (the box reported it); a channel without one only
  // takes its stored values back.
  bool laidOut = false;
  CursorPosition GridCursor{};
  // Filled by a step that also changed the picture values or the uniformity nodes (a whole job
  // loaded); a warp-only step leaves them empty and undoing it leaves them alone.
  std::optional<adjust::ChannelPicture> picture;
  std::optional<UniformityNodes> uniformity;

  friend bool operator==(const ChannelSnapshot&, const ChannelSnapshot&) = default;
};

// Whole-channel steps kept beside a point-record stack. Each notes how many records lay below
// it when it was pushed, so the two stacks interleave in the order the steps were taken.
class SnapshotSteps {
 public:
  void push(std::size_t recordsBelow, ChannelSnapshot snapshot) {
    steps_.push_back({recordsBelow, std::move(snapshot)});
  }
  // Whether the newest step of the pair is a snapshot, with `records` on the record stack now.
  bool onTop(std::size_t records) const {
    return !steps_.empty() && steps_.back().recordsBelow >= records;
  }
  // The newest snapshot, consumed; nothing when there is none.
  std::optional<ChannelSnapshot> pop() {
    if (steps_.empty()) {
      return std::nullopt;
    }
    ChannelSnapshot snapshot = std::move(steps_.back().snapshot);
    steps_.pop_back();
    return snapshot;
  }
  void clear() { steps_.clear(); }
  bool empty() const { return steps_.empty(); }
  std::size_t size() const { return steps_.size(); }

  friend bool operator==(const SnapshotSteps&, const SnapshotSteps&) = default;

 private:
  struct Step {
    std::size_t recordsBelow = 0;
    ChannelSnapshot snapshot;
    friend bool operator==(const Step&, const Step&) = default;
  };
  std::vector<Step> steps_;
};

}  // namespace korvel2::warp
