/*
 * Turns one fault text such as late:3001:2:50 into a FaultSpec. The text is cut at every colon,
 * and the first field picks the kind and how many fields must follow. CODE, K and, for late only,
 * MS are then read strictly. The first problem found ends parsing with a message that quotes the
 * whole text.
 */
#include "sim/fault_spec.h"

#include <string>
#include <vector>

#include "sim/text_numbers.h"

namespace korvel2::sim {

namespace {

constexpr char kForms[] = "late:CODE:K:MS, drop:CODE:K or unplug:CODE:K";

// Keeps empty fields, so "drop::1" gives drop, empty, 1. Text without a colon gives one field, so
// fields[0] always exists.
std::vector<std::string_view> fieldsOf(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t colon = text.find(':');
    fields.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) {
      return fields;
    }
    text.remove_prefix(colon + 1);
  }
}

ParseResult<FaultSpec> failure(std::string_view text, const std::string& reason) {
  return {std::nullopt, "virtual box fault \"" + std::string(text) + "\": " + reason};
}

}  // namespace

ParseResult<FaultSpec> parseFaultSpec(std::string_view text) {
  const std::vector<std::string_view> fields = fieldsOf(text);
  FaultSpec fault;
  // Drop and unplug need three fields and late needs four, so a count check after the kind rejects
  // forms like drop:3001.
  std::size_t expectedFields = 3;
  if (fields[0] == "late") {
    fault.kind = FaultSpec::Kind::Late;
    expectedFields = 4;
  } else if (fields[0] == "drop") {
    fault.kind = FaultSpec::Kind::Drop;
  } else if (fields[0] == "unplug") {
    fault.kind = FaultSpec::Kind::Unplug;
  } else {
    return failure(text,
                   std::string("unknown kind \"") + std::string(fields[0]) + "\"; use " + kForms);
  }
  if (fields.size() != expectedFields) {
    return failure(text, "expected " + std::string(fields[0]) +
                             (expectedFields == 4 ? ":CODE:K:MS" : ":CODE:K"));
  }
  const auto code = parseHex32(fields[1]);
  if (!code) {
    return failure(text, "CODE \"" + std::string(fields[1]) +
                             "\" is not a command word in hexadecimal (such as 3001)");
  }
  const auto occurrence = parseDecimal(fields[2], FaultSpec::kLargestOccurrence);
  // K counts from 1, so 0 is refused even though parseDecimal accepts it.
  if (!occurrence || *occurrence == 0) {
    return failure(text, "K \"" + std::string(fields[2]) + "\" is not a whole number from 1 to " +
                             std::to_string(FaultSpec::kLargestOccurrence));
  }
  fault.report = {*code, static_cast<std::size_t>(*occurrence)};
  if (fault.kind == FaultSpec::Kind::Late) {
    // fields[3] exists here because the count check required four fields for late.
    const auto lateness =
        parseDecimal(fields[3], static_cast<std::uint64_t>(FaultSpec::kLongestLateness.count()));
    if (!lateness) {
      return failure(text, "MS \"" + std::string(fields[3]) +
                               "\" is not a whole number of milliseconds from 0 to " +
                               std::to_string(FaultSpec::kLongestLateness.count()));
    }
    fault.lateness = std::chrono::milliseconds(*lateness);
  }
  return {fault, {}};
}

}  // namespace korvel2::sim
