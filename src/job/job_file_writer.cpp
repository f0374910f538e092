// Writing a job file: the job as an ordered JSON document, laid out so that a person can read
// it (a grid row, a pair or a short object on one line).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "adjust/picture_parameters.h"
#include "files/atomic_write.h"
#include "job/job_file.h"
#include "job/job_file_keys.h"

namespace korvel2::job {

namespace {

using Json = nlohmann::ordered_json;

Json pair(std::int32_t x, std::int32_t y) {
  return Json::array({x, y});
}

// A final grid position: whole pixels (what a build gives) as whole numbers, anything else
// with as many digits as the float needs to read back unchanged.
Json position(float value) {
  if (std::trunc(value) == value && std::fabs(value) < 1e15f) {
    return static_cast<std::int64_t>(value);
  }
  return static_cast<double>(value);
}

void warpPart(Json& channel, const ChannelJob& source) {
  const warp::WarpFileChannel& warp = source.warp;
  channel[keys::kOutput] = pair(warp.OutputWidth, warp.OutputHeight);
  channel[keys::kGridMode] = warp.GridMode;
  channel[keys::kStep] = source.AdjustStep;
  channel[keys::kPattern] = source.PatternIndex;
  // The model's grids are [column][row]; the file holds rows (top to bottom) of columns.
  Json offsets = Json::array();
  for (int row = 0; row < warp::kGridLines; ++row) {
    Json line = Json::array();
    for (int column = 0; column < warp::kGridLines; ++column) {
      const warp::OffsetPair& offset = warp.GridOffset[column][row];
      line.push_back(pair(offset.x, offset.y));
    }
    offsets.push_back(std::move(line));
  }
  channel[keys::kOffsets] = std::move(offsets);
  Json corners = Json::array();
  for (const warp::OffsetPair& corner : warp.WarpCornerOffset) {
    corners.push_back(pair(corner.x, corner.y));
  }
  channel[keys::kCorners] = std::move(corners);
}

void picturePart(Json& channel, const adjust::ChannelPicture& picture) {
  for (std::string_view section : keys::kPictureSections) {
    Json values = Json::object();
    for (const adjust::PictureParameter& row : adjust::kPictureParameters) {
      if (row.jobSection == section) {
        values[row.jobKey] = picture.*row.field;
      }
    }
    channel[section] = std::move(values);
  }
}

Json uniformityRows(const adjust::UniformityTable& table) {
  Json rows = Json::array();
  for (int row = 0; row < keys::kUniformityRows; ++row) {
    Json line = Json::array();
    for (int column = 0; column < keys::kUniformityColumns; ++column) {
      line.push_back(table[static_cast<std::size_t>(row * keys::kUniformityColumns + column)]);
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

Json channelObject(const ChannelJob& source) {
  Json channel = Json::object();
  channel[keys::kChannel] = source.channel;
  warpPart(channel, source);
  picturePart(channel, source.picture);
  Json uniformity = Json::object();
  uniformity[keys::kEnabled] = source.picture.UniEnable != 0;
  uniformity[keys::kGain] = uniformityRows(source.uniformityGain);
  uniformity[keys::kOffset] = uniformityRows(source.uniformityOffset);
  channel[keys::kUniformity] = std::move(uniformity);
  Json finalGrid = Json::array();
  for (int row = 0; row < warp::kGridLines; ++row) {
    Json line = Json::array();
    for (int column = 0; column < warp::kGridLines; ++column) {
      const warp::GridPoint& point = source.finalGrid[column][row];
      line.push_back(Json::array({position(point.x), position(point.y)}));
    }
    finalGrid.push_back(std::move(line));
  }
  channel[keys::kFinalGrid] = std::move(finalGrid);
  return channel;
}

Json jobDocument(const Job& job) {
  Json document = Json::object();
  document[keys::kFormat] = kJobFormatName;
  document[keys::kVersion] = kJobFormatVersion;
  document[keys::kSaved] = job.savedAt;
  Json box = Json::object();
  box[keys::kSerial] = job.boxSerial;
  box[keys::kFirmware] = job.firmware ? Json(*job.firmware) : Json(nullptr);
  document[keys::kBox] = std::move(box);
  Json channels = Json::array();
  for (const ChannelJob& channel : job.channels) {
    channels.push_back(channelObject(channel));
  }
  document[keys::kChannels] = std::move(channels);
  return document;
}

// --- Layout ----------------------------------------------------------------------------------

bool isPrimitive(const Json& value) {
  return value.is_primitive();
}

bool isSmallArray(const Json& value) {
  return value.is_array() && value.size() <= 2 &&
         std::all_of(value.begin(), value.end(), isPrimitive);
}

// Written on one line: a number or string, a list of them, a list of pairs (a grid row, the
// corners), and an object of at most four plain values (the box).
bool fitsOnOneLine(const Json& value) {
  if (value.is_primitive()) {
    return true;
  }
  if (value.is_array()) {
    return std::all_of(value.begin(), value.end(), isPrimitive) ||
           std::all_of(value.begin(), value.end(), isSmallArray);
  }
  return value.size() <= 4 && std::all_of(value.begin(), value.end(), isPrimitive);
}

std::string primitiveText(const Json& value) {
  // A serial from the box is not necessarily UTF-8; such bytes are written as U+FFFD instead
  // of failing the save.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void writeOneLine(const Json& value, std::string& out) {
  if (value.is_primitive()) {
    out += primitiveText(value);
    return;
  }
  const bool object = value.is_object();
  out += object ? '{' : '[';
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) {
      out += ", ";
    }
    first = false;
    if (object) {
      out += primitiveText(Json(it.key()));
      out += ": ";
    }
    writeOneLine(*it, out);
  }
  out += object ? '}' : ']';
}

void writeValue(const Json& value, int indent, std::string& out) {
  if (fitsOnOneLine(value) || value.empty()) {
    writeOneLine(value, out);
    return;
  }
  const bool object = value.is_object();
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  out += object ? "{\n" : "[\n";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) {
      out += ",\n";
    }
    first = false;
    out += inner;
    if (object) {
      out += primitiveText(Json(it.key()));
      out += ": ";
    }
    writeValue(*it, indent + 2, out);
  }
  out += '\n';
  out += std::string(static_cast<std::size_t>(indent), ' ');
  out += object ? '}' : ']';
}

}  // namespace

std::string formatJob(const Job& job) {
  std::string text;
  writeValue(jobDocument(job), 0, text);
  text += '\n';
  return text;
}

warp::WarpStatus saveJobFile(const Job& job, const std::filesystem::path& path) {
  const std::string text = formatJob(job);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size());
  const files::WriteResult written = path == "-" ? files::writeStandardOutput(bytes)
                                                 : files::replaceFileAtomically(path, text);
  if (!written.ok()) {
    return warp::WarpStatus::failure(written.problem);
  }
  return warp::WarpStatus::success();
}

}  // namespace korvel2::job
