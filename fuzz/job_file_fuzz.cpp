// The job file reader and what a read job feeds: any text is read; a job that is accepted is
// written out again and read back, and applied to the window's models of a four-channel box,
// which lays out and builds every channel, as loading it in the window does.
//
// Checked on every input: nothing crashes or reads out of bounds (ASan, UBSan); a refusal
// always says why; an accepted job writes a text that reads back to the same job (and writes
// the same text again); applying it either succeeds for each of its channels or says why.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "job/job_file.h"
#include "job/job_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel2;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const warp::WarpResult<job::Job> parsed = job::parseJob(text);
  if (!parsed) {
    FUZZ_CHECK(!parsed.message().empty());
    return 0;
  }
  const std::string written = job::formatJob(parsed.value());
  const warp::WarpResult<job::Job> reparsed = job::parseJob(written);
  FUZZ_CHECK(reparsed.ok());
  FUZZ_CHECK(reparsed.value() == parsed.value());
  FUZZ_CHECK(job::formatJob(reparsed.value()) == written);

  warp::WarpModel model;
  adjust::PictureSettings pictures{};
  adjust::UniformityTables uniformity;
  for (int ch = 0; ch < warp::kChannelCount; ++ch) {
    FUZZ_CHECK(model.SetOutputResolution(ch, 1920, 1080).ok());
  }
  const warp::WarpResult<job::AppliedJob> applied =
      job::applyJob(parsed.value(), 0xF, model, pictures, uniformity);
  if (applied.ok()) {
    FUZZ_CHECK(applied.value().applied.size() == parsed.value().channels.size());
    FUZZ_CHECK(applied.value().leftOut.empty());
  } else {
    FUZZ_CHECK(!applied.message().empty());
  }
  return 0;
}
