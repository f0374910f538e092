/*
 * Reads, checks and splits the wall layout. It parses the wall rectangle and the tile-to-channel
 * list from comma-separated text, checks a layout against the box's four channels, and divides the
 * wall into overlapping tiles in row order. Parsing checks only the number syntax, while
 * checkWallLayout enforces ranges, sizes and uniqueness. wallTiles relies on that check having
 * passed, because its divisions and indexing assume at least one tile, an overlap below 1 and one
 * channel per tile.
 */
#include "align/wall_layout.h"

#include <charconv>
#include <cmath>
#include <set>

namespace korvel2::align {

namespace {

constexpr int kMaxChannels = 4;

// The comma-separated fields of `text`, spaces around each trimmed.
std::vector<std::string_view> splitFields(std::string_view text) {
  // An empty text gives one empty field, and "1,,2" gives an empty middle field, which parseNumber
  // then refuses. Only spaces are trimmed, not tabs.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string_view field = text.substr(start, comma == std::string_view::npos ? text.npos
                                                                                : comma - start);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    fields.push_back(field);
    if (comma == std::string_view::npos) {
      return fields;
    }
    start = comma + 1;
  }
}

template <typename T>
bool parseNumber(std::string_view field, T& out) {
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, out);
  // from_chars must consume the whole field: "3x" stops early and fails, an empty field fails, and
  // a leading '+' is not accepted.
  return error == std::errc() && stop == end && !field.empty();
}

}  // namespace

warp::WarpStatus checkWallLayout(const WallLayout& layout) {
  const WallRect& w = layout.wall;
  // The condition is written negated so that NaN corners also fail. A positive width means x0 <
  // x1.
  if (!(std::isfinite(w.x0) && std::isfinite(w.y0) && std::isfinite(w.x1) &&
        std::isfinite(w.y1) && w.width() > 0.0 && w.height() > 0.0)) {
    return warp::WarpStatus::failure(
        "the wall needs x0 < x1 and y0 < y1 (its top-left and bottom-right corners)");
  }
  if (layout.columns < 1 || layout.rows < 1 || layout.columns * layout.rows > kMaxChannels) {
    return warp::WarpStatus::failure("a wall of " + std::to_string(layout.columns) + " x " +
                                     std::to_string(layout.rows) +
                                     " tiles does not fit the box's 4 channels");
  }
  // The negated form also refuses a NaN overlap.
  if (!(layout.overlap >= 0.0 && layout.overlap < 1.0)) {
    return warp::WarpStatus::failure("the overlap must lie in 0..1 (a fraction of a tile), "
                                     "below 1");
  }
  const auto tileCount = static_cast<std::size_t>(layout.columns * layout.rows);
  if (layout.tileChannels.size() != tileCount) {
    return warp::WarpStatus::failure(std::to_string(layout.tileChannels.size()) +
                                     " channels given for " + std::to_string(tileCount) +
                                     " tiles");
  }
  std::set<int> seen;
  for (const int channel : layout.tileChannels) {
    if (channel < 1 || channel > kMaxChannels) {
      return warp::WarpStatus::failure("channel " + std::to_string(channel) +
                                       " does not exist (1..4)");
    }
    // insert reports false for a channel already in the set, which is a duplicate.
    if (!seen.insert(channel).second) {
      return warp::WarpStatus::failure("channel " + std::to_string(channel) +
                                       " is given for two tiles");
    }
  }
  return warp::WarpStatus::success();
}

std::vector<WallTile> wallTiles(const WallLayout& layout) {
  const double f = layout.overlap;
  // Example: W = 1000, C = 2, F = 0.2 gives w = 1000 / 1.8 ≈ 555.6. Tile 1 then starts at x0 +
  // 555.6 × 0.8 ≈ 444.4 and ends at x0 + 1000, so the last tile ends exactly on the wall's right
  // edge.
  const double tileWidth = layout.wall.width() / (layout.columns - (layout.columns - 1) * f);
  const double tileHeight = layout.wall.height() / (layout.rows - (layout.rows - 1) * f);
  std::vector<WallTile> tiles;
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      WallTile tile;
      // tileChannels is in row order, so a tile's channel is at row × columns + column.
      // checkWallLayout guarantees the vector has exactly that many entries.
      tile.channel = layout.tileChannels[static_cast<std::size_t>(row * layout.columns + column)];
      tile.column = column;
      tile.row = row;
      tile.area.x0 = layout.wall.x0 + column * tileWidth * (1.0 - f);
      tile.area.y0 = layout.wall.y0 + row * tileHeight * (1.0 - f);
      tile.area.x1 = tile.area.x0 + tileWidth;
      tile.area.y1 = tile.area.y0 + tileHeight;
      tiles.push_back(tile);
    }
  }
  return tiles;
}

const WallTile* tileOfChannel(const std::vector<WallTile>& tiles, int channel) {
  for (const WallTile& tile : tiles) {
    if (tile.channel == channel) {
      // The returned pointer points into `tiles` and stays valid only while that vector lives
      // unchanged. The first match wins.
      return &tile;
    }
  }
  return nullptr;
}

std::vector<int> defaultTileChannels(int columns, int rows) {
  std::vector<int> channels;
  // A 2 x 2 wall gives 1,2,3,4. A zero or negative product gives an empty list.
  for (int i = 1; i <= columns * rows; ++i) {
    channels.push_back(i);
  }
  return channels;
}

warp::WarpResult<std::vector<int>> parseTileChannels(std::string_view text) {
  std::vector<int> channels;
  for (const std::string_view field : splitFields(text)) {
    int channel = 0;
    // No range check happens here: "7" parses and is refused later by checkWallLayout.
    if (!parseNumber(field, channel)) {
      return warp::WarpStatus::failure("\"" + std::string(field) +
                                       "\" is not a channel number (tiles are given as 1,2,3,4)");
    }
    channels.push_back(channel);
  }
  return channels;
}

warp::WarpResult<WallRect> parseWallRect(std::string_view text) {
  const std::vector<std::string_view> fields = splitFields(text);
  double values[4] = {};
  if (fields.size() != 4) {
    return warp::WarpStatus::failure("the wall is given as x0,y0,x1,y1 (four numbers)");
  }
  for (std::size_t i = 0; i < 4; ++i) {
    // from_chars accepts "inf" and "nan" for doubles, so finiteness is checked separately.
    if (!parseNumber(fields[i], values[i]) || !std::isfinite(values[i])) {
      return warp::WarpStatus::failure("\"" + std::string(fields[i]) + "\" is not a number");
    }
  }
  // The corners are not ordered here; checkWallLayout requires x0 < x1 and y0 < y1.
  return WallRect{values[0], values[1], values[2], values[3]};
}

}  // namespace korvel2::align
