#include "view/channel_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "view/box_output.h"
#include "view/table_lattice.h"
#include "view/tone_model.h"
#include "view/warp_input.h"

namespace korvel2::view {
namespace {

// The positions of `count` picture pixels spread over `size` output pixels: the output pixel
// under each picture pixel's centre.
void samplePositions(int count, int size, std::vector<int>& positions) {
  positions.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    positions[static_cast<std::size_t>(i)] = static_cast<int>((2LL * i + 1) * size / (2LL * count));
  }
}

// Source positions in whole pixels along one interpolated lattice row for every output pixel
// 0..16 * cells - 1: within a 16-pixel cell the position grows by a constant step, so there
// is no division, no modulo and no branch per pixel.
void positionsPerCell(const LatticeRow& lattice, int cells, std::int32_t* positions) {
  for (int r = 0; r < cells; ++r) {
    const std::int32_t start = kLatticeSpacing * lattice[static_cast<std::size_t>(r)] + 2048;
    const std::int32_t step =
        lattice[static_cast<std::size_t>(r) + 1] - lattice[static_cast<std::size_t>(r)];
    std::int32_t* cell = positions + static_cast<std::ptrdiff_t>(r) * kLatticeSpacing;
    for (int i = 0; i < kLatticeSpacing; ++i) {
      cell[i] = (start + i * step) >> 12;
    }
  }
}

// The same for chosen output pixels: the cell and the place inside it of each picture column
// are worked out once per frame.
void positionsPerColumn(const LatticeRow& lattice, std::span<const std::int32_t> cell,
                        std::span<const std::int32_t> within, std::int32_t* positions) {
  for (std::size_t c = 0; c < cell.size(); ++c) {
    const auto r = static_cast<std::size_t>(cell[c]);
    const std::int32_t i = within[c];
    positions[c] = ((kLatticeSpacing - i) * lattice[r] + i * lattice[r + 1] + 2048) >> 12;
  }
}

// One picture row from the warp input: positions outside it are black.
void fetchRow(const Picture& input, const std::int32_t* sx, const std::int32_t* sy, int count,
              Pixel* out) {
  const auto width = static_cast<unsigned>(input.width);
  const auto height = static_cast<unsigned>(input.height);
  const Pixel* pixels = input.pixels.data();
  for (int c = 0; c < count; ++c) {
    const bool inside = static_cast<unsigned>(sx[c]) < width && static_cast<unsigned>(sy[c]) < height;
    const std::size_t at = inside ? static_cast<std::size_t>(sy[c]) * width + static_cast<unsigned>(sx[c]) : 0;
    const Pixel pixel = pixels[at];
    out[c] = inside ? pixel : kBlack;
  }
}

}  // namespace

PictureSize scaledSize(int width, int height, double scale) {
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

struct ChannelRenderer::State {
  WarpInput input;
  DecodedTable xTable{};
  DecodedTable yTable{};
  std::vector<int> columns;  // output x of each picture column
  std::vector<int> rows;     // output y of each picture row
  std::vector<std::int32_t> columnCell;    // lattice cell of each picture column
  std::vector<std::int32_t> columnWithin;  // its place inside the cell, 0..15
  std::vector<std::int32_t> sourceX;       // one row's source positions
  std::vector<std::int32_t> sourceY;
  LatticeRow latticeX{};
  LatticeRow latticeY{};
  ToneModel tone;
};

ChannelRenderer::ChannelRenderer() : state_(std::make_unique<State>()) {}
ChannelRenderer::~ChannelRenderer() = default;
ChannelRenderer::ChannelRenderer(ChannelRenderer&&) noexcept = default;
ChannelRenderer& ChannelRenderer::operator=(ChannelRenderer&&) noexcept = default;

Picture ChannelRenderer::render(const ChannelOutput& output, const RenderOptions& options) {
  Picture picture;
  render(output, picture, options);
  return picture;
}

void ChannelRenderer::render(const ChannelOutput& output, Picture& picture,
                             const RenderOptions& options) {
  const int width = output.width;
  const int height = output.height;
  if (!isRenderableResolution(width, height)) {
    throw std::invalid_argument("a channel of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels lies beyond the warp tables");
  }
  if (!(options.scale > 0.0 && options.scale <= 1.0)) {
    throw std::invalid_argument("the view scale must lie in (0, 1]");
  }
  State& state = *state_;
  const PictureSize size = scaledSize(width, height, options.scale);
  picture.resize(size.width, size.height);
  samplePositions(size.width, width, state.columns);
  samplePositions(size.height, height, state.rows);
  decodeTable(output.xTable, state.xTable);
  decodeTable(output.yTable, state.yTable);
  const Picture& input = state.input.update(output, options.source);

  // Every output pixel of a row (the whole picture at scale 1) goes cell by cell; otherwise
  // each picture column looks up its own cell.
  const bool everyColumn = size.width == width;
  const int cells = (width + kLatticeSpacing - 1) / kLatticeSpacing;
  const int lastLatticeRow = (width - 1) / kLatticeSpacing + 1;
  const auto rowLength = static_cast<std::size_t>(everyColumn ? cells * kLatticeSpacing : size.width);
  state.sourceX.resize(rowLength);
  state.sourceY.resize(rowLength);
  if (!everyColumn) {
    state.columnCell.resize(state.columns.size());
    state.columnWithin.resize(state.columns.size());
    for (std::size_t c = 0; c < state.columns.size(); ++c) {
      state.columnCell[c] = state.columns[c] / kLatticeSpacing;
      state.columnWithin[c] = state.columns[c] % kLatticeSpacing;
    }
  }

  ToneModel& tone = state.tone;
  if (options.tone) {
    tone.prepare(output, state.columns, state.rows);
  }
  for (int row = 0; row < size.height; ++row) {
    const int y = state.rows[static_cast<std::size_t>(row)];
    interpolateLatticeRow(state.xTable, y, lastLatticeRow, state.latticeX);
    interpolateLatticeRow(state.yTable, y, lastLatticeRow, state.latticeY);
    if (everyColumn) {
      positionsPerCell(state.latticeX, cells, state.sourceX.data());
      positionsPerCell(state.latticeY, cells, state.sourceY.data());
    } else {
      positionsPerColumn(state.latticeX, state.columnCell, state.columnWithin, state.sourceX.data());
      positionsPerColumn(state.latticeY, state.columnCell, state.columnWithin, state.sourceY.data());
    }
    Pixel* out = picture.row(row);
    fetchRow(input, state.sourceX.data(), state.sourceY.data(), size.width, out);
    if (options.tone && !tone.neutral()) {
      tone.applyToRow(row, std::span<Pixel>(out, static_cast<std::size_t>(size.width)));
    }
  }
}

void ChannelRenderer::tone(const ChannelOutput& output, Picture& picture) {
  State& state = *state_;
  samplePositions(picture.width, output.width, state.columns);
  samplePositions(picture.height, output.height, state.rows);
  state.tone.prepare(output, state.columns, state.rows);
  if (state.tone.neutral()) {
    return;
  }
  for (int row = 0; row < picture.height; ++row) {
    state.tone.applyToRow(row, std::span<Pixel>(picture.row(row), static_cast<std::size_t>(picture.width)));
  }
}

}  // namespace korvel2::view
