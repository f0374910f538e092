// The wall the projectors should fill, in the camera's undistorted picture: a rectangle
// divided into C columns x R rows of tiles, neighbouring tiles overlapping by a fraction F of
// a tile's width (height), and the channel that fills each tile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "warp/warp_status.h"

namespace korvel2::align {

struct WallRect {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

struct WallLayout {
  WallRect wall;
  int columns = 1;
  int rows = 1;
  // 0 <= overlap < 1.
  double overlap = 0.0;
  // The channel (1..4) of each tile, row after row; each channel at most once.
  std::vector<int> tileChannels;
};

struct WallTile {
  int channel = 1;
  int column = 0;
  int row = 0;
  // The tile's rectangle: with W the wall's width, a tile is w = W / (C - (C - 1) F) wide and
  // tile i starts at x0 + i w (1 - F); the same downwards.
  WallRect area;
};

// Checks the layout: a wall of positive size, 1..4 tiles, an overlap in [0, 1), one channel
// 1..4 per tile and none twice. The message says what is wrong.
warp::WarpStatus checkWallLayout(const WallLayout& layout);

// The tiles in row order. The layout must have passed checkWallLayout.
std::vector<WallTile> wallTiles(const WallLayout& layout);

// The tile of `channel`, if it has one.
const WallTile* tileOfChannel(const std::vector<WallTile>& tiles, int channel);

// The channels 1..C*R in order: the tiles' channels when none are given.
std::vector<int> defaultTileChannels(int columns, int rows);

// "1,2,3,4": the channel of each tile, row by row (no spaces needed, none refused).
warp::WarpResult<std::vector<int>> parseTileChannels(std::string_view text);

// "x0,y0,x1,y1" in camera pixels.
warp::WarpResult<WallRect> parseWallRect(std::string_view text);

}  // namespace korvel2::align
