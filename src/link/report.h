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

// Byte offsets shared by output and input reports.
namespace offset {
inline constexpr std::size_t kReportId = 0;
inline constexpr std::size_t kWord = 5;      // command word / reply code, 32 bits
inline constexpr std::size_t kChannel = 9;   // channel, chunk number or first version byte
inline constexpr std::size_t kParam1 = 10;   // row count, slot, profile, pair count, ...
inline constexpr std::size_t kParam2 = 11;   // bank of a register read; BoxType low byte
inline constexpr std::size_t kPayload = 33;  // payload area 33..512
inline constexpr std::size_t kLast = 512;    // last byte; uniformity enable in the last bias chunk
inline constexpr std::size_t kInputResolutions = 65;  // input records of the information reply
}  // namespace offset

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
