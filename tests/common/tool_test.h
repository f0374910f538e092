// A command-line tool run as a user runs it, in a folder of its own for each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "korvel2/version.h"

namespace korvel2::testing {

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A command line the tool must refuse, and the exit code it must refuse it with.
struct RefusedRun {
  std::string arguments;
  int exitCode;
};

class ToolTest : public ::testing::Test {
 protected:
  // `tool` is the program's path; the test's folder is named after it and the test.
  explicit ToolTest(std::string tool) : tool_(std::move(tool)) {}

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              (std::filesystem::path(tool_).filename().string() + "-" + std::to_string(::getpid()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the tool with the arguments (already shell-safe) and returns its exit code; its
  // standard error is kept in stderr_.
  int run(const std::string& arguments) {
    const std::filesystem::path errors = folder_ / "stderr.txt";
    const std::string command = tool_ + " " + arguments + " 2>" + errors.string();
    const int status = std::system(command.c_str());
    stderr_ = readText(errors);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs each refused command line: the exit code is the expected one, nothing is written to
  // `out`, and the tool says why (one line for input it refuses, exit 1).
  void expectRefusedWithoutWriting(std::span<const RefusedRun> runs,
                                   const std::filesystem::path& out) {
    for (const RefusedRun& refused : runs) {
      EXPECT_EQ(run(refused.arguments), refused.exitCode) << refused.arguments;
      EXPECT_FALSE(std::filesystem::exists(out)) << refused.arguments;
      EXPECT_FALSE(stderr_.empty()) << refused.arguments;
      if (refused.exitCode == 1) {
        EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
      }
    }
  }

  // The tool's output for "INPUTS OUT OPTIONS" is the same bytes in a file, on standard
  // output for "-", and through /dev/stdout into a pipe, which is written, not replaced.
  void expectSameOutputAnywhere(const std::string& inputs, const std::string& options) {
    const std::filesystem::path file = folder_ / "file.out";
    const std::filesystem::path dash = folder_ / "dash.out";
    const std::filesystem::path piped = folder_ / "piped.out";
    const std::filesystem::path status = folder_ / "status.txt";
    ASSERT_EQ(run(inputs + " " + file.string() + options), 0) << stderr_;
    ASSERT_EQ(run(inputs + " -" + options + " >" + dash.string()), 0) << stderr_;
    const std::string pipeline = "{ " + tool_ + " " + inputs + " /dev/stdout" + options +
                                 "; echo $? >" + status.string() + "; } | cat >" +
                                 piped.string();
    ASSERT_EQ(std::system(pipeline.c_str()), 0);
    EXPECT_EQ(readText(status), "0\n");
    const std::string bytes = readText(file);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(readText(dash), bytes);
    EXPECT_EQ(readText(piped), bytes);
  }

  // --version prints "TOOL VERSION"; an unknown option is refused with exit 2 and a reason.
  void expectVersionAndUnknownOption(const std::string& name) {
    const std::filesystem::path out = folder_ / "version.txt";
    ASSERT_EQ(run("--version >" + out.string()), 0);
    EXPECT_EQ(readText(out), name + " " + KORVEL2_VERSION + "\n");
    EXPECT_EQ(run("--frobnicate"), 2);
    EXPECT_NE(stderr_.find("unknown option --frobnicate"), std::string::npos) << stderr_;
    EXPECT_EQ(run("-x"), 2);
    EXPECT_NE(stderr_.find("unknown option -x"), std::string::npos) << stderr_;
  }

  std::filesystem::path folder_;
  std::string stderr_;

 private:
  std::string tool_;
};

}  // namespace korvel2::testing
