// The warp settings file parser and everything a loaded file feeds: any bytes are parsed; a
// file that is accepted is written out again, loaded into a model with all four channels
// present and has every channel's tables built, as loading it in the window does.
//
// Checked on every input: nothing crashes or reads out of bounds (ASan, UBSan); an accepted
// file always has a failure message or none, and serialising it gives a file that parses to
// the same contents; loading it never fails for a reason the parser should have caught.
#include <bit>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "warp/warp_file.h"
#include "warp/warp_file_format.h"
#include "warp/warp_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel2::warp;
  const WarpResult<WarpFileContents> parsed = parseWarpFile(std::span(data, size));
  if (!parsed) {
    FUZZ_CHECK(!parsed.message().empty());
    return 0;
  }
  const std::vector<std::uint8_t> written = serializeWarpFile(parsed.value());
  FUZZ_CHECK(written.size() == kWarpFileSize);
  const WarpResult<WarpFileContents> reparsed = parseWarpFile(written);
  FUZZ_CHECK(reparsed.ok());
  FUZZ_CHECK(reparsed.value() == parsed.value());

  // Every channel present, so every channel the file holds is laid out and gets its tables
  // built; an unset channel is skipped, a file without any is refused, and one the tables
  // cannot represent stops the load with a message.
  WarpModel model;
  int built = 0;
  const WarpStatus loaded = applyWarpFile(model, parsed.value(), 0xF, [&](int) {
    ++built;
    return true;
  });
  FUZZ_CHECK(loaded.ok() || !loaded.message().empty());
  if (loaded.ok()) {
    const std::uint32_t skipped = channelsNotInFile(parsed.value(), 0xF);
    FUZZ_CHECK(built == kChannelCount - std::popcount(skipped));
  }
  return 0;
}
