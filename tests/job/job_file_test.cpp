/*
 * Tests the job file: formatJob and parseJob, plus saveJobFile and readJobFile, must read back the
 * same Job. The tests also check the layout of the written JSON, that hand-made changes such as
 * reordered channels, extra keys and a missing box are tolerated, and the exact message for every
 * malformed field. Each malformed case starts from editedJob's written document and changes one
 * member, found by a JSON pointer, before parsing.
 */
#include "job/job_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unistd.h>

#include "job_test_support.h"

namespace korvel2::job {
namespace {

using Json = nlohmann::json;
using testing::editedJob;

TEST(JobFile, WrittenJobReadsBackEqual) {
  const Job job = editedJob();
  const warp::WarpResult<Job> read = parseJob(formatJob(job));
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.value(), job);
}

TEST(JobFile, SavedFileReadsBackEqual) {
  // The process id in the name keeps test processes running at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("korvel2-job-" + std::to_string(::getpid()) + ".k2job");
  const Job job = editedJob();
  ASSERT_TRUE(saveJobFile(job, path).ok());
  const warp::WarpResult<Job> read = readJobFile(path);
  // The file is removed before the asserts, so a failing assert does not leave it behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.value(), job);
}

// The file holds rows (top to bottom) of columns; the model holds columns of rows. A mistake
// made the same way in the writer and the reader would still read back equal, so the text
// itself is looked at.
TEST(JobFile, GridsAreWrittenAsRowsOfColumns) {
  const Job job = editedJob();
  const Json document = Json::parse(formatJob(job));
  // Document channel 1 is CH 3, because the file lists CH 1 and CH 3 in order.
  const Json& channel = document["channels"][1];
  EXPECT_EQ(channel["channel"], 3);
  const warp::OffsetPair offset = job.channels[1].warp.GridOffset[5][2];
  // The model's [5][2], column 5 of row 2, is found at [2][5] in the file.
  EXPECT_EQ(channel["offsets"][2][5], Json::array({offset.x, offset.y}));
  EXPECT_EQ(channel["final_grid"][2][5], Json::array({600.5, 135}));
  // 8000 + 32 + 3 is the value expected at position 35, row 1 of 32 numbers, column 3.
  EXPECT_EQ(channel["uniformity"]["gain"][1][3], 8000 + 32 + 3);
  EXPECT_EQ(channel["corners"][1], Json::array({5, -6}));
  EXPECT_EQ(channel["video_wall"]["pan_h"], 2);
  EXPECT_EQ(channel["blend_curve"]["gamma"], 18);
  EXPECT_EQ(channel["uniformity"]["enabled"], true);
  EXPECT_EQ(document["box"], Json::parse(R"({"serial": "TVX-0042", "firmware": 3})"));
}

TEST(JobFile, ChannelsAreSortedAndUnknownKeysAndMissingBoxIgnored) {
  Json document = Json::parse(formatJob(editedJob()));
  // Puts CH 3 first and adds keys the reader does not know. It also removes the box and the saved
  // member.
  std::swap(document["channels"][0], document["channels"][1]);
  document["channels"][0]["comment"] = "made by hand";
  document["extra"] = {1, 2, 3};
  document.erase("box");
  document.erase("saved");
  const warp::WarpResult<Job> read = parseJob(document.dump());
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.value().channels.at(0).channel, 1);
  EXPECT_EQ(read.value().channels.at(1).channel, 3);
  // Without a box, the serial reads as empty and no firmware is set.
  EXPECT_EQ(read.value().boxSerial, "");
  EXPECT_FALSE(read.value().firmware.has_value());
  EXPECT_EQ(read.value().channels, editedJob().channels);
}

struct Malformed {
  // Where to change the written document (a JSON pointer) and what to put there; no value
  // removes the member.
  std::string where;
  // When this is empty, the member at `where` is erased instead of replaced.
  std::optional<Json> value;
  // The exact text parseJob must give.
  std::string message;
};

TEST(JobFile, MalformedJobIsRefusedNamingItsField) {
  // Messages name their field by path, such as channels[0].offsets[3][16]. Erasing offsets row 16
  // leaves 16 rows. 4294967296 is 2^32, one past the 32-bit range shown in its message.
  const std::vector<Malformed> cases = {
      {"/format", Json("korvel-job"), R"(format: "korvel-job" is not "korvel2-job")"},
      {"/version", Json(2), "version: 2 is not a version this program reads"},
      {"/version", std::nullopt, "version: missing"},
      {"/box/serial", Json(42), "box.serial: expected a text"},
      {"/box/firmware", Json("3"), "box.firmware: expected a whole number"},
      {"/channels", Json::object(), "channels: expected a list of channels"},
      {"/channels/0/channel", Json(5), "channels[0].channel: 5 is outside 1..4"},
      {"/channels/1/channel", Json(1), "channels[1].channel: 1 is already in channels[0]"},
      {"/channels/0/output", Json::array({1920, 1300}),
       "channels[0].output[1]: 1300 is outside 1..1232"},
      {"/channels/0/output", Json(1920), "channels[0].output: expected [width, height]"},
      {"/channels/0/grid_mode", Json(7), "channels[0].grid_mode: 7 is outside 0..6"},
      {"/channels/0/step", Json(2.5), "channels[0].step: expected a whole number, not 2.5"},
      {"/channels/0/step", std::nullopt, "channels[0].step: missing"},
      {"/channels/1/pattern", Json(8), "channels[1].pattern: 8 is outside 0..7"},
      {"/channels/0/offsets/3/16", Json::array({1}), "channels[0].offsets[3][16]: expected [dx, dy]"},
      {"/channels/0/offsets/3/16/0", Json(4294967296LL),
       "channels[0].offsets[3][16][0]: 4294967296 is outside -2147483648..2147483647"},
      {"/channels/0/offsets/16", std::nullopt, "channels[0].offsets: expected 17 rows"},
      {"/channels/0/corners/3", Json::array({1, "2"}),
       "channels[0].corners[3][1]: expected a whole number"},
      {"/channels/0/edge_blend/left", Json(20),
       "channels[0].edge_blend.left: 20 is neither 0 nor within 50..800"},
      {"/channels/0/blend_curve/gamma", Json(31), "channels[0].blend_curve.gamma: 31 is outside 9..30"},
      {"/channels/0/colour", Json::array(), "channels[0].colour: expected an object"},
      {"/channels/0/black_level/outside_blue", std::nullopt,
       "channels[0].black_level.outside_blue: missing"},
      {"/channels/1/video_wall/pan_h", Json(5), "channels[1].video_wall.pan_h: 5 is outside 0..3"},
      {"/channels/1/video_wall/overlap_top", Json(-901),
       "channels[1].video_wall.overlap_top: -901 is outside -900..900"},
      {"/channels/0/uniformity/enabled", Json(1),
       "channels[0].uniformity.enabled: expected true or false"},
      {"/channels/0/uniformity/gain/19/31", Json(16384),
       "channels[0].uniformity.gain[19][31]: 16384 is outside 0..16383"},
      {"/channels/0/uniformity/offset/0/0", Json(-513),
       "channels[0].uniformity.offset[0][0]: -513 is outside -512..511"},
      {"/channels/0/uniformity/offset/4", Json::array({0, 0}),
       "channels[0].uniformity.offset[4]: expected 32 numbers"},
      {"/channels/1/final_grid/16/0", Json::array({0, nullptr}),
       "channels[1].final_grid[16][0][1]: expected a number"},
      {"/channels/1/final_grid", std::nullopt, "channels[1].final_grid: missing"},
  };
  // The document is formatted once, and each case edits its own copy.
  const Json written = Json::parse(formatJob(editedJob()));
  for (const Malformed& bad : cases) {
    SCOPED_TRACE(bad.where);
    Json document = written;
    const Json::json_pointer pointer(bad.where);
    if (bad.value) {
      document[pointer] = *bad.value;
    } else {
      // An array parent is erased by the index in the pointer's last token, an object parent by
      // its key.
      Json& parent = document[pointer.parent_pointer()];
      if (parent.is_array()) {
        parent.erase(std::stoul(pointer.back()));
      } else {
        parent.erase(pointer.back());
      }
    }
    const warp::WarpResult<Job> read = parseJob(document.dump());
    // ASSERT stops the loop at the first case that parses without error.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message(), bad.message);
  }
}

TEST(JobFile, TextThatIsNoJobIsRefused) {
  // Byte positions count from 1. The truncated text is 26 characters long, so the error is
  // reported at byte 27, one past its end. "format" is checked before "version", and "channels"
  // after both.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "not a job file: the text is not valid JSON (at byte 1)"},
      {R"({"format": "korvel2-job", )", "not a job file: the text is not valid JSON (at byte 27)"},
      {"[1, 2]", "not a job file: the text is not a JSON object"},
      {R"({"version": 1})", R"(not a job file: it has no "format")"},
      {R"({"format": "korvel2-job", "version": 1})", "channels: missing"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const warp::WarpResult<Job> read = parseJob(text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message(), message);
  }
}

TEST(JobFile, UnreadableFileIsRefusedWithItsReason) {
  // For a file that cannot be read, the message includes the file's name. A folder is refused as
  // well.
  const warp::WarpResult<Job> missing = readJobFile("/nonexistent/korvel2/job.k2job");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("job.k2job"), std::string::npos) << missing.message();
  EXPECT_FALSE(readJobFile(std::filesystem::temp_directory_path()).ok());
}

}  // namespace
}  // namespace korvel2::job
