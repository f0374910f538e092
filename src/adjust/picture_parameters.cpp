/*
 * Lookups over kPictureParameters, each a linear scan in table order, plus the range check a whole
 * channel must pass. firstValueOutOfRange applies each row's accepts() and, for a pan, its zoom
 * limit, then names the first row that fails by its job section and key.
 */
#include "adjust/picture_parameters.h"

#include <algorithm>

namespace korvel2::adjust {

std::optional<PictureParameter> pictureParameter(PictureField field) {
  for (const PictureParameter& row : kPictureParameters) {
    if (row.field == field) {
      return row;
    }
  }
  return std::nullopt;
}

std::optional<PictureParameter> pictureParameterByCode(std::string_view code) {
  for (const PictureParameter& row : kPictureParameters) {
    if (row.code == code) {
      return row;
    }
  }
  return std::nullopt;
}

std::span<const PictureParameter> resetGroupRows(ResetGroup group) {
  if (group == ResetGroup::None) {
    return {};
  }
  const auto inGroup = [group](const PictureParameter& row) { return row.resetGroup == group; };
  // Only the first run of matching rows is taken, so each group's rows must stand next to each
  // other in the table. For Overlap that run is the last four rows.
  const auto first = std::find_if(kPictureParameters.begin(), kPictureParameters.end(), inGroup);
  const auto last = std::find_if_not(first, kPictureParameters.end(), inGroup);
  return {first, last};
}

std::optional<PictureField> zoomLimitingPan(PictureField pan) {
  if (pan == &ChannelPicture::HPan) {
    return &ChannelPicture::HZoom;
  }
  if (pan == &ChannelPicture::VPan) {
    return &ChannelPicture::VZoom;
  }
  return std::nullopt;
}

std::optional<std::string> firstValueOutOfRange(const ChannelPicture& picture) {
  for (const PictureParameter& row : kPictureParameters) {
    const std::int32_t value = picture.*row.field;
    bool fits = row.accepts(value);
    if (const auto zoom = zoomLimitingPan(row.field)) {
      fits = fits && value <= picture.**zoom;
    }
    if (!fits) {
      return std::string(row.jobSection) + "." + std::string(row.jobKey);
    }
  }
  return std::nullopt;
}

}  // namespace korvel2::adjust
