// The command line every tool shares: positional arguments, `--name VALUE` / `--name=VALUE`
// options the tool names, `--help` (or `-h`), `--version`, `--` before positionals that start
// with a dash, and "-" as an ordinary argument (standard output where a tool writes a file).
// Anything else that starts with a dash is a usage error that says what was wrong.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel2::tools {

struct ToolCommandLine {
  enum class Request { Run, Help, Version, UsageError };
  Request request = Request::Run;
  std::vector<std::string> positional;
  // The options given, by name without the dashes; a later one wins.
  std::map<std::string, std::string, std::less<>> options;
  // Why the command line was refused (Request::UsageError).
  std::string problem;
};

// `valueOptions` are the names (without dashes) of the options that take a value; `flagOptions`
// those that take none (kept in `options` with an empty value).
ToolCommandLine parseToolCommandLine(int argc, const char* const* argv,
                                     std::span<const std::string_view> valueOptions,
                                     std::span<const std::string_view> flagOptions = {});

// Exit codes every tool uses.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // invalid input or a failed write: nothing was written
constexpr int kExitUsage = 2;    // the command line was refused

// The channel number the user types, 1..4 as the window names them (CH 1 .. CH 4), as the
// index 0..3 the model uses; false for anything else.
bool parseChannel(std::string_view text, int& channelIndex);

// Prints "TOOL VERSION" (the project's version) to standard output.
void printVersion(std::string_view tool);

// Prints "TOOL: PROBLEM" to standard error; returns kExitFailure.
int reportFailure(std::string_view tool, std::string_view problem);

// Prints "TOOL: PROBLEM" and a pointer to --help to standard error; returns kExitUsage.
int refuseUsage(std::string_view tool, std::string_view problem);

// Answers what every tool answers the same way: --help (through `printHelp`), --version and a
// refused command line. Returns the exit code for those, none when the tool is to run.
std::optional<int> answerStandardRequest(const ToolCommandLine& line, std::string_view tool,
                                         const std::function<void()>& printHelp);

}  // namespace korvel2::tools
