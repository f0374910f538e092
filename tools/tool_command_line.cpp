/*
 * Gives the korvel2 tools one way to handle their command lines. parseToolCommandLine splits the
 * arguments into positional words and named options, and records help, version or a usage problem
 * as the line's request. answerStandardRequest turns those requests into output and an exit code,
 * so a tool's main goes on only for Request::Run. parseChannel, reportFailure and refuseUsage give
 * every tool the same channel numbering and message format.
 */
#include "tool_command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "korvel2/version.h"
#include "warp/warp_model.h"

namespace korvel2::tools {

ToolCommandLine parseToolCommandLine(int argc, const char* const* argv,
                                     std::span<const std::string_view> valueOptions,
                                     std::span<const std::string_view> flagOptions) {
  ToolCommandLine line;
  // The lambda returns a copy of `line` with the error set, so parsing stops at the first problem
  // and later arguments are never looked at.
  const auto refuse = [&line](std::string problem) {
    line.request = ToolCommandLine::Request::UsageError;
    line.problem = std::move(problem);
    return line;
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" names standard input or output, so it stays positional. After "--", every
    // argument is positional, even one starting with a dash.
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      line.positional.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      // Help and version end parsing at once, so a later bad option cannot turn --help into a
      // usage error; an earlier bad option already has.
      line.request = ToolCommandLine::Request::Help;
      return line;
    } else if (argument == "--version") {
      line.request = ToolCommandLine::Request::Version;
      return line;
    } else if (argument.starts_with("--")) {
      const std::string_view body = argument.substr(2);
      const std::size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      // Flags are checked first, so a name in both lists would be treated as a flag.
      if (std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end()) {
        if (equals != std::string_view::npos) {
          return refuse("option --" + std::string(name) + " takes no value");
        }
        line.options[std::string(name)] = std::string();
        continue;
      }
      if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end()) {
        return refuse("unknown option --" + std::string(name));
      }
      // --name=value takes everything after the first '=', which may be empty. Otherwise the next
      // argument is taken even if it starts with a dash, so --serial --json sets serial to
      // "--json".
      if (equals != std::string_view::npos) {
        line.options[std::string(name)] = std::string(body.substr(equals + 1));
      } else if (i + 1 < argc) {
        line.options[std::string(name)] = argv[++i];
      } else {
        return refuse("option --" + std::string(name) + " needs a value");
      }
    } else {
      // Single-dash options other than -h are refused, including bundles such as -hv.
      return refuse("unknown option " + std::string(argument));
    }
  }
  return line;
}

bool parseChannel(std::string_view text, int& channelIndex) {
  int number = 0;
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, number);
  // from_chars refuses a leading '+' or space, and next != end refuses trailing text. So "2" gives
  // index 1, while "2x", " 2" and "0" fail.
  if (error != std::errc() || next != end || number < 1 || number > warp::kChannelCount) {
    return false;
  }
  channelIndex = number - 1;
  return true;
}

void printVersion(std::string_view tool) {
  std::printf("%.*s %s\n", static_cast<int>(tool.size()), tool.data(), KORVEL2_VERSION);
}

int reportFailure(std::string_view tool, std::string_view problem) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(),
               static_cast<int>(problem.size()), problem.data());
  return kExitFailure;
}

int refuseUsage(std::string_view tool, std::string_view problem) {
  std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help' for more information.\n",
               static_cast<int>(tool.size()), tool.data(), static_cast<int>(problem.size()),
               problem.data(), static_cast<int>(tool.size()), tool.data());
  return kExitUsage;
}

std::optional<int> answerStandardRequest(const ToolCommandLine& line, std::string_view tool,
                                         const std::function<void()>& printHelp) {
  switch (line.request) {
    case ToolCommandLine::Request::Help:
      printHelp();
      return kExitSuccess;
    case ToolCommandLine::Request::Version:
      printVersion(tool);
      return kExitSuccess;
    case ToolCommandLine::Request::UsageError:
      // A usage error reaches here only from the parser. refuseUsage prints it with the --help
      // hint and returns kExitUsage.
      return refuseUsage(tool, line.problem);
    case ToolCommandLine::Request::Run:
      break;
  }
  return std::nullopt;
}

}  // namespace korvel2::tools
