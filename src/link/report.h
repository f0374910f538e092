// The 513-byte HID reports exchanged with the Tavrix box and the fixed places of their fields.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace korvel2::link {

static_assert(std::endian::native == std::endian::little,
              "reports and tables are copied as little-endian memory");

inline constexpr std::size_t kReportSize = 513;

// One HID report including the leading report ID byte (always 0 for the box).
using Report = std::array<std::uint8_t, kReportSize>;

inline constexpr std::uint16_t kBoxVendorId = 0x0416;
inline constexpr std::uint16_t kBoxProductId = 0xFE01;

// Byte offsets every report shares.
namespace offset {
inline constexpr std::size_t kReportId = 0;
inline constexpr std::size_t kWord = 5;  // command word / reply code, 32 bits
// The three header bytes after the command word as the output report lays them out: a channel
// (or chunk number), a first and a second parameter byte. What a message keeps there is named
// in its own namespace under `field`.
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kParam1 = 10;
inline constexpr std::size_t kParam2 = 11;
inline constexpr std::size_t kPayload = 33;  // payload area 33..512
}  // namespace offset

// The fields of each message under its own names, so a byte that means different things in
// different messages is never read under the wrong name.
namespace field {

// --- Commands (output reports) -----------------------------------------------------------

// 0x0002 GetInformation, 0x0101 ResetBoxWarp, 0x0301 ResetUniformity.
namespace channel_command {
inline constexpr std::size_t kChannel = 9;
}
// 0x0003.
namespace select_channel {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kTabIndex = 10;  // the page among the visible ones
}  // namespace select_channel
// 0x0202.
namespace edge_blend_marker {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kOn = 10;
}  // namespace edge_blend_marker
// 0x0401.
namespace save_warp_map {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kSlot = 10;
}  // namespace save_warp_map
// 0x0501 save and 0x0502 load.
namespace profile {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kProfileIndex = 10;
}  // namespace profile
// 0x1001 XTable and 0x1002 YTable chunks.
namespace warp_chunk {
inline constexpr std::size_t kFirstRow = 9;  // low 8 bits
inline constexpr std::size_t kRowCount = 10;
inline constexpr std::size_t kRows = 33;
}  // namespace warp_chunk
// 0x1003.
namespace apply_warp_table {
inline constexpr std::size_t kChannel = 9;  // 32 bits
}
// 0x1004 UniGainTable and 0x1005 UniBiasTable chunks.
namespace uniformity_chunk {
inline constexpr std::size_t kChunk = 9;
inline constexpr std::size_t kData = 33;
inline constexpr std::size_t kEnable = 512;  // the last bias chunk only
}  // namespace uniformity_chunk
// 0x2001.
namespace register_write {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kPairCount = 10;
inline constexpr std::size_t kPairs = 33;  // (address, value) bytes
}  // namespace register_write
// 0x2002.
namespace register_read {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kAddressCount = 10;
inline constexpr std::size_t kBank = 11;
inline constexpr std::size_t kAddresses = 33;  // every second byte
}  // namespace register_read
// 0x3001.
namespace parameter_command {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kText = 33;  // 12 ASCII bytes
}  // namespace parameter_command

// --- Replies (input reports) -------------------------------------------------------------

// 0x0001: the three version bytes, most significant first.
namespace version_reply {
inline constexpr std::size_t kHigh = 9;
inline constexpr std::size_t kMiddle = 10;
inline constexpr std::size_t kLow = 11;
}  // namespace version_reply
// 0x0002.
namespace information_reply {
inline constexpr std::size_t kEdgeBlendCapable = 9;
inline constexpr std::size_t kBoxType = 11;  // 16 bits
inline constexpr std::size_t kOutputResolutions = 33;
inline constexpr std::size_t kInputResolutions = 65;
}  // namespace information_reply
// 0x0004 input and 0x0005 output resolution notices.
namespace resolution_notice {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kResolutions = 33;
}  // namespace resolution_notice
// 0x2002.
namespace register_reply {
inline constexpr std::size_t kChannel = 9;
inline constexpr std::size_t kPairCount = 10;
inline constexpr std::size_t kPairs = 33;
}  // namespace register_reply

}  // namespace field

inline constexpr std::size_t kPayloadSize = kReportSize - offset::kPayload;  // 480

enum class CommandWord : std::uint32_t {
  GetVersion = 0x0001,
  GetInformation = 0x0002,
  SelectChannel = 0x0003,
  ResetBoxWarp = 0x0101,
  AllReset = 0x0102,
  EdgeBlendMarker = 0x0202,
  ResetUniformity = 0x0301,
  SaveWarpMap = 0x0401,
  SaveProfile = 0x0501,
  LoadProfile = 0x0502,
  XTable = 0x1001,
  YTable = 0x1002,
  UpdateWarpTable = 0x1003,
  UniGainTable = 0x1004,
  UniBiasTable = 0x1005,
  RegisterWrite = 0x2001,
  RegisterRead = 0x2002,
  ParameterCommand = 0x3001,
};

enum class ReplyCode : std::uint32_t {
  None = 0x0000,
  Version = 0x0001,
  Information = 0x0002,
  InputResolutionChanged = 0x0004,
  OutputResolutionChanged = 0x0005,
  WarpMapSaved = 0x0401,
  XTableChunkAccepted = 0x1001,
  YTableChunkAccepted = 0x1002,
  WarpTableApplied = 0x1003,
  UniGainChunkAccepted = 0x1004,
  UniBiasChunkAccepted = 0x1005,
  RegisterWriteDone = 0x2001,
  RegisterValues = 0x2002,
  ParameterAccepted = 0x3001,
};

// Little-endian field access. Offsets are compile-time constants of the layout; the helpers
// never look past the report.
std::uint16_t getU16(const Report& report, std::size_t at);
std::uint32_t getU32(const Report& report, std::size_t at);
void putU16(Report& report, std::size_t at, std::uint16_t value);
void putU32(Report& report, std::size_t at, std::uint32_t value);

inline std::uint32_t replyCodeOf(const Report& report) {
  return getU32(report, offset::kWord);
}

// A width and height as the box reports them, shown as "%dx%d".
struct Resolution {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

// Four records (CH 1 first) of width then height, 16 bits each, starting at `at`.
std::array<Resolution, 4> readResolutions(const Report& report, std::size_t at);
void writeResolutions(Report& report, std::size_t at, const std::array<Resolution, 4>& records);

}  // namespace korvel2::link
