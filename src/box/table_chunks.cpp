/*
 * Builds and reads the link's fixed-layout reports. Short commands put a command word and one or
 * two byte parameters into a caller's report. The table transfers split a warp table into row
 * chunks and a uniformity table into byte chunks. Writers set only their own bytes, so a report
 * reused across chunks keeps whatever they leave unset. The read functions are the box's side:
 * each stores a received chunk at its place in the table and drops anything that would fall
 * outside it.
 */
#include "box/table_chunks.h"

#include <algorithm>
#include <cstring>

namespace korvel2::box {

using link::CommandWord;
using link::Report;
namespace offset = link::offset;
namespace field = link::field;
using link::kUniformityChunkBytes;
using link::kUniformityChunks;
using link::kUniformityLastChunkBytes;
using link::kWarpRowBytes;
using link::kWarpRowsPerChunk;
using link::kWarpTableColumns;
using link::kWarpTableRows;
using link::putU32;
using link::UniformityTable;
using link::WarpTable;

void writeCommandWord(Report& report, CommandWord word) {
  report[offset::kReportId] = 0;
  putU32(report, offset::kWord, static_cast<std::uint32_t>(word));
}

void writeChannelCommand(Report& report, CommandWord word, std::uint8_t channel) {
  writeCommandWord(report, word);
  report[offset::kChannel] = channel;
}

void writeChannelCommand(Report& report, CommandWord word, std::uint8_t channel,
                         std::uint8_t param) {
  writeChannelCommand(report, word, channel);
  report[offset::kParam1] = param;
}

void writeWarpChunk(Report& report, CommandWord word, const WarpTable& table, int firstRow) {
  writeCommandWord(report, word);
  report[field::warp_chunk::kFirstRow] = static_cast<std::uint8_t>(firstRow & 0xFF);
  // The count byte depends on firstRow alone and is written even when fewer rows are copied below:
  // firstRow 120 gives 3, and 121 gives 2.
  report[field::warp_chunk::kRowCount] = firstRow <= 120 ? 3 : 2;
  const int rowsLeft = static_cast<int>(kWarpTableRows) - firstRow;
  // The copy is limited to kWarpRowsPerChunk rows and to the rows left from firstRow to the
  // table's end. A negative firstRow, or one at or past kWarpTableRows, copies none, so the memcpy
  // stays inside the table.
  const int rows = firstRow < 0 ? 0 : std::clamp(rowsLeft, 0, static_cast<int>(kWarpRowsPerChunk));
  if (rows > 0) {
    std::memcpy(report.data() + field::warp_chunk::kRows,
                table.data() + firstRow * kWarpTableColumns,
                static_cast<std::size_t>(rows) * kWarpRowBytes);
  }
}

void writeApplyWarpTable(Report& report, std::uint32_t channel) {
  writeCommandWord(report, CommandWord::UpdateWarpTable);
  putU32(report, field::apply_warp_table::kChannel, channel);
}

std::size_t uniformityChunkBytes(int chunk) {
  if (chunk < 0 || chunk >= static_cast<int>(kUniformityChunks)) {
    return 0;
  }
  // Only the last chunk is shorter; offsets are still chunk × kUniformityChunkBytes, so with
  // 480-byte chunks chunk 5 begins at 2400.
  return chunk + 1 < static_cast<int>(kUniformityChunks) ? kUniformityChunkBytes
                                                         : kUniformityLastChunkBytes;
}

namespace {
void copyUniformityChunk(Report& report, const UniformityTable& table, int chunk) {
  const std::size_t bytes = uniformityChunkBytes(chunk);
  if (bytes == 0) {
    return;
  }
  const auto* source = reinterpret_cast<const std::uint8_t*>(table.data());
  std::memcpy(report.data() + field::uniformity_chunk::kData,
              source + static_cast<std::size_t>(chunk) * kUniformityChunkBytes, bytes);
}
}  // namespace

void writeUniGainChunk(Report& report, const UniformityTable& table, int chunk) {
  writeCommandWord(report, CommandWord::UniGainTable);
  report[field::uniformity_chunk::kChunk] = static_cast<std::uint8_t>(chunk & 0xFF);
  copyUniformityChunk(report, table, chunk);
}

void writeUniBiasChunk(Report& report, const UniformityTable& table, int chunk,
                       std::int32_t enable) {
  // The clear runs from the data offset to the report's end before the word and chunk are set, so
  // no leftover of an earlier chunk, enable byte included, reaches this one.
  std::fill(report.begin() + field::uniformity_chunk::kData, report.end(), 0);
  writeCommandWord(report, CommandWord::UniBiasTable);
  report[field::uniformity_chunk::kChunk] = static_cast<std::uint8_t>(chunk & 0xFF);
  copyUniformityChunk(report, table, chunk);
  if (chunk + 1 == static_cast<int>(kUniformityChunks)) {
    report[field::uniformity_chunk::kEnable] = static_cast<std::uint8_t>(enable & 0xFF);
  }
}

void readWarpChunk(const Report& report, WarpTable& table) {
  const int firstRow = report[field::warp_chunk::kFirstRow];
  // The count byte is capped at kWarpRowsPerChunk. firstRow is a byte from 0 to 255, so the
  // destination offset is never negative.
  const int rows = std::min<int>(report[field::warp_chunk::kRowCount], kWarpRowsPerChunk);
  const int rowsThatFit = std::min(rows, static_cast<int>(kWarpTableRows) - firstRow);
  if (rowsThatFit <= 0) {
    return;
  }
  std::memcpy(table.data() + firstRow * kWarpTableColumns, report.data() + field::warp_chunk::kRows,
              static_cast<std::size_t>(rowsThatFit) * kWarpRowBytes);
}

void readUniformityChunk(const Report& report, UniformityTable& table) {
  const int chunk = report[field::uniformity_chunk::kChunk];
  const std::size_t bytes = uniformityChunkBytes(chunk);
  if (bytes == 0) {
    return;
  }
  auto* target = reinterpret_cast<std::uint8_t*>(table.data());
  // Each chunk lands at chunk × kUniformityChunkBytes, the same offset copyUniformityChunk reads
  // from. A table sent chunk by chunk therefore rebuilds at the same byte positions.
  std::memcpy(target + static_cast<std::size_t>(chunk) * kUniformityChunkBytes,
              report.data() + field::uniformity_chunk::kData, bytes);
}

}  // namespace korvel2::box
