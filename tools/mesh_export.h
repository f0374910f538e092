// A channel's warp as a mesh, for other programs: the final grid (17 x 17 points where a table
// build puts the grid, in output pixels) and the dense lattice of its tables (one sample every
// 16 output pixels and the source position the box takes for it, in pixels). Written as CSV or
// as a Wavefront OBJ; the man page of korvel2-cli describes both layouts.
#pragma once

#include <string>

#include "warp/warp_model.h"

namespace korvel2::tools {

enum class MeshFormat { Csv, Obj };

// `model` holds `channel` (0..3) laid out and built: model.FinalGrid and its tables are that
// channel's.
std::string exportMesh(const warp::WarpModel& model, int channel, MeshFormat format);

}  // namespace korvel2::tools
