// korvel2-tables FILE.twf CHANNEL OUT.bin
//
// Exports the position tables of one channel of a warp settings file, as the box would get
// them after loading the file: XTable then YTable, 125 rows of 78 signed 16-bit little-endian
// words each (39,000 bytes). Exit 0 on success, 1 when the file is invalid or the tables cannot
// be built (nothing is written then), 2 on a usage error.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "channel_tables.h"
#include "warp/file_io.h"
#include "warp/warp_model.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: korvel2-tables FILE.twf CHANNEL OUT.bin\n"
    "  Writes the XTable and YTable of CHANNEL (0..3) of the warp settings file to OUT.bin:\n"
    "  2 x 125 rows x 78 signed 16-bit little-endian words (39000 bytes).\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "korvel2-tables: %s\n", message.c_str());
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  namespace warp = korvel2::warp;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int channel = 0;
  if (argc != 4 || !korvel2::tools::parseChannel(argv[2], channel)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }

  const auto model = korvel2::tools::buildChannelTables(argv[1], channel);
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
  if (warp::WarpStatus status = warp::writeFileAtomically(argv[3], tables); !status) {
    return fail(status.message());
  }
  return 0;
}
