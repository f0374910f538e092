// The device side of the protocol: what the Tavrix box does with each output report and what it
// answers, read with the decoders of the box's vocabulary. No threads, no faults, no transport:
// sim::VirtualBox adds those around it, and view::BoxMirror runs it on what the program wrote.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "box/box_config.h"
#include "box/box_state.h"
#include "link/report.h"

namespace korvel2::box {

class BoxProtocol {
 public:
  explicit BoxProtocol(BoxConfig config);

  // Acts on one output report; returns the reply, if the command has one.
  std::optional<link::Report> handle(const link::Report& command);

  // Notice 0x0004 (input) or 0x0005 (output resolutions) naming `channel` in byte 9.
  link::Report resolutionNotice(link::ReplyCode code, int channel) const;
  void setInputResolution(int channel, link::Resolution resolution);
  void setOutputResolution(int channel, link::Resolution resolution);

  const BoxConfig& config() const { return config_; }
  const ChannelState& channel(int channel) const { return channels_.at(channel); }
  const MapSlot& slot(int slot) const { return slots_.at(slot); }
  const Profile& profile(int profile) const { return profiles_.at(profile); }
  // Tables as uploaded so far, before any 0x1003 / 0x0401 took them.
  const link::WarpTable& uploadedX() const { return uploadX_; }
  const link::WarpTable& uploadedY() const { return uploadY_; }
  int selectedChannel() const { return selectedChannel_; }
  int selectedTab() const { return selectedTab_; }
  // ParameterCommands that were not "S00", three letters, four characters, CR LF, or that
  // named no channel of the box.
  int malformedParameterCommands() const { return malformedParameterCommands_; }

 private:
  ChannelState* channelAt(std::uint8_t channel);
  link::Report versionReply() const;
  link::Report informationReply() const;
  void applyWarpTables(const link::Report& command);
  void saveMapSlot(const link::Report& command);
  void useProfile(const link::Report& command);
  void writeRegisters(const link::Report& command);
  void writeRegister(ChannelState& channel, std::uint8_t address, std::uint8_t value);
  link::Report readRegisters(const link::Report& command) const;
  void acceptParameterCommand(const link::Report& command);

  BoxConfig config_;
  std::array<ChannelState, 4> channels_;
  std::array<MapSlot, 10> slots_;
  std::array<Profile, 5> profiles_;
  link::WarpTable uploadX_{};
  link::WarpTable uploadY_{};
  link::UniformityTable uploadGain_{};
  link::UniformityTable uploadBias_{};
  std::uint8_t uploadEnable_ = 0;
  int selectedChannel_ = 0;
  int selectedTab_ = 0;
  int malformedParameterCommands_ = 0;
};

// An empty report carrying `code`.
link::Report makeReply(link::ReplyCode code);

}  // namespace korvel2::box
