// The report observers and the protocol trace file, on a link talking to the virtual box through
// the real reader thread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/report_trace.h"
#include "link_harness.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

// A second observer, as a view that mirrors the box would be. Thread-safe: reports arrive on
// the UI and the reader thread.
class RecordingObserver final : public link::ReportObserver {
 public:
  void reportWritten(const link::Report& report) override {
    std::lock_guard lock(mutex_);
    written_.push_back(report);
  }
  void reportReceived(const link::Report& report) override {
    std::lock_guard lock(mutex_);
    received_.push_back(report);
  }
  std::vector<link::Report> written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }
  std::vector<link::Report> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<link::Report> written_;
  std::vector<link::Report> received_;
};

struct TraceLine {
  long long milliseconds;
  char direction;
  std::string hex;
};

std::string hexOf(const link::Report& report) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : report) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Every line must have the trace's form; returns them parsed.
std::vector<TraceLine> parse(const std::vector<std::string>& lines) {
  static const std::regex form("([0-9]+) ([<>]) ([0-9a-f]{1026})");
  std::vector<TraceLine> parsed;
  for (const std::string& line : lines) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, form)) << line.substr(0, 40);
    if (!match.empty()) {
      parsed.push_back({std::stoll(match[1]), match[2].str()[0], match[3]});
    }
  }
  return parsed;
}

class TraceTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(testing::TempDir()) /
             testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path = folder / "trace.txt";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A link with the trace file and the recording observer.
  std::unique_ptr<LinkHarness> tracedLink() {
    return std::make_unique<LinkHarness>(
        box::BoxConfig::fourChannelPreset(), [this](link::Clock& clock) {
          trace = std::make_unique<link::ReportTraceFile>(path, clock);
          return std::vector<link::ReportObserver*>{trace.get(), &recorder};
        });
  }

  std::filesystem::path folder;
  std::filesystem::path path;
  RecordingObserver recorder;
  std::unique_ptr<link::ReportTraceFile> trace;  // outlives the link made with it
};

TEST_F(TraceTest, ConnectAndATransferAreTracedReportByReportInTheOrderTheyCrossed) {
  std::ofstream(path) << "an earlier run\n";
  auto h = tracedLink();
  for (std::size_t i = 0; i < h->xTable.size(); ++i) {
    h->xTable[i] = static_cast<std::int16_t>(i * 3);
  }
  h->connect();
  h->link.setCurrentChannel(1);
  h->link.SendTable();
  ASSERT_TRUE(h->pumpUntil([&] { return !h->link.TransferBusy(); }));
  const auto sent = h->sent();

  const std::vector<std::string> lines = readLines(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "an earlier run");  // appended, not replaced
  const std::vector<TraceLine> trace = parse({lines.begin() + 1, lines.end()});

  // Written: exactly what the box received, at the time it received it.
  std::vector<TraceLine> written;
  std::vector<TraceLine> received;
  for (const TraceLine& line : trace) {
    (line.direction == '>' ? written : received).push_back(line);
  }
  ASSERT_EQ(written.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(written[i].hex, hexOf(sent[i].bytes)) << i;
    EXPECT_EQ(written[i].milliseconds,
              std::chrono::duration_cast<std::chrono::milliseconds>(sent[i].time.time_since_epoch())
                  .count());
  }
  EXPECT_EQ(written[1].milliseconds - written[0].milliseconds, 50);  // version, 50 ms, information

  // Received: the version and information replies, then one acknowledgement per chunk.
  ASSERT_GE(received.size(), 2u + 85u);
  EXPECT_EQ(received[0].hex.substr(10, 8), "01000000");
  EXPECT_EQ(received[1].hex.substr(10, 8), "02000000");
  EXPECT_EQ(received.back().hex.substr(10, 8), "03100000");

  // The transfer alternates: each chunk is traced before the acknowledgement it brings.
  std::string directions;
  for (const TraceLine& line : trace) {
    directions += line.direction;
  }
  std::string exchanges;
  for (int i = 0; i < 85; ++i) {
    exchanges += "><";
  }
  EXPECT_EQ(directions.substr(directions.size() - exchanges.size()), exchanges);

  // The other observer saw the same reports.
  ASSERT_EQ(recorder.written().size(), written.size());
  ASSERT_EQ(recorder.received().size(), received.size());
  EXPECT_EQ(hexOf(recorder.written().back()), written.back().hex);
  EXPECT_EQ(hexOf(recorder.received().back()), received.back().hex);
}

TEST_F(TraceTest, AReplyTheDispatcherIgnoresIsTracedAllTheSame) {
  auto h = tracedLink();
  h->connect();
  h->box.faults().answerLate(3s);
  const std::size_t start = h->box.reportsReceived();
  h->link.SendTable();
  ASSERT_TRUE(h->pumpUntil([&] { return h->box.reportsReceived() == start + 1; }));
  h->clock.advance(2s);
  h->link.checkExchangeTimeouts();  // the chunk's time-out: the link resynchronises
  ASSERT_TRUE(h->pumpUntil([&] { return h->box.reportsReceived() == start + 2; }));
  h->clock.advance(1s);  // the chunk's acknowledgement: nothing waits for it
  ASSERT_TRUE(h->pumpUntil([&] { return recorder.received().size() == 3; }));
  h->link.uiQueue().drain();
  EXPECT_EQ(h->link.ChunkIndex(), 0);  // ignored

  const std::vector<TraceLine> trace = parse(readLines(path));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().direction, '<');
  EXPECT_EQ(trace.back().milliseconds, 3050);
  EXPECT_EQ(trace.back().hex.substr(10, 8), "01100000");
}

TEST_F(TraceTest, AFileThatCannotBeWrittenIsRefusedWithItsNameAndTheReason) {
  link::VirtualClock clock;
  const struct {
    std::filesystem::path path;
    const char* reason;
  } cases[] = {{folder / "missing" / "trace.txt", "No such file or directory"},
               {folder, "Is a directory"}};
  for (const auto& c : cases) {
    try {
      link::ReportTraceFile trace(c.path, clock);
      ADD_FAILURE() << c.path << " was opened";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace korvel2::test
