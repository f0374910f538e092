// Report layouts of the chunked table transfers and the other fixed command words.
#pragma once

#include <cstdint>

#include "link/link_tables.h"
#include "link/report.h"

namespace korvel2::box {

// Writes only report ID and command word; every other byte keeps its earlier contents.
void writeCommandWord(link::Report& report, link::CommandWord word);

// Command word, byte 9 and byte 10 (the common shape of most short commands).
void writeChannelCommand(link::Report& report, link::CommandWord word, std::uint8_t channel);
void writeChannelCommand(link::Report& report, link::CommandWord word, std::uint8_t channel,
                         std::uint8_t param);

// 0x1001 / 0x1002: byte 9 = first row (low 8 bits), byte 10 = 3, or 2 above row 120, and the
// rows from `firstRow` at 33. Only rows that exist in the table are copied; the payload bytes
// after them keep their earlier contents.
void writeWarpChunk(link::Report& report, link::CommandWord word, const link::WarpTable& table,
                    int firstRow);

// 0x1003: the channel as an unsigned 32-bit number at bytes 9..12.
void writeApplyWarpTable(link::Report& report, std::uint32_t channel);

// 0x1004: byte 9 = chunk and 480 bytes (320 in chunk 5) of the table at 33; the rest of the
// payload keeps what the previous chunk left.
void writeUniGainChunk(link::Report& report, const link::UniformityTable& table, int chunk);

// 0x1005: payload cleared, byte 9 = chunk, the table bytes at 33 and, in chunk 5, byte 512 =
// the low byte of the enable value.
void writeUniBiasChunk(link::Report& report, const link::UniformityTable& table, int chunk,
                       std::int32_t enable);

// The box's side of the chunks above.
// 0x1001 / 0x1002: the rows the chunk carries (at most three) stored into `table` from its
// first row on; rows past the table's end are ignored.
void readWarpChunk(const link::Report& report, link::WarpTable& table);
// 0x1004 / 0x1005: the chunk's table bytes stored at its place in `table`; a chunk number past
// the last changes nothing.
void readUniformityChunk(const link::Report& report, link::UniformityTable& table);

// Table bytes a uniformity chunk carries: 480 for chunks 0..4, 320 for chunk 5, 0 otherwise.
std::size_t uniformityChunkBytes(int chunk);

}  // namespace korvel2::box
