/*
 * Turns a built warp model into mesh text. It takes the final grid's points, then a lattice of
 * table samples, each pairing the output pixel it sits on with the source position its table words
 * give. exportMesh gathers both sets; csv writes them as rows tagged grid or lattice, and obj
 * writes two objects whose vertices are joined into quads. The lattice stops at the channel's
 * output size, so its column and row counts depend on the channel.
 */
#include "mesh_export.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace korvel2::tools {

namespace {

struct MeshPoint {
  int column = 0;
  int row = 0;
  double x = 0;
  double y = 0;
};

// A table word is a position in sixteenths of a pixel; words from 0xC000 up are negative.
double tablePixels(std::int16_t word) {
  const auto bits = static_cast<std::uint16_t>(word);
  // For example, word 0xFFF0 is 65520, minus 0x10000 gives -16 sixteenths, which is -1.0 pixel.
  // Word 0x0028 gives 40/16 = 2.5 pixels. Words from 0x8000 up to 0xBFFF count as positive here.
  const int sixteenths = bits >= 0xC000 ? static_cast<int>(bits) - 0x10000 : bits;
  return sixteenths / 16.0;
}

// The lattice samples that cover the frame: up to the first sample at or beyond its far edge.
int lastSample(int size, int lastInTable) {
  // Rounding up covers a partial last cell. With a spacing of 16, a width of 1920 gives last index
  // 120 (121 columns) and 1080 gives 68, each capped at the table's last index.
  return std::min((size + warp::kSampleSpacing - 1) / warp::kSampleSpacing, lastInTable);
}

std::vector<MeshPoint> gridPoints(const warp::WarpModel& model) {
  std::vector<MeshPoint> points;
  for (int row = 0; row < warp::kGridLines; ++row) {
    for (int column = 0; column < warp::kGridLines; ++column) {
      // FinalGrid is indexed [column][row], but points are pushed row by row so that the OBJ quads
      // can number them row-major.
      const warp::GridPoint& point = model.FinalGrid[column][row];
      points.push_back({column, row, point.x, point.y});
    }
  }
  return points;
}

struct Lattice {
  int columns = 0;
  int rows = 0;
  std::vector<MeshPoint> output;  // the output pixel of each sample, row by row
  std::vector<MeshPoint> source;  // the source position the tables give it, in the same order
};

Lattice latticePoints(const warp::WarpModel& model, int channel) {
  const warp::ChannelWarp& warp = model.channel(channel);
  Lattice lattice;
  // Lattice columns are bounded by kTableRows and rows by kTableRowValues, because each table row
  // holds one column of samples.
  const int lastColumn = lastSample(warp.OutputWidth, warp::kTableRows - 1);
  const int lastRow = lastSample(warp.OutputHeight, warp::kTableRowValues - 1);
  lattice.columns = lastColumn + 1;
  lattice.rows = lastRow + 1;
  for (int row = 0; row <= lastRow; ++row) {
    for (int column = 0; column <= lastColumn; ++column) {
      // Table words run down a column first. Column 2, row 3 is word 2 * kTableRowValues + 3.
      const std::size_t word =
          static_cast<std::size_t>(column) * warp::kTableRowValues + static_cast<std::size_t>(row);
      lattice.output.push_back({column, row, column * 16.0, row * 16.0});
      lattice.source.push_back(
          {column, row, tablePixels(model.XTable[word]), tablePixels(model.YTable[word])});
    }
  }
  return lattice;
}

void append(std::string& out, const char* format, auto... values) {
  char line[160];
  // A negative snprintf result is clamped to zero, so a formatting error appends nothing.
  const int length = std::snprintf(line, sizeof line, format, values...);
  out.append(line, static_cast<std::size_t>(std::max(length, 0)));
}

std::string csv(const std::vector<MeshPoint>& grid, const Lattice& lattice) {
  std::string out = "kind,column,row,x,y,source_x,source_y\n";
  for (const MeshPoint& point : grid) {
    // Grid rows leave both source fields empty so every row has the header's seven fields.
    append(out, "grid,%d,%d,%.2f,%.2f,,\n", point.column, point.row, point.x, point.y);
  }
  for (std::size_t i = 0; i < lattice.output.size(); ++i) {
    const MeshPoint& at = lattice.output[i];
    const MeshPoint& source = lattice.source[i];
    append(out, "lattice,%d,%d,%.0f,%.0f,%.4f,%.4f\n", at.column, at.row, at.x, at.y, source.x,
           source.y);
  }
  return out;
}

// Quads between neighbouring points of a row-major block of vertices numbered from `first`.
void quads(std::string& out, int first, int columns, int rows) {
  for (int row = 0; row + 1 < rows; ++row) {
    for (int column = 0; column + 1 < columns; ++column) {
      // Each face goes top-left, below, below-right, right. A 17 x 17 block yields 16 x 16 = 256
      // quads.
      const int topLeft = first + row * columns + column;
      append(out, "f %d %d %d %d\n", topLeft, topLeft + columns, topLeft + columns + 1,
             topLeft + 1);
    }
  }
}

std::string obj(int channel, const std::vector<MeshPoint>& grid, const Lattice& lattice) {
  std::string out;
  append(out, "# korvel2 mesh of CH %d, output pixels (x right, y down)\n", channel + 1);
  out += "o final_grid\n";
  for (const MeshPoint& point : grid) {
    append(out, "v %.2f %.2f 0\n", point.x, point.y);
  }
  // OBJ vertex numbers start at 1, so the grid's block starts at 1.
  quads(out, 1, warp::kGridLines, warp::kGridLines);
  out += "o table_lattice\n";
  // Only the source positions become vertices, joined in the lattice's column and row order.
  for (const MeshPoint& point : lattice.source) {
    append(out, "v %.4f %.4f 0\n", point.x, point.y);
  }
  // The lattice's vertices follow the grid's in the same file. With 289 grid points, its first
  // vertex is number 290.
  quads(out, static_cast<int>(grid.size()) + 1, lattice.columns, lattice.rows);
  return out;
}

}  // namespace

std::string exportMesh(const warp::WarpModel& model, int channel, MeshFormat format) {
  const std::vector<MeshPoint> grid = gridPoints(model);
  const Lattice lattice = latticePoints(model, channel);
  return format == MeshFormat::Csv ? csv(grid, lattice) : obj(channel, grid, lattice);
}

}  // namespace korvel2::tools
