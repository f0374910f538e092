// A copy of the box's state kept from the reports the program writes, for real hardware: it
// runs the box's protocol (box::BoxProtocol, as the virtual box does) on every written report
// (its replies are discarded), so the view shows what was sent, and learns the channels' sizes
// from the box's replies.
// Safe to feed and read from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "box/box_protocol.h"
#include "link/report.h"
#include "view/box_output.h"

namespace korvel2::view {

// True for the commands that can change what a channel shows: applying tables, resets,
// register writes, parameter commands, the blend marker, loading a profile. Table and
// uniformity chunks, requests and storage commands change nothing on screen, so a view
// redraws once per transfer, not per chunk.
bool affectsOutput(const link::Report& command);

class BoxMirror {
 public:
  BoxMirror();

  // A report the program wrote (report ID first; shorter reports count as zero-padded, longer
  // ones are cut to 513 bytes). Returns affectsOutput for it.
  bool written(std::span<const std::uint8_t> report);
  // A report the box sent: the information reply (0x0002) and the output-resolution notice
  // (0x0005) give the channels' sizes; everything else is ignored. Returns true when a size
  // changed.
  bool received(std::span<const std::uint8_t> report);

  BoxOutput snapshot() const;

 private:
  mutable std::mutex mutex_;
  box::BoxProtocol protocol_;
  std::array<link::Resolution, kBoxChannels> resolutions_{};
};

}  // namespace korvel2::view
