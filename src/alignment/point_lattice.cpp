/*
 * Parses a lattice written as COLUMNSxROWS and expands a lattice into grid positions. Counts are
 * accepted only when the points fall on whole grid lines, which latticePoints relies on for its
 * steps.
 */
#include "alignment/point_lattice.h"

#include <charconv>
#include <string>

namespace korvel2::alignment {

namespace {

// Counts whose points land on whole grid lines: (count - 1) divides the 16 gaps.
bool fitsTheGrid(int count) {
  // With 17 lines, count 5 gives 16 % 4 == 0 and fits, while count 4 gives 16 % 3 == 1 and is
  // refused. count >= 2 is checked first, so count - 1 is never zero.
  return count >= 2 && count <= warp::kGridLines && (warp::kGridLines - 1) % (count - 1) == 0;
}

bool parseCount(std::string_view text, int& count) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, count);
  // The whole text must be one int: "9a" and "" fail, and a negative count parses but fails
  // fitsTheGrid.
  return error == std::errc() && last == end && !text.empty();
}

}  // namespace

warp::WarpResult<PointLattice> parsePointLattice(std::string_view text) {
  // The first 'x' splits columns from rows, so "9x9x9" fails because "9x9" is not a whole number.
  const std::size_t cross = text.find('x');
  PointLattice lattice;
  if (cross == std::string_view::npos || !parseCount(text.substr(0, cross), lattice.columns) ||
      !parseCount(text.substr(cross + 1), lattice.rows)) {
    return warp::WarpStatus::failure("points \"" + std::string(text) +
                                     "\" is not COLUMNSxROWS, e.g. 9x9");
  }
  if (!fitsTheGrid(lattice.columns) || !fitsTheGrid(lattice.rows)) {
    return warp::WarpStatus::failure("points " + std::string(text) +
                                     ": each count must be 2, 3, 5, 9 or 17, so the points lie "
                                     "on the grid's lines");
  }
  return lattice;
}

std::vector<warp::CursorPosition> latticePoints(const PointLattice& lattice) {
  std::vector<warp::CursorPosition> points;
  // For example, 5 columns give a step of 16 / 4 = 4, which yields columns 0, 4, 8, 12 and 16.
  const int columnStep = (warp::kGridLines - 1) / (lattice.columns - 1);
  const int rowStep = (warp::kGridLines - 1) / (lattice.rows - 1);
  for (int row = 0; row < warp::kGridLines; row += rowStep) {
    for (int column = 0; column < warp::kGridLines; column += columnStep) {
      points.push_back({column, row});
    }
  }
  return points;
}

}  // namespace korvel2::alignment
