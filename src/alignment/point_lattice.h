// Which grid points an alignment captures: a lattice of C x R points spread evenly over the
// channel's 17 x 17 grid lines ("9x9" takes lines 0, 2, …, 16 both ways; "17x17" every point).
#pragma once

#include <string_view>
#include <vector>

#include "warp/warp_geometry.h"
#include "warp/warp_status.h"

namespace korvel2::alignment {

struct PointLattice {
  // Points across and down: 2, 3, 5, 9 or 17, so that they fall on whole grid lines.
  int columns = 9;
  int rows = 9;
  friend bool operator==(const PointLattice&, const PointLattice&) = default;
};

// "9x9", "17x17", "5x3": the lattice, or a message naming the counts allowed.
warp::WarpResult<PointLattice> parsePointLattice(std::string_view text);

// The lattice's grid points, row after row, left to right.
std::vector<warp::CursorPosition> latticePoints(const PointLattice& lattice);

}  // namespace korvel2::alignment
