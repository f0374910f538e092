/*
 * Reads and checks a simulated-camera scene from JSON text. parseScene parses without exceptions,
 * then readScene walks the tree. readCamera takes the sizes and the optional lens, blur, noise,
 * ambient and seed. Each channel then gives its number and its homography. A failed check throws
 * SceneError through refuse, with the dotted path of the field at fault. parseScene turns that
 * into a failure result, and readSceneFile adds the file's path in front.
 */
#include "align/camera/scene.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>


namespace korvel2::align {
namespace {

using nlohmann::json;

constexpr int kMaxCameraSide = 8192;
constexpr int kBoxChannels = 4;
// Beyond these the lens is no longer one-to-one over the picture (k1 below about -0.148) or
// no webcam looks like this.
constexpr double kMinK1 = -0.1;
constexpr double kMaxK1 = 0.5;
constexpr double kMaxBlurPx = 20.0;
constexpr double kMaxNoise = 100.0;
constexpr double kMaxAmbient = 255.0;

// A refusal that names the field at fault.
struct SceneError {
  std::string message;
};

// Only the readers in this file throw this, and parseScene catches every SceneError, so it never
// leaves the file.
[[noreturn]] void refuse(const std::string& field, const std::string& problem) {
  throw SceneError{"scene: " + field + " " + problem};
}

// Paths end with a dot or are empty, so "camera." + "width" names "camera.width" and "" + "camera"
// names "camera".
const json& member(const json& object, const std::string& path, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) {
    refuse(path + key, "is missing");
  }
  return *found;
}

double number(const json& value, const std::string& field, double low, double high) {
  if (!value.is_number()) {
    refuse(field, "must be a number");
  }
  const double result = value.get<double>();
  // The isfinite test catches a value that converts to infinity or NaN, which the range
  // comparisons alone could let through.
  if (!std::isfinite(result) || result < low || result > high) {
    std::ostringstream range;
    range << "must lie in " << low << ".." << high;
    refuse(field, range.str());
  }
  return result;
}

int whole(const json& value, const std::string& field, int low, int high) {
  if (!value.is_number_integer()) {
    refuse(field, "must be a whole number");
  }
  const auto result = value.get<long long>();
  // The range is checked on the 64-bit value before narrowing, so the cast to int keeps it.
  if (result < low || result > high) {
    refuse(field, "must lie in " + std::to_string(low) + ".." + std::to_string(high));
  }
  return static_cast<int>(result);
}

double optionalNumber(const json& object, const std::string& path, const char* key, double low,
                      double high, double fallback) {
  const auto found = object.find(key);
  // Only a missing key falls back; a present but invalid one, such as "k1": null, is refused.
  return found == object.end() ? fallback : number(*found, path + key, low, high);
}

SceneCamera readCamera(const json& camera) {
  const std::string path = "camera.";
  if (!camera.is_object()) {
    refuse("camera", "must be an object");
  }
  SceneCamera result;
  result.width = whole(member(camera, path, "width"), path + "width", 1, kMaxCameraSide);
  result.height = whole(member(camera, path, "height"), path + "height", 1, kMaxCameraSide);
  result.k1 = optionalNumber(camera, path, "k1", kMinK1, kMaxK1, 0.0);
  result.blurPx = optionalNumber(camera, path, "blur_px", 0.0, kMaxBlurPx, 0.0);
  result.noise = optionalNumber(camera, path, "noise", 0.0, kMaxNoise, 0.0);
  result.ambient = optionalNumber(camera, path, "ambient", 0.0, kMaxAmbient, 0.0);
  if (const auto seed = camera.find("seed"); seed != camera.end()) {
    // Accepts an unsigned or a non-negative signed integer; refuses -1, 1.5 and strings.
    if (!seed->is_number_unsigned() && !(seed->is_number_integer() && seed->get<long long>() >= 0)) {
      refuse(path + "seed", "must be a whole number, 0 or more");
    }
    result.seed = seed->get<std::uint64_t>();
  }
  return result;
}

Homography readHomography(const json& rows, const std::string& field) {
  if (!rows.is_array() || rows.size() != 3) {
    refuse(field, "must be 3 rows of 3 numbers");
  }
  Homography h;
  for (std::size_t r = 0; r < 3; ++r) {
    if (!rows[r].is_array() || rows[r].size() != 3) {
      refuse(field, "must be 3 rows of 3 numbers");
    }
    for (std::size_t c = 0; c < 3; ++c) {
      const std::string element = field + "[" + std::to_string(r) + "][" + std::to_string(c) + "]";
      // Bounds of plus or minus the largest double accept any finite number, so only non-numbers
      // and non-finite values are refused.
      h(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)) =
          number(rows[r][c], element, -std::numeric_limits<double>::max(),
                 std::numeric_limits<double>::max());
    }
  }
  if (!invertHomography(h)) {
    refuse(field, "is singular (it maps the output onto a line or a point)");
  }
  // A homography and its negative are the same map; keep the one whose output origin lies in
  // front of the camera, so a point's weight is positive where the channel is seen.
  if (h(2, 2) < 0.0) {
    h = -h;
  }
  return h;
}

Scene readScene(const json& root) {
  if (!root.is_object()) {
    refuse("the top level", "must be an object with \"camera\" and \"channels\"");
  }
  Scene scene;
  scene.camera = readCamera(member(root, "", "camera"));
  const json& channels = member(root, "", "channels");
  // With at most four entries and channel numbers limited to 1..4, the repeat check below leaves
  // each channel at most once.
  if (!channels.is_array() || channels.empty() || channels.size() > kBoxChannels) {
    refuse("channels", "must be a list of 1 to 4 channels");
  }
  // Rejects a second entry for the same channel, such as two entries with "channel": 2.
  std::set<int> seen;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const std::string path = "channels[" + std::to_string(i) + "].";
    if (!channels[i].is_object()) {
      refuse("channels[" + std::to_string(i) + "]", "must be an object");
    }
    SceneChannel channel;
    channel.channel = whole(member(channels[i], path, "channel"), path + "channel", 1, kBoxChannels);
    if (!seen.insert(channel.channel).second) {
      refuse(path + "channel", "repeats channel " + std::to_string(channel.channel));
    }
    channel.homography = readHomography(member(channels[i], path, "homography"), path + "homography");
    scene.channels.push_back(channel);
  }
  return scene;
}

}  // namespace

warp::WarpResult<Scene> parseScene(std::string_view text) {
  // With allow_exceptions false, a syntax error yields a discarded value instead of throwing.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    return warp::WarpStatus::failure("scene: not valid JSON");
  }
  try {
    return readScene(root);
  } catch (const SceneError& error) {
    return warp::WarpStatus::failure(error.message);
  }
}

warp::WarpResult<Scene> readSceneFile(const std::filesystem::path& path) {
  // Binary mode hands the bytes to the parser unchanged.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return warp::WarpStatus::failure("cannot open the scene file " + path.string());
  }
  std::ostringstream text;
  text << file.rdbuf();
  warp::WarpResult<Scene> scene = parseScene(text.str());
  if (!scene) {
    // The parser's message already starts with "scene:", so this gives "<path>: scene: <field>
    // <problem>".
    return warp::WarpStatus::failure(path.string() + ": " + scene.message());
  }
  return scene;
}

}  // namespace korvel2::align
