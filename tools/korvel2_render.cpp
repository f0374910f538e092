// korvel2-render FILE.twf CHANNEL OUT.png [--pattern test-card|grid|white]
//
// Renders what channel CHANNEL of the box outputs after loading the warp settings file: the
// channel's tables are built exactly as korvel2-tables builds them, then the test card (or its
// grid, or the box's white test pattern) is drawn through them at the channel's output size,
// with the picture settings at their defaults. Exit 0 on success, 1 when the file is invalid,
// the tables cannot be built or the picture cannot be written (nothing is written then), 2 on
// a usage error.
//
// Qt is used only to encode the PNG.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channel_tables.h"
#include "link/register_lists.h"
#include "view/channel_output.h"
#include "view/channel_renderer.h"
#include "view/view_help.h"
#include "warp/file_io.h"

namespace {

namespace view = korvel2::view;
namespace warp = korvel2::warp;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::uint8_t kWhitePattern = korvel2::link::kPatternCode[1];

constexpr const char* kUsage =
    "usage: korvel2-render FILE.twf CHANNEL OUT.png [--pattern test-card|grid|white]\n"
    "  Writes to OUT.png what channel CHANNEL (0..3) outputs with the warp of the settings\n"
    "  file: the test card (default), its grid alone, or the box's white test pattern, drawn\n"
    "  through the channel's position tables at its output size.\n";

struct Arguments {
  std::string warpFile;
  int channel = 0;
  std::string outFile;
  std::string pattern = "test-card";
};

std::optional<Arguments> parseArguments(int argc, char** argv) {
  std::vector<std::string_view> positional;
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--pattern" && i + 1 < argc) {
      arguments.pattern = argv[++i];
    } else if (argument.starts_with("--pattern=")) {
      arguments.pattern = argument.substr(std::string_view("--pattern=").size());
    } else if (argument.starts_with("--")) {
      return std::nullopt;
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 3 || !korvel2::tools::parseChannel(positional[1], arguments.channel) ||
      (arguments.pattern != "test-card" && arguments.pattern != "grid" &&
       arguments.pattern != "white")) {
    return std::nullopt;
  }
  arguments.warpFile = positional[0];
  arguments.outFile = positional[2];
  return arguments;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "korvel2-render: %s\n", message.c_str());
  return kExitFailure;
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
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    std::fputs("\n", stdout);
    std::fwrite(view::viewHelpText().data(), 1, view::viewHelpText().size(), stdout);
    return 0;
  }
  const std::optional<Arguments> arguments = parseArguments(argc, argv);
  if (!arguments) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }

  const auto model = korvel2::tools::buildChannelTables(arguments->warpFile, arguments->channel);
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
  if (warp::WarpStatus status = warp::writeFileAtomically(arguments->outFile, png); !status) {
    return fail(status.message());
  }
  return 0;
}
