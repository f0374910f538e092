// The names and shapes the job file's reader and writer share.
#pragma once

#include <array>
#include <string_view>

#include "adjust/uniformity_tables.h"

namespace korvel2::job::keys {

inline constexpr std::string_view kFormat = "format";
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kSaved = "saved";
inline constexpr std::string_view kBox = "box";
inline constexpr std::string_view kSerial = "serial";
inline constexpr std::string_view kFirmware = "firmware";
inline constexpr std::string_view kChannels = "channels";

inline constexpr std::string_view kChannel = "channel";
inline constexpr std::string_view kOutput = "output";
inline constexpr std::string_view kGridMode = "grid_mode";
inline constexpr std::string_view kStep = "step";
inline constexpr std::string_view kPattern = "pattern";
inline constexpr std::string_view kOffsets = "offsets";
inline constexpr std::string_view kCorners = "corners";
inline constexpr std::string_view kUniformity = "uniformity";
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kGain = "gain";
inline constexpr std::string_view kOffset = "offset";
inline constexpr std::string_view kFinalGrid = "final_grid";

// The objects that hold the picture parameters (their jobSection), in the order written.
inline constexpr std::array<std::string_view, 5> kPictureSections = {
    "edge_blend", "blend_curve", "black_level", "colour", "video_wall"};

// The uniformity nodes kept: rows 0..19 of 32 nodes, row r column c at r * 32 + c.
inline constexpr int kUniformityRows = adjust::UniformityGridRows;
inline constexpr int kUniformityColumns = adjust::UniformityGridColumns;

// What the box takes for a uniformity node, a step and a pattern.
inline constexpr int kMinGain = 0;
inline constexpr int kMaxGain = 16383;
inline constexpr int kMinOffset = -512;
inline constexpr int kMaxOffset = 511;
inline constexpr int kMinStep = 1;
inline constexpr int kMaxStep = 64;
inline constexpr int kMinPattern = 0;
inline constexpr int kMaxPattern = 7;

}  // namespace korvel2::job::keys
