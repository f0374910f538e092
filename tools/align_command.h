// korvel2-cli align: a camera alignment of the wall against the box, from the command line.
// The camera is simulated from a scene file (looking at the virtual box, or at a mirror of what
// was sent to real hardware) or a real V4L2 camera.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "align/wall_layout.h"
#include "alignment/point_lattice.h"
#include "box_session.h"
#include "tool_command_line.h"

namespace korvel2::tools {

struct AlignRequest {
  // Exactly one of them: a scene for the simulated camera, or a camera device.
  std::optional<std::filesystem::path> scene;
  std::optional<std::filesystem::path> camera;
  align::WallLayout layout;
  alignment::PointLattice points;
  std::filesystem::path out;
};

// The option names the align command reads, for the command line's parser.
inline constexpr std::string_view kAlignValueOptions[] = {"scene",   "camera", "wall",   "layout",
                                                          "overlap", "tiles",  "points", "out"};

// The align command's options, checked as far as they can be without a box: the layout must
// make a wall (checkWallLayout). False with a usage problem.
bool readAlignRequest(const ToolCommandLine& line, AlignRequest& request, std::string& problem);

// Runs the alignment and leaves the solution on the box; writes the solution job to
// `request.out`, keeps it as the box's last session and prints the results on standard output.
// Ctrl-C cancels: the box is given back what it had.
int runAlign(const BoxSessionOptions& options, const AlignRequest& request);

}  // namespace korvel2::tools
