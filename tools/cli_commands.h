// The commands of korvel2-cli. Each returns the tool's exit code (tool_command_line.h) and says
// what went wrong in one line on standard error; progress goes to standard error too.
#pragma once

#include <filesystem>
#include <string>

#include "box_session.h"
#include "mesh_export.h"

namespace korvel2::tools {

// Sends a job (".k2job": everything in it) or a warp settings file (".twf": the warp tables of
// its channels) to the box. 0 once everything the file holds for the box's channels was
// acknowledged.
int runUpload(const BoxSessionOptions& options, const std::filesystem::path& file);

// Lists the boxes present with their serial, firmware and channels, as text or as JSON.
int runStatus(const BoxSessionOptions& options, bool json);

// Writes a channel's final grid and table lattice from a job or warp settings file to `output`
// ("-": standard output). `channel` is 0..3.
int runExportMesh(const std::filesystem::path& file, int channel, MeshFormat format,
                  const std::string& output);

}  // namespace korvel2::tools
