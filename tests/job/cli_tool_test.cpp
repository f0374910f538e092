// korvel2-cli run as a script runs it, against its virtual box.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/uniformity_tables.h"
#include "job/job_file.h"
#include "tool_test.h"
#include "warp/warp_file_format.h"

namespace {

using korvel2::testing::readText;
using korvel2::testing::RefusedRun;

// Most runs use these options: the tool's virtual box with its timing set to instant. The
// refused-runs test shows that the timing option is refused without a virtual box, and with any
// word other than instant.
constexpr const char* kVirtualBox = "--virtual-box --virtual-box-timing instant";

// Each test runs the built korvel2-cli binary through ToolTest's run(), which gives the exit code
// and leaves the captured error output in stderr_. Every file a test writes or reads lies under
// folder_.
class CliTool : public korvel2::testing::ToolTest {
 protected:
  // The binary's path comes from the KORVEL2_CLI_PATH macro.
  CliTool() : ToolTest(KORVEL2_CLI_PATH) {}

  // The box's last session goes to the test's own state folder.
  void SetUp() override {
    // The base SetUp runs first. setenv with overwrite 1 replaces any inherited XDG_STATE_HOME, so
    // each tool run the test starts saves its session under the test's folder.
    ToolTest::SetUp();
    ::setenv("XDG_STATE_HOME", stateFolder().c_str(), 1);
  }
  std::filesystem::path stateFolder() const { return folder_ / "state"; }
  // Reads the session the tool kept for the single virtual box, serial K2VIRTUAL0001. A failed
  // read records a non-fatal failure and returns an empty Job, so a caller's later ASSERT on its
  // channels fails instead of reading a bad result.
  korvel2::job::Job session() const {
    const auto job =
        korvel2::job::readJobFile(stateFolder() / "korvel2" / "box-K2VIRTUAL0001.k2job");
    EXPECT_TRUE(job.ok()) << job.message();
    return job.ok() ? job.value() : korvel2::job::Job{};
  }

  // A warp settings file holding CH 1 and CH 3 at 1920 x 1080, CH 1 with a moved corner.
  std::string warpFile() {
    // Warp file channels are indexed from 0, so indices 0 and 2 are CH 1 and CH 3.
    korvel2::warp::WarpFileContents contents;
    for (const int channel : {0, 2}) {
      contents.channels[channel].OutputWidth = 1920;
      contents.channels[channel].OutputHeight = 1080;
    }
    // Later tests expect the final grid's [0][0] point near x 30, which comes from this corner
    // offset.
    contents.channels[0].WarpCornerOffset[0] = {30, 12};
    // The bytes are written in binary mode through a temporary stream, which is flushed and closed
    // at the end of the statement, before the path is returned.
    const std::vector<std::uint8_t> bytes = korvel2::warp::serializeWarpFile(contents);
    const std::string path = (folder_ / "setting.twf").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A job of CH 1 and CH 2 as a fresh window saves it, CH 1 with `edit` applied.
  std::string jobFile(void (*edit)(korvel2::job::ChannelJob&) = nullptr) {
    // Unlike the warp file, a Job numbers its channels from 1.
    korvel2::job::Job job;
    for (const int channel : {1, 2}) {
      korvel2::job::ChannelJob& held = job.channels.emplace_back();
      held.channel = channel;
      held.warp.OutputWidth = 1920;
      held.warp.OutputHeight = 1080;
      // Every gain node starts at UnityGain, as in a channel that was never adjusted.
      held.uniformityGain.fill(korvel2::adjust::UnityGain);
    }
    // `edit` only ever changes channels[0], which is CH 1.
    if (edit) {
      edit(job.channels[0]);
    }
    const std::string path = (folder_ / "job.k2job").string();
    std::ofstream(path) << korvel2::job::formatJob(job);
    return path;
  }

  // The command words of the reports the trace shows written, in order.
  static std::vector<std::string> writtenWords(const std::string& trace) {
    std::vector<std::string> words;
    std::istringstream lines(trace);
    std::string time, direction, hex;
    while (lines >> time >> direction >> hex) {
      if (direction == ">") {
        words.push_back(hex.substr(10, 8));  // bytes 5..8, little-endian
      }
    }
    return words;
  }

  // The shell redirect sends stdout to a file in the test folder. The exit code is left in
  // exitCode_ for the caller to assert, and the file's text is returned.
  std::string runForOutput(const std::string& arguments) {
    const std::string out = (folder_ / "stdout.txt").string();
    exitCode_ = run(arguments + " >" + out);
    return readText(out);
  }

  // Stays -1 until runForOutput has run the tool.
  int exitCode_ = -1;
};

// The file name and the timing option follow the command word, so options are accepted on either
// side of it.
TEST_F(CliTool, UploadsTheWarpOfEveryChannelInTheFileWithOptionsOnEitherSide) {
  const std::string trace = (folder_ / "trace.txt").string();
  ASSERT_EQ(
      run("--virtual-box upload " + warpFile() + " --virtual-box-timing instant --trace " + trace),
      0)
      << stderr_;
  const std::vector<std::string> words = writtenWords(readText(trace));
  // The connection's version and information requests, then two channels' tables, each
  // 42 X chunks, 42 Y chunks and the apply command.
  ASSERT_EQ(words.size(), 2u + 2u * 85u);
  EXPECT_EQ(words[0], "01000000");
  EXPECT_EQ(words[1], "02000000");
  // words[2] is the first word of CH 1's tables. words[2 + 84] is the 85th word of that channel,
  // its apply command.
  EXPECT_EQ(words[2], "01100000");
  EXPECT_EQ(words[2 + 84], "03100000");
  EXPECT_EQ(words.back(), "03100000");
  // The progress output names CH 3, which confirms that warp-file index 2 is CH 3.
  EXPECT_NE(stderr_.find("CH 3: warp tables"), std::string::npos) << stderr_;
}

TEST_F(CliTool, UploadsAJobsBlendValueAndTablesToTheBox) {
  const std::string job = jobFile([](korvel2::job::ChannelJob& first) {
    first.picture.EdgeLeft = 120;
    first.warp.WarpCornerOffset[2] = {15, -20};
  });
  const std::string trace = (folder_ / "trace.txt").string();
  // Here the trace option comes before the upload command word.
  ASSERT_EQ(run(std::string(kVirtualBox) + " --trace " + trace + " upload " + job), 0) << stderr_;
  EXPECT_NE(stderr_.find("CH 2 (channel 2 of 2): step 39 of 39, uniformity switch"),
            std::string::npos)
      << stderr_;

  // "S00LEB+120" at byte 33 of a parameter command to channel byte 0 (CH 1), after that
  // channel's tables were applied.
  const std::string text = readText(trace);
  // The hex of the parameter text is searched for in the whole trace.
  const std::size_t leb = text.find("5330304c45422b313230");
  ASSERT_NE(leb, std::string::npos);
  // If the match is on the first line, rfind returns npos, and npos + 1 wraps to 0, which is that
  // line's start.
  const std::size_t lineStart = text.rfind('\n', leb) + 1;
  // 33 bytes are 66 hex digits, read from just after the "> " marker of that line.
  const std::string hex = text.substr(text.find("> ", lineStart) + 2, 2 * 33);
  EXPECT_EQ(hex.substr(10, 8), "01300000");
  // Characters 18 and 19 are byte 9, the channel byte. Here it is 00, for CH 1.
  EXPECT_EQ(hex.substr(18, 2), "00");
  // Only the words written before the parameter line are counted. The total of 2 + 85 ending in
  // the apply command shows that CH 1's blend value was sent after all of its tables.
  const std::vector<std::string> words = writtenWords(text.substr(0, lineStart));
  ASSERT_EQ(words.size(), 2u + 85u);
  EXPECT_EQ(words.back(), "03100000");
}

TEST_F(CliTool, KeepsWhatReachedTheBoxAsItsLastSession) {
  const std::string job =
      jobFile([](korvel2::job::ChannelJob& first) { first.picture.EdgeLeft = 120; });
  // A successful upload saves what was sent as the box's session.
  ASSERT_EQ(run(std::string(kVirtualBox) + " upload " + job), 0) << stderr_;
  korvel2::job::Job kept = session();
  EXPECT_EQ(kept.boxSerial, "K2VIRTUAL0001");
  ASSERT_EQ(kept.channels.size(), 2u);
  EXPECT_EQ(kept.channels[0].picture.EdgeLeft, 120);

  // A warp file then replaces only the warps of its channels: CH 1 keeps its blend, CH 3 joins
  // with the defaults, CH 2 stays as the job left it.
  ASSERT_EQ(run(std::string(kVirtualBox) + " upload " + warpFile()), 0) << stderr_;
  kept = session();
  // The job's CH 1 and CH 2, plus CH 3 from the warp file, make three channels, kept in channel
  // order.
  ASSERT_EQ(kept.channels.size(), 3u);
  EXPECT_EQ(kept.channels[0].picture.EdgeLeft, 120);
  // The corner offset comes from the warp file.
  EXPECT_EQ(kept.channels[0].warp.WarpCornerOffset[0], (korvel2::warp::OffsetPair{30, 12}));
  EXPECT_EQ(kept.channels[1].channel, 2);
  EXPECT_EQ(kept.channels[2].channel, 3);
  EXPECT_EQ(kept.channels[2].uniformityGain[0], korvel2::adjust::UnityGain);
  // The final grid follows the moved corner.
  EXPECT_NEAR(kept.channels[0].finalGrid[0][0].x, 30.0, 1.0);
}

TEST_F(CliTool, ExportsTheDefaultGridOfAFreshJob) {
  // Exports channel 2 of a job as CSV to stdout.
  const std::string csv = runForOutput("export-mesh " + jobFile() + " 2 --csv");
  ASSERT_EQ(exitCode_, 0) << stderr_;
  std::istringstream lines(csv);
  std::string line;
  // Skips the header line.
  std::getline(lines, line);
  int gridPoints = 0;
  // Reading stops at the first row that is not a grid row.
  while (std::getline(lines, line) && line.starts_with("grid,")) {
    int column = 0, row = 0;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "grid,%d,%d,%lf,%lf", &column, &row, &x, &y), 4) << line;
    // Evenly spaced lines across the 1920 x 1080 frame.
    EXPECT_NEAR(x, column * 1920.0 / 16, 1.0) << line;
    EXPECT_NEAR(y, row * 1080.0 / 16, 1.0) << line;
    ++gridPoints;
  }
  EXPECT_EQ(gridPoints, 17 * 17);

  // The job holds only CH 1 and CH 2, so asking for CH 3 exits with 1.
  EXPECT_EQ(run("export-mesh " + jobFile() + " 3 --csv >/dev/null"), 1);
  EXPECT_NE(stderr_.find("CH 3 is not in the job"), std::string::npos) << stderr_;
}

TEST_F(CliTool, AMalformedJobNamesItsFieldAndChangesNothing) {
  // HPan 4 is written to the file as video_wall.pan_h, and the job file test gives that field's
  // range as 0..3.
  const std::string job = jobFile([](korvel2::job::ChannelJob& first) { first.picture.HPan = 4; });
  const std::filesystem::path trace = folder_ / "trace.txt";
  EXPECT_EQ(run(std::string(kVirtualBox) + " --trace " + trace.string() + " upload " + job), 1);
  EXPECT_NE(stderr_.find("pan_h"), std::string::npos) << stderr_;
  // A single newline means the whole refusal is one line of error output.
  EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
  // No trace file exists afterwards, so the job was refused before anything was sent to the box.
  EXPECT_FALSE(std::filesystem::exists(trace));
}

TEST_F(CliTool, StatusListsTheVirtualBoxAsJson) {
  const std::string json = runForOutput(std::string("status --json ") + kVirtualBox);
  ASSERT_EQ(exitCode_, 0) << stderr_;
  std::string channels;
  // Builds the expected list: channels 1 to 4, each with 1920 x 1080 as both output and input.
  for (int channel = 1; channel <= 4; ++channel) {
    channels += (channel > 1 ? "," : "") + std::string("{\"channel\":") + std::to_string(channel) +
                ",\"output\":[1920,1080],\"input\":[1920,1080]}";
  }
  // The whole output must match exactly, down to the firmware number 517 and the trailing newline.
  EXPECT_EQ(json, "{\"boxes\":[{\"serial\":\"K2VIRTUAL0001\",\"firmware\":517,\"channels\":[" +
                      channels + "]}]}\n");

  EXPECT_EQ(run(std::string(kVirtualBox) + " --serial K2VIRTUAL0001 status >/dev/null"), 0)
      << stderr_;
  // An unknown serial makes the upload exit with 1.
  EXPECT_EQ(run(std::string(kVirtualBox) + " --serial NOSUCHBOX upload " + warpFile()), 1);
  EXPECT_NE(stderr_.find("no box with serial NOSUCHBOX"), std::string::npos) << stderr_;
}

TEST_F(CliTool, WithSeveralBoxesListsEachAndChangesOnlyTheOneNamed) {
  const std::string twoBoxes = "--virtual-boxes 2 --virtual-box-timing instant ";
  const std::string both = runForOutput(twoBoxes + "status --json");
  ASSERT_EQ(exitCode_, 0) << stderr_;
  const std::size_t first = both.find("\"serial\":\"K2VIRTUAL0001\"");
  const std::size_t second = both.find("\"serial\":\"K2VIRTUAL0002\"");
  EXPECT_NE(first, std::string::npos) << both;
  EXPECT_NE(second, std::string::npos) << both;
  // The two boxes are listed in serial order.
  EXPECT_LT(first, second);

  const std::string one = runForOutput(twoBoxes + "--serial K2VIRTUAL0002 status --json");
  ASSERT_EQ(exitCode_, 0) << stderr_;
  EXPECT_EQ(one.find("K2VIRTUAL0001"), std::string::npos) << one;
  EXPECT_NE(one.find("\"serial\":\"K2VIRTUAL0002\",\"firmware\":517"), std::string::npos) << one;
  // With two virtual boxes, K2VIRTUAL0003 does not exist.
  EXPECT_EQ(run(twoBoxes + "--serial K2VIRTUAL0003 status"), 1);
  EXPECT_NE(stderr_.find("no box with serial K2VIRTUAL0003"), std::string::npos) << stderr_;

  // An upload does not guess which box: it names them and sends nothing.
  const std::string job = jobFile();
  const std::filesystem::path kept = stateFolder() / "korvel2";
  // With more than one box and no --serial, upload exits with 2, the same code as a bad command
  // line. It lists both serials, points to --serial, and does not create the state folder.
  EXPECT_EQ(run(twoBoxes + "upload " + job), 2);
  EXPECT_NE(stderr_.find("K2VIRTUAL0001, K2VIRTUAL0002"), std::string::npos) << stderr_;
  EXPECT_NE(stderr_.find("--serial"), std::string::npos) << stderr_;
  EXPECT_FALSE(std::filesystem::exists(kept));

  ASSERT_EQ(run(twoBoxes + "upload " + job + " --serial K2VIRTUAL0002"), 0) << stderr_;
  // Each box's session is kept in its own file, named after its serial.
  EXPECT_TRUE(std::filesystem::exists(kept / "box-K2VIRTUAL0002.k2job"));
  EXPECT_FALSE(std::filesystem::exists(kept / "box-K2VIRTUAL0001.k2job"));
}

TEST_F(CliTool, ExportsTheGridAndTheLatticeOfAFreshChannelAsIdentity) {
  // Channel 3 of the warp file has only its output size set.
  const std::string csv = runForOutput("export-mesh " + warpFile() + " 3 --csv");
  ASSERT_EQ(exitCode_, 0) << stderr_;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "kind,column,row,x,y,source_x,source_y");
  int gridPoints = 0;
  int latticePoints = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind, column, row, x, y, sourceX, sourceY;
    std::getline(fields, kind, ',');
    std::getline(fields, column, ',');
    std::getline(fields, row, ',');
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    std::getline(fields, sourceX, ',');
    std::getline(fields, sourceY, ',');
    if (kind == "grid") {
      ++gridPoints;
    } else {
      // Every row that is not a grid row must be a lattice row.
      ASSERT_EQ(kind, "lattice");
      ++latticePoints;
      // A channel nobody has warped takes every output pixel from the same place.
      EXPECT_NEAR(std::stod(sourceX), std::stod(x), 0.5) << line;
      EXPECT_NEAR(std::stod(sourceY), std::stod(y), 0.5) << line;
    }
  }
  EXPECT_EQ(gridPoints, 17 * 17);
  EXPECT_EQ(latticePoints, 121 * 69);  // 1920 / 16 + 1 columns, up to 1088 in 69 rows

  // The --obj option can come before the file.
  const std::string obj = runForOutput("export-mesh --obj " + warpFile() + " 1");
  ASSERT_EQ(exitCode_, 0) << stderr_;
  EXPECT_NE(obj.find("o final_grid\nv "), std::string::npos);
  EXPECT_NE(obj.find("o table_lattice\nv "), std::string::npos);
  // OBJ vertices are numbered from 1, and the grid rows hold 17 points each. Vertices 1, 2, 18 and
  // 19 are therefore the first two points of the first two rows, forming one quad.
  EXPECT_NE(obj.find("\nf 1 18 19 2\n"), std::string::npos);
}

TEST_F(CliTool, RefusesBadCommandLinesAndBadFilesWithoutWriting) {
  const std::string twf = warpFile();
  const std::string missing = (folder_ / "missing.twf").string();
  const std::filesystem::path out = folder_ / "mesh.csv";
  const std::string box = std::string(kVirtualBox) + " ";
  // Exit code 2 covers bad command lines. These include no command, an unknown command, upload
  // without a file, a missing --csv/--obj choice or both at once, channel 5, --json with a value,
  // and timing without a box or with an unknown word. They also include 0, 9 or a non-number of
  // virtual boxes, and both box options at once. Exit code 1 covers bad files: a missing warp
  // file, CH 2 absent from a file that holds CH 1 and CH 3, and an upload of a missing file.
  const RefusedRun refused[] = {
      {"", 2},
      {"frobnicate", 2},
      {"upload", 2},
      {"export-mesh " + twf + " 1 --output " + out.string(), 2},
      {"export-mesh " + twf + " 1 --csv --obj --output " + out.string(), 2},
      {"export-mesh " + twf + " 5 --csv --output " + out.string(), 2},
      {"status --json=yes", 2},
      {"--virtual-box-timing instant status", 2},
      {box + "--virtual-box-timing soon status", 2},
      {"--virtual-boxes 0 status", 2},
      {"--virtual-boxes 9 status", 2},
      {"--virtual-boxes two status", 2},
      {"--virtual-box --virtual-boxes 2 status", 2},
      {"export-mesh " + missing + " 1 --csv --output " + out.string(), 1},
      {"export-mesh " + twf + " 2 --csv --output " + out.string(), 1},
      {box + "upload " + missing, 1},
  };
  expectRefusedWithoutWriting(refused, out);
}

TEST_F(CliTool, AlignRefusesBadLayoutsAndOptionsBeforeTouchingTheBox) {
  const std::filesystem::path out = folder_ / "aligned.k2job";
  const std::string scene = (folder_ / "scene.json").string();
  // The scene gives the camera size and a homography for CH 1.
  std::ofstream(scene) << R"({"camera": {"width": 1920, "height": 1080},
    "channels": [{"channel": 1, "homography": [[0.5, 0, 100], [0, 0.5, 100], [0, 0, 1]]}]})";
  // Builds an align command with every required option, plus any extra text in `more`.
  const auto align = [&](const std::string& wall, const std::string& layout,
                         const std::string& overlap, const std::string& more = "") {
    return std::string(kVirtualBox) + " align --scene " + scene + " --out " + out.string() +
           " --wall " + wall + " --layout " + layout + " --overlap " + overlap + more;
  };
  const std::string wall = "160,240,1760,840";
  // Refused with exit code 2 are a stray argument, a camera option, a wall of three numbers, a
  // wall with its first and third numbers swapped, a layout without an x, zero columns, and a 3x2
  // layout of six tiles. Also refused are an overlap of 1, a negative or wordy overlap, tile lists
  // of the wrong length or naming tile 5, a points option, and a missing --out or --scene. A
  // missing scene file or an output folder that does not exist gives exit code 1.
  const RefusedRun refused[] = {
      {align(wall, "2x1", "0.2", " extra"), 2},
      {align(wall, "2x1", "0.2", " --camera /dev/video0"), 2},
      {align("160,240,1760", "2x1", "0.2"), 2},
      {align("1760,240,160,840", "2x1", "0.2"), 2},
      {align(wall, "2", "0.2"), 2},
      {align(wall, "0x1", "0.2"), 2},
      {align(wall, "3x2", "0.2"), 2},
      {align(wall, "2x1", "1"), 2},
      {align(wall, "2x1", "-0.1"), 2},
      {align(wall, "2x1", "a fifth"), 2},
      {align(wall, "2x1", "0.2", " --tiles 1,1"), 2},
      {align(wall, "2x1", "0.2", " --tiles 1,2,3"), 2},
      {align(wall, "2x1", "0.2", " --tiles 1,5"), 2},
      {align(wall, "2x1", "0.2", " --points 4x4"), 2},
      {std::string(kVirtualBox) + " align --scene " + scene + " --wall " + wall +
           " --layout 2x1 --overlap 0.2",
       2},
      {std::string(kVirtualBox) + " align --wall " + wall + " --layout 2x1 --overlap 0.2 --out " +
           out.string(),
       2},
      {"--virtual-box align --scene " + (folder_ / "missing.json").string() + " --wall " + wall +
           " --layout 2x1 --overlap 0.2 --out " + out.string(),
       1},
      {std::string(kVirtualBox) + " align --scene " + scene + " --wall " + wall +
           " --layout 2x1 --overlap 0.2 --out " + (folder_ / "no" / "job.k2job").string(),
       1},
  };
  expectRefusedWithoutWriting(refused, out);
}

TEST_F(CliTool, AnswersVersionAndRefusesUnknownOptions) {
  expectVersionAndUnknownOption("korvel2-cli");
}

}  // namespace
