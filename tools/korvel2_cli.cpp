// korvel2-cli [options] COMMAND [arguments]
//
// One tool for scripts and installers: sends a job or a warp settings file to the box, says
// which boxes are there, exports a channel's mesh and aligns the wall with a camera. Options may stand on either side of the
// command word. Nothing is ever asked: exit 0 done, 1 failed (the box or the file, with one
// line naming the problem), 2 on a usage error.
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "align_command.h"
#include "cli_commands.h"
#include "sim/fault_spec.h"
#include "sim/virtual_box_timing.h"
#include "sim/virtual_boxes.h"
#include "tool_command_line.h"

namespace {

namespace tools = korvel2::tools;
namespace sim = korvel2::sim;

constexpr const char* kTool = "korvel2-cli";

constexpr const char* kUsage =
    "usage: korvel2-cli [options] COMMAND [arguments]\n"
    "\n"
    "commands:\n"
    "  upload FILE                       send FILE to the box: a job (.k2job) whole, or the\n"
    "                                    warp tables of a warp settings file (.twf)\n"
    "  status [--json]                   the boxes present: serial, firmware, channels and\n"
    "                                    their output and input resolutions\n"
    "  export-mesh FILE CHANNEL --csv|--obj [--output OUT]\n"
    "                                    the final grid and the table lattice of CHANNEL\n"
    "                                    (1..4) of a job or warp settings file, in output\n"
    "                                    pixels, to standard output or OUT\n"
    "  align --scene S.json|--camera /dev/videoN --wall X0,Y0,X1,Y1 --layout CxR\n"
    "        --overlap F [--tiles 1,2,3,4] [--points 9x9] --out JOB.k2job\n"
    "                                    line the wall up through a camera (or one simulated\n"
    "                                    from the scene S.json); the box keeps the solution\n"
    "                                    and JOB.k2job gets it; the residuals go to standard\n"
    "                                    output\n"
    "\n"
    "options (before or after the command):\n"
    "  --serial S                        use only the box with USB serial S; needed by\n"
    "                                    upload when several boxes are present\n"
    "  --virtual-box                     talk to a virtual box instead of the hardware\n"
    "  --virtual-boxes N                 offer N virtual boxes (1..8) with the serials\n"
    "                                    K2VIRTUAL0001, K2VIRTUAL0002, ...\n"
    "  --virtual-box-timing instant|usb|MS\n"
    "                                    how fast the virtual box answers (default usb)\n"
    "  --virtual-box-fault FAULT         late:CODE:K:MS, drop:CODE:K or unplug:CODE:K\n"
    "  --trace FILE                      append every report sent and received to FILE\n"
    "  -h, --help                        print this help and exit\n"
    "  --version                         print the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failed (the box or the file; one line says why), 2 on a usage\n"
    "error.\n";

// These options take a value, given either as --name=value or as the next argument. The parser
// refuses one of them given as the last argument with no value after it.
constexpr std::string_view kBoxValueOptions[] = {"serial",         "virtual-boxes",
                                                 "virtual-box-timing", "virtual-box-fault",
                                                 "trace",          "output"};
// These options take no value. The parser stores each with an empty string, so code only tests
// whether it is present, through has().
constexpr std::string_view kFlagOptions[] = {"virtual-box", "json", "csv", "obj"};

// True when `option` appeared on the command line at all, so a value option given an empty value
// still counts as present.
bool has(const tools::ToolCommandLine& line, std::string_view option) {
  return line.options.find(option) != line.options.end();
}

// A number of virtual boxes: one digit from 1 to kMostVirtualBoxes, nothing else.
bool parseVirtualBoxCount(const std::string& text, int& count) {
  // Only one character is accepted, between '1' and the digit of kMostVirtualBoxes. So "10" and
  // "01" are refused, and the check only holds while kMostVirtualBoxes is 9 or less.
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + sim::kMostVirtualBoxes) {
    return false;
  }
  count = text[0] - '0';
  return true;
}

// The options that say which box and how to talk to it; false with a usage problem.
bool readBoxOptions(const tools::ToolCommandLine& line, tools::BoxSessionOptions& options,
                    std::string& problem) {
  // Either option makes the session virtual. With --virtual-box alone, virtualBoxCount keeps the
  // value BoxSessionOptions starts with.
  options.virtualBox = has(line, "virtual-box") || has(line, "virtual-boxes");
  if (const auto count = line.options.find("virtual-boxes"); count != line.options.end()) {
    // Giving both is refused, rather than letting one of them decide the count.
    if (has(line, "virtual-box")) {
      problem = "--virtual-box and --virtual-boxes do not go together";
      return false;
    }
    if (!parseVirtualBoxCount(count->second, options.virtualBoxCount)) {
      problem = "--virtual-boxes takes a number of boxes from 1 to " +
                std::to_string(sim::kMostVirtualBoxes) + ", not \"" + count->second + "\"";
      return false;
    }
  }
  // Timing and faults are parsed before the check below that they need a virtual box. So a
  // malformed value is reported even when neither --virtual-box nor --virtual-boxes was given.
  if (const auto timing = line.options.find("virtual-box-timing"); timing != line.options.end()) {
    const auto parsed = sim::parseVirtualBoxTiming(timing->second);
    if (!parsed.value) {
      problem = "--virtual-box-timing: " + parsed.error;
      return false;
    }
    options.virtualBoxTiming = *parsed.value;
  }
  if (const auto fault = line.options.find("virtual-box-fault"); fault != line.options.end()) {
    const auto parsed = sim::parseFaultSpec(fault->second);
    if (!parsed.value) {
      problem = "--virtual-box-fault: " + parsed.error;
      return false;
    }
    // Only one fault is ever added. The option map holds one value per name, so a repeated
    // --virtual-box-fault keeps only the last one given.
    options.virtualBoxFaults.push_back(*parsed.value);
  }
  if (!options.virtualBox &&
      (has(line, "virtual-box-timing") || has(line, "virtual-box-fault"))) {
    problem = "--virtual-box-timing and --virtual-box-fault go only with --virtual-box or "
              "--virtual-boxes";
    return false;
  }
  // --trace and --serial are copied without checks; the box session decides what they mean.
  if (const auto trace = line.options.find("trace"); trace != line.options.end()) {
    options.trace = trace->second;
  }
  if (const auto serial = line.options.find("serial"); serial != line.options.end()) {
    options.serial = serial->second;
  }
  return true;
}

// Every option that takes a value: the box's, then the align command's.
std::vector<std::string_view> valueOptions() {
  // The align command's value options are added here because the parser runs before the command
  // word is known, so it must accept every command's options.
  std::vector<std::string_view> names(std::begin(kBoxValueOptions), std::end(kBoxValueOptions));
  names.insert(names.end(), std::begin(tools::kAlignValueOptions),
               std::end(tools::kAlignValueOptions));
  return names;
}

int run(const tools::ToolCommandLine& line) {
  // The first positional argument is the command word and the rest are its arguments, whichever
  // side of the options they stood on.
  if (line.positional.empty()) {
    return tools::refuseUsage(kTool, "no command: upload, status, export-mesh or align");
  }
  const std::string& command = line.positional[0];
  const std::size_t arguments = line.positional.size() - 1;
  tools::BoxSessionOptions options;
  std::string problem;
  // Box options are read before the command is chosen. So a bad box option is a usage error even
  // for export-mesh, which only reads a file.
  if (!readBoxOptions(line, options, problem)) {
    return tools::refuseUsage(kTool, problem);
  }
  if (command == "upload") {
    if (arguments != 1) {
      return tools::refuseUsage(kTool, "upload takes one FILE");
    }
    return tools::runUpload(options, line.positional[1]);
  }
  if (command == "status") {
    if (arguments != 0) {
      return tools::refuseUsage(kTool, "status takes no arguments");
    }
    return tools::runStatus(options, has(line, "json"));
  }
  if (command == "export-mesh") {
    if (arguments != 2) {
      return tools::refuseUsage(kTool, "export-mesh takes FILE and CHANNEL");
    }
    int channel = 0;
    // A bad CHANNEL is a usage error here. parseChannel turns "1".."4" into 0..3, the index that
    // runExportMesh takes.
    if (!tools::parseChannel(line.positional[2], channel)) {
      return tools::refuseUsage(kTool, "CHANNEL must be 1, 2, 3 or 4, not \"" +
                                           line.positional[2] + "\"");
    }
    // Equal presence means both or neither was given, and both cases are refused.
    if (has(line, "csv") == has(line, "obj")) {
      return tools::refuseUsage(kTool, "export-mesh needs one of --csv and --obj");
    }
    // Without --output the mesh goes to "-", which runExportMesh takes as standard output.
    const auto output = line.options.find("output");
    return tools::runExportMesh(line.positional[1], channel,
                                has(line, "csv") ? tools::MeshFormat::Csv : tools::MeshFormat::Obj,
                                output == line.options.end() ? "-" : output->second);
  }
  if (command == "align") {
    // align takes everything from options. A problem found by readAlignRequest is a usage error,
    // like the ones above.
    if (arguments != 0) {
      return tools::refuseUsage(kTool, "align takes options only");
    }
    tools::AlignRequest request;
    if (!tools::readAlignRequest(line, request, problem)) {
      return tools::refuseUsage(kTool, problem);
    }
    return tools::runAlign(options, request);
  }
  // An unknown command is reported only after the box options have passed, so a bad option is the
  // message seen first.
  return tools::refuseUsage(kTool, "unknown command \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  // Parsing stops at -h, --help or --version. answerStandardRequest returns an exit code for those
  // and for a malformed line, so only a line to run reaches run().
  const tools::ToolCommandLine line =
      tools::parseToolCommandLine(argc, argv, valueOptions(), kFlagOptions);
  if (const auto answered =
          tools::answerStandardRequest(line, kTool, [] { std::fputs(kUsage, stdout); })) {
    return *answered;
  }
  // Any exception a command lets escape becomes one line on standard error and exit 1, keeping the
  // exit codes the usage text promises.
  try {
    return run(line);
  } catch (const std::exception& failure) {
    // A trace file that cannot be written, a box that cannot be reached at all.
    std::fprintf(stderr, "%s: %s\n", kTool, failure.what());
    return tools::kExitFailure;
  }
}
