#include "view/channel_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "view/box_output.h"
#include "view/table_lattice.h"
#include "view/tone_model.h"

namespace korvel2::view {
namespace {

// The cursor: a 16 x 16 pixel square outline, 2 pixels wide, its top-left corner where the
// program placed it (8 pixels up and left of an inner grid point, so centred on the point).
constexpr unsigned kCursorSize = 16;
constexpr unsigned kCursorLine = 2;
constexpr int kMaxZoomStep = 14;

// The positions of `count` picture pixels spread over `size` output pixels: the output pixel
// under each picture pixel's centre.
void samplePositions(int count, int size, std::vector<int>& positions) {
  positions.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    positions[static_cast<std::size_t>(i)] = static_cast<int>((2LL * i + 1) * size / (2LL * count));
  }
}

// The video-wall zoom along one axis: warp input position p shows source position
// (p + pan * size) / (zoom + 1), the pan-th of zoom + 1 equal parts, enlarged.
void zoomMap(int size, int zoom, int pan, int stride, std::vector<int>& map) {
  zoom = std::clamp(zoom, 0, kMaxZoomStep);
  pan = std::clamp(pan, 0, zoom);
  map.resize(static_cast<std::size_t>(size));
  for (int p = 0; p < size; ++p) {
    const long long source = (p + static_cast<long long>(pan) * size) / (zoom + 1);
    map[static_cast<std::size_t>(p)] = static_cast<int>(source) * stride;
  }
}

// A rectangle that no position hits, for a hidden cursor.
constexpr int kNoCursor = -(1 << 20);

}  // namespace

PictureSize scaledSize(int width, int height, double scale) {
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

struct ChannelRenderer::State {
  // The source picture, kept until the channel, its size or the kind changes.
  std::optional<SourcePicture> sourceKind;
  int sourceChannel = -1;
  Picture source;

  DecodedTable xTable{};
  DecodedTable yTable{};
  std::vector<int> columns;        // output x of each picture column
  std::vector<int> rows;           // output y of each picture row
  std::vector<int> sourceColumn;   // warp input x -> source picture column
  std::vector<int> sourceRowBase;  // warp input y -> index of the source picture row
  LatticeRow latticeX{};
  LatticeRow latticeY{};
  ToneModel tone;

  const Picture& sourcePicture(SourcePicture kind, int width, int height, int channel) {
    if (sourceKind != kind || sourceChannel != channel || source.width != width ||
        source.height != height) {
      source = drawSourcePicture(kind, width, height, channel + 1);
      sourceKind = kind;
      sourceChannel = channel;
    }
    return source;
  }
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

  const std::optional<Rgb> pattern = patternColour(output.patternCode);
  const Pixel* source = nullptr;
  if (!pattern) {
    source = state.sourcePicture(options.source, width, height, output.channel).pixels.data();
    zoomMap(width, output.videoWall.hZoom, output.videoWall.hPan, 1, state.sourceColumn);
    zoomMap(height, output.videoWall.vZoom, output.videoWall.vPan, width, state.sourceRowBase);
  }
  const Pixel patternPixel = pattern ? packPixel(*pattern) : kBlack;
  const Pixel cursorPixel = packPixel(output.cursor.colour);
  const int cursorX = output.cursor.shown ? output.cursor.x : kNoCursor;
  const int cursorY = output.cursor.shown ? output.cursor.y : kNoCursor;
  const auto onCursor = [&](int x, int y) {
    const auto dx = static_cast<unsigned>(x - cursorX);
    const auto dy = static_cast<unsigned>(y - cursorY);
    const bool inBox = dx < kCursorSize && dy < kCursorSize;
    const bool inHole = dx - kCursorLine < kCursorSize - 2 * kCursorLine &&
                        dy - kCursorLine < kCursorSize - 2 * kCursorLine;
    return inBox && !inHole;
  };

  ToneModel& tone = state.tone;
  tone.prepare(output, state.columns, state.rows);
  const auto sourceWidth = static_cast<unsigned>(width);
  const auto sourceHeight = static_cast<unsigned>(height);
  const int lastLatticeRow = (width - 1) / kLatticeSpacing + 1;

  for (int row = 0; row < size.height; ++row) {
    const int y = state.rows[static_cast<std::size_t>(row)];
    interpolateLatticeRow(state.xTable, y, lastLatticeRow, state.latticeX);
    interpolateLatticeRow(state.yTable, y, lastLatticeRow, state.latticeY);
    Pixel* out = picture.row(row);
    for (int column = 0; column < size.width; ++column) {
      const int x = state.columns[static_cast<std::size_t>(column)];
      const int sx = samplePixel(state.latticeX, x);
      const int sy = samplePixel(state.latticeY, x);
      Pixel pixel = kBlack;
      if (static_cast<unsigned>(sx) < sourceWidth && static_cast<unsigned>(sy) < sourceHeight) {
        if (onCursor(sx, sy)) {
          pixel = cursorPixel;
        } else if (source != nullptr) {
          pixel = source[state.sourceRowBase[static_cast<std::size_t>(sy)] +
                         state.sourceColumn[static_cast<std::size_t>(sx)]];
        } else {
          pixel = patternPixel;
        }
      }
      out[column] = pixel;
    }
    if (!tone.neutral()) {
      tone.applyToRow(row, std::span<Pixel>(out, static_cast<std::size_t>(size.width)));
    }
  }
}

}  // namespace korvel2::view
