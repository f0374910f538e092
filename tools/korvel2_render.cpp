// korvel2-render FILE.twf CHANNEL OUT.png [--pattern test-card|grid|white]
//
// Renders what channel CHANNEL (1..4) of the box outputs after loading the warp settings file:
// the channel's tables are built exactly as korvel2-tables builds them, then the test card (or
// its grid, or the box's white test pattern) is drawn through them at the channel's output
// size, with the picture settings at their defaults. OUT.png "-" is standard output. Exit 0 on
// success, 1 when the file is invalid, the tables cannot be built or the picture cannot be
// written (nothing is written then), 2 on a usage error.
//
// Qt is used only to encode the PNG.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "box/pattern_registers.h"
#include "channel_tables.h"
#include "tool_command_line.h"
#include "tool_output.h"
#include "view/channel_output.h"
#include "view/channel_renderer.h"
#include "view/view_help.h"

namespace {

namespace tools = korvel2::tools;
namespace view = korvel2::view;
namespace warp = korvel2::warp;

constexpr const char* kTool = "korvel2-render";
constexpr std::uint8_t kWhitePattern = korvel2::box::kPatternCode[1];
constexpr std::string_view kValueOptions[] = {"pattern"};

constexpr const char* kUsage =
    "usage: korvel2-render FILE.twf CHANNEL OUT.png [--pattern test-card|grid|white]\n"
    "  Writes to OUT.png (\"-\" for standard output) what channel CHANNEL (1..4, as CH 1 ..\n"
    "  CH 4 in the window) outputs with the warp of the settings file: the test card\n"
    "  (default), its grid alone, or the box's white test pattern, drawn through the\n"
    "  channel's position tables at its output size.\n"
    "\n"
    "options:\n"
    "  --pattern NAME  test-card (default), grid or white\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the file is invalid, the tables cannot be built or\n"
    "OUT.png cannot be written (nothing is written then), 2 on a usage error.\n";

struct Arguments {
  std::string warpFile;
  int channel = 0;
  std::string outFile;
  std::string pattern = "test-card";
};

// The arguments of a run, or the reason the command line is refused.
std::variant<Arguments, std::string> runArguments(const tools::ToolCommandLine& line) {
  if (line.positional.size() != 3) {
    return "expected FILE.twf CHANNEL OUT.png, got " + std::to_string(line.positional.size()) +
           " arguments";
  }
  Arguments arguments;
  if (!tools::parseChannel(line.positional[1], arguments.channel)) {
    return "CHANNEL must be 1, 2, 3 or 4, not \"" + line.positional[1] + "\"";
  }
  if (const auto pattern = line.options.find("pattern"); pattern != line.options.end()) {
    arguments.pattern = pattern->second;
  }
  if (arguments.pattern != "test-card" && arguments.pattern != "grid" &&
      arguments.pattern != "white") {
    return "unknown pattern \"" + arguments.pattern + "\" (test-card, grid or white)";
  }
  arguments.warpFile = line.positional[0];
  arguments.outFile = line.positional[2];
  return arguments;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
  return tools::kExitFailure;
}

// The picture as PNG bytes; empty when encoding failed.
std::vector<std::uint8_t> encodePng(const view::Picture& picture) {
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                     picture.height, static_cast<qsizetype>(picture.width) * 4,
                     QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    return {};
  }
  return {bytes.begin(), bytes.end()};
}

}  // namespace

int main(int argc, char** argv) {
  const tools::ToolCommandLine line = tools::parseToolCommandLine(argc, argv, kValueOptions);
  if (const auto answered = tools::answerStandardRequest(line, kTool, [] {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fwrite(view::viewHelpText().data(), 1, view::viewHelpText().size(), stdout);
      })) {
    return *answered;
  }
  const auto parsed = runArguments(line);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    return tools::refuseUsage(kTool, *problem);
  }
  const Arguments* arguments = &std::get<Arguments>(parsed);

  const auto model = tools::buildChannelTables(arguments->warpFile, arguments->channel);
  if (!model) {
    return fail(model.message());
  }
  const warp::ChannelWarp& channel = model.value()->channel(arguments->channel);
  view::ChannelOutput output =
      view::defaultChannelOutput(arguments->channel, channel.OutputWidth, channel.OutputHeight);
  output.tablesApplied = true;
  output.xTable = model.value()->XTable;
  output.yTable = model.value()->YTable;
  view::RenderOptions options;
  if (arguments->pattern == "grid") {
    options.source = view::SourcePicture::Grid;
  } else if (arguments->pattern == "white") {
    output.patternCode = kWhitePattern;
  }

  const view::Picture picture = view::ChannelRenderer().render(output, options);
  const std::vector<std::uint8_t> png = encodePng(picture);
  if (png.empty()) {
    return fail("the picture could not be encoded as PNG");
  }
  if (const std::string problem = tools::writeToolOutput(arguments->outFile, png);
      !problem.empty()) {
    return fail(problem);
  }
  return tools::kExitSuccess;
}
