// A command-line tool run as a user runs it, in a folder of its own for each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvel2::testing {

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

  std::filesystem::path folder_;
  std::string stderr_;

 private:
  std::string tool_;
};

}  // namespace korvel2::testing
