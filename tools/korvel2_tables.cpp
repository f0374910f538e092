// korvel2-tables FILE.twf CHANNEL OUT.bin
//
// Exports the position tables of one channel (1..4) of a warp settings file, as the box would
// get them after loading the file: XTable then YTable, 125 rows of 78 signed 16-bit
// little-endian words each (39,000 bytes). OUT.bin "-" is standard output. Exit 0 on success,
// 1 when the file is invalid, the tables cannot be built or the output cannot be written
// (nothing is written then), 2 on a usage error.
#include <cstdio>
#include <string>
#include <vector>

#include "channel_tables.h"
#include "tool_command_line.h"
#include "tool_output.h"
#include "warp/warp_model.h"

namespace {

namespace tools = korvel2::tools;
namespace warp = korvel2::warp;

constexpr const char* kTool = "korvel2-tables";

constexpr const char* kUsage =
    "usage: korvel2-tables FILE.twf CHANNEL OUT.bin\n"
    "  Writes the XTable and YTable of CHANNEL (1..4, as CH 1 .. CH 4 in the window) of the\n"
    "  warp settings file to OUT.bin (\"-\" for standard output): 2 x 125 rows x 78 signed\n"
    "  16-bit little-endian words (39000 bytes).\n"
    "\n"
    "options:\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the file is invalid, the tables cannot be built or\n"
    "OUT.bin cannot be written (nothing is written then), 2 on a usage error.\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
  return tools::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  const tools::ToolCommandLine line = tools::parseToolCommandLine(argc, argv, {});
  if (const auto answered =
          tools::answerStandardRequest(line, kTool, [] { std::fputs(kUsage, stdout); })) {
    return *answered;
  }
  if (line.positional.size() != 3) {
    return tools::refuseUsage(kTool, "expected FILE.twf CHANNEL OUT.bin, got " +
                                         std::to_string(line.positional.size()) + " arguments");
  }
  int channel = 0;
  if (!tools::parseChannel(line.positional[1], channel)) {
    return tools::refuseUsage(kTool, "CHANNEL must be 1, 2, 3 or 4, not \"" +
                                         line.positional[1] + "\"");
  }

  const auto model = tools::buildChannelTables(line.positional[0], channel);
  if (!model) {
    return fail(model.message());
  }

  std::vector<std::uint8_t> tables;
  tables.reserve(2 * warp::kTableBytes);
  for (const warp::WarpTableBytes table :
       {model.value()->xTableBytes(), model.value()->yTableBytes()}) {
    for (const std::byte byte : table) {
      tables.push_back(static_cast<std::uint8_t>(byte));
    }
  }
  if (const std::string problem = tools::writeToolOutput(line.positional[2], tables);
      !problem.empty()) {
    return fail(problem);
  }
  return tools::kExitSuccess;
}
