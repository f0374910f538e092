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

  std::filesystem::path folder_;
  std::string stderr_;

 private:
  std::string tool_;
};

}  // namespace korvel2::testing
