/*
 * Builds and keeps the picture the warp samples. The card is drawn unzoomed once, and per-axis
 * maps from the zoom and pan copy it into picture_, or a pattern fills it with one colour. update
 * rebuilds only when kind, channel, size, pattern or zoom change, then erases the old cursor
 * square and draws the new one. Erasing reads through underlying, which uses the same maps, so
 * erased pixels match the rebuilt ones.
 */
#include "view/warp_input.h"

#include <algorithm>

namespace korvel2::view {
namespace {

constexpr int kMaxZoomStep = 14;

// The video-wall zoom along one axis: warp input position p shows source position
// (p + pan * size) / (zoom + 1), the pan-th of zoom + 1 equal parts, enlarged.
void zoomMap(int size, int zoom, int pan, int stride, std::vector<int>& map) {
  zoom = std::clamp(zoom, 0, kMaxZoomStep);
  // Pan can name only one of the zoom + 1 parts.
  pan = std::clamp(pan, 0, zoom);
  map.resize(static_cast<std::size_t>(size));
  for (int p = 0; p < size; ++p) {
    // Example: size 1920, zoom 1, pan 1 maps p = 0 to 960 and p = 1919 to 1919, the right half
    // enlarged twice. The long long keeps pan * size from overflowing.
    const long long source = (p + static_cast<long long>(pan) * size) / (zoom + 1);
    // Columns use stride 1; rows use the card width, so the row map holds the index of each row's
    // first pixel.
    map[static_cast<std::size_t>(p)] = static_cast<int>(source) * stride;
  }
}

bool onCursorOutline(int dx, int dy) {
  const bool inBox = dx >= 0 && dx < kCursorSize && dy >= 0 && dy < kCursorSize;
  const bool inHole = dx >= kCursorLine && dx < kCursorSize - kCursorLine && dy >= kCursorLine &&
                      dy < kCursorSize - kCursorLine;
  // A 16-pixel box minus its inner 12-pixel hole leaves a 2-pixel outline.
  return inBox && !inHole;
}

}  // namespace

const Picture& WarpInput::update(const ChannelOutput& output, SourcePicture kind) {
  Content content{kind, output.channel, output.width, output.height,
                  patternColour(output.patternCode), output.videoWall};
  // Overlap is zeroed so that it alone never forces a rebuild.
  content.zoom.overlap = {};
  if (content.pattern) {
    // A pattern covers the card whatever the zoom: one picture for any of them.
    content.kind = SourcePicture::TestCard;
    // With a pattern, kind, channel and zoom are fixed, so switching any of them while the pattern
    // stays causes no rebuild.
    content.channel = -1;
    content.zoom = {};
  }
  if (content_ != content) {
    rebuild(content);
  }
  if (drawnCursor_ != output.cursor) {
    // The old square is erased before the new one is drawn, so an overlapping new square is not
    // wiped. After a rebuild drawnCursor_ is empty, so nothing is erased from the fresh picture.
    if (drawnCursor_.shown) {
      paintCursorSquare(drawnCursor_, false);
    }
    if (output.cursor.shown) {
      paintCursorSquare(output.cursor, true);
    }
    drawnCursor_ = output.cursor;
  }
  return picture_;
}

void WarpInput::rebuild(const Content& content) {
  // The card is redrawn only when its kind, channel or size changed or a pattern preceded it; a
  // zoom or pan change only redoes the copy.
  const bool sameCard = content_ && !content.pattern && !content_->pattern &&
                        content_->kind == content.kind && content_->channel == content.channel &&
                        content_->width == content.width && content_->height == content.height;
  content_ = content;
  drawnCursor_ = {};
  picture_.resize(content.width, content.height);
  if (content.pattern) {
    std::fill(picture_.pixels.begin(), picture_.pixels.end(), packPixel(*content.pattern));
    return;
  }
  if (!sameCard) {
    // The card is drawn with the one-based channel number.
    card_ = drawSourcePicture(content.kind, content.width, content.height, content.channel + 1);
  }
  zoomMap(content.width, content.zoom.hZoom, content.zoom.hPan, 1, sourceColumn_);
  zoomMap(content.height, content.zoom.vZoom, content.zoom.vPan, content.width, sourceRowBase_);
  for (int y = 0; y < content.height; ++y) {
    Pixel* row = picture_.row(y);
    const Pixel* cardRow = card_.pixels.data() + sourceRowBase_[static_cast<std::size_t>(y)];
    for (int x = 0; x < content.width; ++x) {
      row[x] = cardRow[sourceColumn_[static_cast<std::size_t>(x)]];
    }
  }
}

Pixel WarpInput::underlying(int x, int y) const {
  // Callers reach this only after update has set content_.
  if (content_->pattern) {
    return packPixel(*content_->pattern);
  }
  return card_.pixels[static_cast<std::size_t>(sourceRowBase_[static_cast<std::size_t>(y)] +
                                               sourceColumn_[static_cast<std::size_t>(x)])];
}

void WarpInput::paintCursorSquare(const BoxCursor& cursor, bool drawCursor) {
  const Pixel cursorPixel = packPixel(cursor.colour);
  // The square is clipped to the picture, because a cursor near an edge may lie partly outside it.
  const int firstX = std::max(cursor.x, 0);
  const int endX = std::min(cursor.x + kCursorSize, picture_.width);
  const int firstY = std::max(cursor.y, 0);
  const int endY = std::min(cursor.y + kCursorSize, picture_.height);
  for (int y = firstY; y < endY; ++y) {
    for (int x = firstX; x < endX; ++x) {
      if (onCursorOutline(x - cursor.x, y - cursor.y)) {
        picture_.row(y)[x] = drawCursor ? cursorPixel : underlying(x, y);
      }
    }
  }
}

}  // namespace korvel2::view
