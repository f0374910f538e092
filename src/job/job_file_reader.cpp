// Reading a job file: every field the load restores must be there, of its type and within what
// the box takes; keys this program does not know are ignored. The first wrong field ends the
// read with a message that names it by its path in the document.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "adjust/picture_parameters.h"
#include "files/bounded_read.h"
#include "job/job_file.h"
#include "job/job_file_keys.h"
#include "warp/grid_modes.h"

namespace korvel2::job {

namespace {

using Json = nlohmann::json;
using Path = std::string;

// An empty path gives the bare key, so member("", "channels") is "channels" and
// member("channels[1]", "video_wall") is "channels[1].video_wall".
Path member(const Path& path, std::string_view key) {
  return path.empty() ? Path(key) : path + "." + std::string(key);
}

Path element(const Path& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Renders a range inclusively, for example "0..3".
std::string rangeText(std::int64_t minimum, std::int64_t maximum) {
  return std::to_string(minimum) + ".." + std::to_string(maximum);
}

// Walks the document. Each step returns false on the first problem, which is kept with the
// path of its field, and the walk stops there.
class JobReader {
 public:
  // parseJob dereferences this after readDocument returns false. The failing steps set it either
  // through fail() or, in readDocument, directly.
  const std::optional<std::string>& problem() const { return problem_; }

  // Overwrites any earlier problem and returns false, so a step can end with `return fail(...)`.
  bool fail(const Path& path, const std::string& what) {
    problem_ = path + ": " + what;
    return false;
  }

  // The member `key` of an object; fails naming it when it is missing.
  const Json* find(const Json& object, std::string_view key, const Path& path) {
    // The pointer refers into the parsed document and is valid only while that document lives.
    const auto it = object.find(key);
    if (it == object.end()) {
      fail(member(path, key), "missing");
      return nullptr;
    }
    return &*it;
  }

  // A missing member and a member that is not an object both give null, each with its own message.
  const Json* findObject(const Json& object, std::string_view key, const Path& path) {
    const Json* value = find(object, key, path);
    if (value != nullptr && !value->is_object()) {
      fail(member(path, key), "expected an object");
      return nullptr;
    }
    return value;
  }

  // The message names the expected shape but not the size that was found, so "[1, 2, 3]" for a
  // pair reads "expected [dx, dy]".
  bool isArrayOf(const Json& value, std::size_t count, const Path& path, std::string_view what) {
    if (!value.is_array() || value.size() != count) {
      return fail(path, "expected " + std::string(what));
    }
    return true;
  }

  // A whole number within minimum..maximum. A number written with a fraction of zero ("8.0")
  // is taken as the whole number it is.
  bool readWhole(const Json& value, const Path& path, std::int64_t minimum, std::int64_t maximum,
                 std::int32_t& out) {
    // Integers of any sign pass the first test and skip the fraction test. A float such as 8.0 is
    // accepted as 8, while 8.5 is refused. `out` is left untouched on every failure.
    if (!value.is_number()) {
      return fail(path, "expected a whole number");
    }
    const double number = value.get<double>();
    if (value.is_number_float() && std::trunc(number) != number) {
      return fail(path, "expected a whole number, not " + value.dump());
    }
    // The bounds are compared as doubles, so 5 against 0..3 gives "5 is outside 0..3". After this
    // check, the cast fits `out` whenever the range lies within 32 bits.
    if (number < static_cast<double>(minimum) || number > static_cast<double>(maximum)) {
      return fail(path, value.dump() + " is outside " + rangeText(minimum, maximum));
    }
    out = static_cast<std::int32_t>(number);
    return true;
  }

  // The message path is the member's own path, for example "channels[0].step".
  bool readWholeMember(const Json& object, std::string_view key, const Path& path,
                       std::int64_t minimum, std::int64_t maximum, std::int32_t& out) {
    const Json* value = find(object, key, path);
    return value != nullptr && readWhole(*value, member(path, key), minimum, maximum, out);
  }

  // An [a, b] pair of whole numbers anywhere in 32 bits (what a warp settings file holds).
  bool readOffset(const Json& value, const Path& path, warp::OffsetPair& out) {
    // Any 32-bit value is accepted for warp offsets; the box's limits are not checked here.
    constexpr std::int64_t low = INT32_MIN;
    constexpr std::int64_t high = INT32_MAX;
    return isArrayOf(value, 2, path, "[dx, dy]") &&
           readWhole(value[0], element(path, 0), low, high, out.x) &&
           readWhole(value[1], element(path, 1), low, high, out.y);
  }

  // A position in output pixels, any number a float holds.
  bool readCoordinate(const Json& value, const Path& path, float& out) {
    if (!value.is_number()) {
      return fail(path, "expected a number");
    }
    const double number = value.get<double>();
    // Written negated so that a NaN would also be refused. A value such as 1e39, which a float
    // cannot hold, fails with "too large".
    if (!(std::fabs(number) <= FLT_MAX)) {
      return fail(path, value.dump() + " is too large");
    }
    out = static_cast<float>(number);
    return true;
  }

  // 17 rows (top to bottom) of 17 items (left to right) into a [column][row] grid.
  template <typename Cell, typename ReadCell>
  bool readGrid(const Json& value, const Path& path, std::string_view cellText,
                warp::GridArray<Cell>& grid, ReadCell readCell) {
    constexpr auto lines = static_cast<std::size_t>(warp::kGridLines);
    // The shape text becomes, for example, "17 [dx, dy] pairs" in a row's message.
    const std::string rowText = "17 " + std::string(cellText) + " pairs";
    if (!isArrayOf(value, lines, path, "17 rows")) {
      return false;
    }
    for (std::size_t row = 0; row < lines; ++row) {
      const Path rowPath = element(path, row);
      if (!isArrayOf(value[row], lines, rowPath, rowText)) {
        return false;
      }
      for (std::size_t column = 0; column < lines; ++column) {
        // The file is row by row, but the grid is [column][row], so file item [2][5] lands in
        // grid[5][2]. On failure the grid is left partly filled. This only affects the local
        // ChannelJob that readChannels throws away.
        if (!readCell(value[row][column], element(rowPath, column), grid[column][row])) {
          return false;
        }
      }
    }
    return true;
  }

  bool readUniformityRows(const Json& value, const Path& path, std::int64_t minimum,
                          std::int64_t maximum, adjust::UniformityTable& table) {
    constexpr auto rows = static_cast<std::size_t>(keys::kUniformityRows);
    constexpr auto columns = static_cast<std::size_t>(keys::kUniformityColumns);
    if (!isArrayOf(value, rows, path, "20 rows")) {
      return false;
    }
    // Cleared first, so nodes past the 20 kept rows read back as 0, as job.h promises.
    table.fill(0);
    for (std::size_t row = 0; row < rows; ++row) {
      const Path rowPath = element(path, row);
      if (!isArrayOf(value[row], columns, rowPath, "32 numbers")) {
        return false;
      }
      for (std::size_t column = 0; column < columns; ++column) {
        // Row r, column c goes to r * 32 + c, so row 1, column 3 is entry 35.
        if (!readWhole(value[row][column], element(rowPath, column), minimum, maximum,
                       table[row * columns + column])) {
          return false;
        }
      }
    }
    return true;
  }

  bool readWarp(const Json& object, const Path& path, ChannelJob& out) {
    warp::WarpFileChannel& warp = out.warp;
    const Json* output = find(object, keys::kOutput, path);
    const Path outputPath = member(path, keys::kOutput);
    // Width and height must each be at least 1 and within the model's output limits. The fields
    // are checked in file order, so the first bad one is the one reported.
    if (output == nullptr || !isArrayOf(*output, 2, outputPath, "[width, height]") ||
        !readWhole((*output)[0], element(outputPath, 0), 1, warp::kMaxOutputWidth,
                   warp.OutputWidth) ||
        !readWhole((*output)[1], element(outputPath, 1), 1, warp::kMaxOutputHeight,
                   warp.OutputHeight)) {
      return false;
    }
    // The grid mode is an index from 0 to one less than the number of grid modes.
    if (!readWholeMember(object, keys::kGridMode, path, 0, warp::kGridModeCount - 1,
                         warp.GridMode) ||
        !readWholeMember(object, keys::kStep, path, keys::kMinStep, keys::kMaxStep,
                         out.AdjustStep) ||
        !readWholeMember(object, keys::kPattern, path, keys::kMinPattern, keys::kMaxPattern,
                         out.PatternIndex)) {
      return false;
    }
    const Json* offsets = find(object, keys::kOffsets, path);
    if (offsets == nullptr ||
        !readGrid(*offsets, member(path, keys::kOffsets), "[dx, dy]", warp.GridOffset,
                  [this](const Json& cell, const Path& at, warp::OffsetPair& point) {
                    return readOffset(cell, at, point);
                  })) {
      return false;
    }
    const Json* corners = find(object, keys::kCorners, path);
    const Path cornersPath = member(path, keys::kCorners);
    if (corners == nullptr ||
        !isArrayOf(*corners, warp::kCornerCount, cornersPath, "4 [dx, dy] pairs")) {
      return false;
    }
    // Exactly kCornerCount pairs are read, each with the same full 32-bit range as the grid
    // offsets.
    for (std::size_t corner = 0; corner < warp::kCornerCount; ++corner) {
      if (!readOffset((*corners)[corner], element(cornersPath, corner),
                      warp.WarpCornerOffset[corner])) {
        return false;
      }
    }
    return true;
  }

  bool readPicture(const Json& object, const Path& path, adjust::ChannelPicture& picture) {
    // Every section is first checked to exist as an object. Only then is a value read, because the
    // lookup below assumes each row's jobSection is one of these five.
    for (std::string_view section : keys::kPictureSections) {
      if (findObject(object, section, path) == nullptr) {
        return false;
      }
    }
    // In table order, so each zoom is read before the pan it limits.
    for (const adjust::PictureParameter& row : adjust::kPictureParameters) {
      const Path sectionPath = member(path, row.jobSection);
      const Json& section = object[std::string(row.jobSection)];
      std::int32_t& value = picture.*row.field;
      std::int64_t maximum = row.maximum;
      if (const auto zoom = adjust::zoomLimitingPan(row.field)) {
        // The pan maximum is capped by the zoom value already stored in `picture`. A zoom of 3
        // makes a pan of 5 fail with "outside 0..3".
        maximum = std::min<std::int64_t>(maximum, picture.**zoom);
      }
      if (!readWholeMember(section, row.jobKey, sectionPath, row.minimum, maximum, value)) {
        return false;
      }
      // A value inside the range can still be refused. The message spells out the rule: either
      // exactly the minimum, or from smallestOn up to the maximum.
      if (!row.accepts(value)) {
        return fail(member(sectionPath, row.jobKey),
                    std::to_string(value) + " is neither " + std::to_string(row.minimum) +
                        " nor within " + rangeText(row.smallestOn, row.maximum));
      }
    }
    return true;
  }

  bool readUniformity(const Json& object, const Path& path, ChannelJob& out) {
    const Json* uniformity = findObject(object, keys::kUniformity, path);
    if (uniformity == nullptr) {
      return false;
    }
    const Path uniformityPath = member(path, keys::kUniformity);
    const Json* enabled = find(*uniformity, keys::kEnabled, uniformityPath);
    if (enabled == nullptr) {
      return false;
    }
    // Only a JSON boolean is accepted here; 1 or 0 are refused.
    if (!enabled->is_boolean()) {
      return fail(member(uniformityPath, keys::kEnabled), "expected true or false");
    }
    // UniEnable is part of the picture but is stored here, after readPicture has filled the rest.
    out.picture.UniEnable = enabled->get<bool>() ? 1 : 0;
    const Json* gain = find(*uniformity, keys::kGain, uniformityPath);
    if (gain == nullptr || !readUniformityRows(*gain, member(uniformityPath, keys::kGain),
                                               keys::kMinGain, keys::kMaxGain,
                                               out.uniformityGain)) {
      return false;
    }
    const Json* offset = find(*uniformity, keys::kOffset, uniformityPath);
    return offset != nullptr && readUniformityRows(*offset, member(uniformityPath, keys::kOffset),
                                                   keys::kMinOffset, keys::kMaxOffset,
                                                   out.uniformityOffset);
  }

  // The grid is read and checked in full even though loading ignores it, so a file with a
  // malformed final_grid is refused.
  bool readFinalGrid(const Json& object, const Path& path, ChannelJob& out) {
    const Json* grid = find(object, keys::kFinalGrid, path);
    return grid != nullptr &&
           readGrid(*grid, member(path, keys::kFinalGrid), "[x, y]", out.finalGrid,
                    [this](const Json& cell, const Path& at, warp::GridPoint& point) {
                      return isArrayOf(cell, 2, at, "[x, y]") &&
                             readCoordinate(cell[0], element(at, 0), point.x) &&
                             readCoordinate(cell[1], element(at, 1), point.y);
                    });
  }

  bool readChannel(const Json& object, const Path& path, ChannelJob& out) {
    if (!object.is_object()) {
      return fail(path, "expected an object");
    }
    // The channel number is read first and limited to 1..kChannelCount. readChannels relies on
    // that range to index seenAt.
    return readWholeMember(object, keys::kChannel, path, 1, warp::kChannelCount, out.channel) &&
           readWarp(object, path, out) && readPicture(object, path, out.picture) &&
           readUniformity(object, path, out) && readFinalGrid(object, path, out);
  }

  bool readChannels(const Json& document, Job& job) {
    const Json* channels = find(document, keys::kChannels, "");
    if (channels == nullptr) {
      return false;
    }
    const Path path(keys::kChannels);
    if (!channels->is_array()) {
      return fail(path, "expected a list of channels");
    }
    // The size is checked before any channel is read. An empty list passes and yields a job with
    // no channels.
    if (channels->size() > warp::kChannelCount) {
      return fail(path, "holds " + std::to_string(channels->size()) +
                            " channels, a box has at most 4");
    }
    std::array<std::optional<std::size_t>, warp::kChannelCount> seenAt{};
    for (std::size_t index = 0; index < channels->size(); ++index) {
      ChannelJob channel;
      const Path channelPath = element(path, index);
      if (!readChannel((*channels)[index], channelPath, channel)) {
        return false;
      }
      auto& seen = seenAt[static_cast<std::size_t>(channel.channel - 1)];
      // A repeated number names the earlier element, for example "channels[2].channel: 1 is
      // already in channels[0]".
      if (seen) {
        return fail(member(channelPath, keys::kChannel),
                    std::to_string(channel.channel) + " is already in " + element(path, *seen));
      }
      seen = index;
      job.channels.push_back(std::move(channel));
    }
    // The channels may appear in any order in the file. The numbers are unique by now, so sorting
    // leaves no ties.
    std::sort(job.channels.begin(), job.channels.end(),
              [](const ChannelJob& a, const ChannelJob& b) { return a.channel < b.channel; });
    return true;
  }

  // The box and the time saved are not restored: a job without them reads as made without a
  // box at an unknown time, but when present they must have their types.
  bool readBoxAndTime(const Json& document, Job& job) {
    // The saved time must be text, but its content is not checked against ISO 8601.
    if (const auto saved = document.find(keys::kSaved); saved != document.end()) {
      if (!saved->is_string()) {
        return fail(Path(keys::kSaved), "expected a text");
      }
      job.savedAt = saved->get<std::string>();
    }
    const auto box = document.find(keys::kBox);
    if (box == document.end()) {
      return true;
    }
    const Path boxPath(keys::kBox);
    if (!box->is_object()) {
      return fail(boxPath, "expected an object");
    }
    if (const auto serial = box->find(keys::kSerial); serial != box->end()) {
      if (!serial->is_string()) {
        return fail(member(boxPath, keys::kSerial), "expected a text");
      }
      job.boxSerial = serial->get<std::string>();
    }
    // A null firmware counts as absent, which matches a job written without one.
    if (const auto firmware = box->find(keys::kFirmware);
        firmware != box->end() && !firmware->is_null()) {
      std::int32_t version = 0;
      if (!readWhole(*firmware, member(boxPath, keys::kFirmware), INT32_MIN, INT32_MAX,
                     version)) {
        return false;
      }
      job.firmware = version;
    }
    return true;
  }

  bool readDocument(const Json& document, Job& job) {
    if (!document.is_object()) {
      // These messages carry no field path because the document as a whole is at fault.
      problem_ = "not a job file: the text is not a JSON object";
      return false;
    }
    const auto format = document.find(keys::kFormat);
    if (format == document.end()) {
      problem_ = "not a job file: it has no \"format\"";
      return false;
    }
    if (!format->is_string() || format->get<std::string>() != kJobFormatName) {
      // The replace handler lets a format value containing invalid UTF-8 still be quoted in the
      // message instead of throwing.
      return fail(Path(keys::kFormat),
                  format->dump(-1, ' ', false, Json::error_handler_t::replace) + " is not \"" +
                      std::string(kJobFormatName) + "\"");
    }
    const Json* version = find(document, keys::kVersion, "");
    if (version == nullptr) {
      return false;
    }
    // The version is compared as a number, so 1.0 is accepted while "1" as text is refused.
    if (!version->is_number() || version->get<double>() != kJobFormatVersion) {
      return fail(Path(keys::kVersion), version->dump() + " is not a version this program reads");
    }
    // Box and time are checked before the channels, so an error in them is reported first.
    return readBoxAndTime(document, job) && readChannels(document, job);
  }

 private:
  std::optional<std::string> problem_;
};

}  // namespace

warp::WarpResult<Job> parseJob(std::string_view text) {
  Json document;
  try {
    // A parse error reports its byte offset. Any other library exception gets the generic message
    // below.
    document = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& error) {
    return warp::WarpStatus::failure("not a job file: the text is not valid JSON (at byte " +
                                     std::to_string(error.byte) + ")");
  } catch (const Json::exception&) {
    return warp::WarpStatus::failure("not a job file: the text is not valid JSON");
  }
  JobReader reader;
  Job job;
  if (!reader.readDocument(document, job)) {
    return warp::WarpStatus::failure(*reader.problem());
  }
  return job;
}

warp::WarpResult<Job> readJobFile(const std::filesystem::path& path) {
  files::ReadResult read = files::readRegularFile(path, kMaxJobFileSize);
  if (!read.ok()) {
    return warp::WarpStatus::failure(std::move(read.problem));
  }
  // The bytes are handed to the parser as they are, with no byte-order-mark handling from
  // text_encoding.
  const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
  return parseJob(text);
}

}  // namespace korvel2::job
