// The picture-parameter table is read by the sliders, the resets, the senders, the projector view
// and the job file; a slip in one row shows up far away. These check what every consumer relies
// on: one row per value and per code, ranges that hold their defaults and fit the command's
// field, reset groups that are one run of rows, and job keys that name one value each.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "adjust/picture_parameters.h"

namespace korvel2::adjust {
namespace {

using P = ChannelPicture;

std::string nameOf(const PictureParameter& row) {
  return std::string(row.code);
}

TEST(PictureParametersTest, EachValueAndEachCodeHasOneRow) {
  std::set<std::string_view> codes;
  for (const PictureParameter& row : kPictureParameters) {
    SCOPED_TRACE(nameOf(row));
    EXPECT_EQ(row.code.size(), 3u);
    EXPECT_TRUE(codes.insert(row.code).second) << "code used twice";
    // The lookup by value finds this very row, so no other row describes the same value.
    ASSERT_TRUE(pictureParameter(row.field).has_value());
    EXPECT_EQ(pictureParameter(row.field)->code, row.code) << "value described twice";
    ASSERT_TRUE(pictureParameterByCode(row.code).has_value());
  }
  EXPECT_FALSE(pictureParameter(&P::EdgeMarker).has_value()) << "the marker is no parameter";
  EXPECT_FALSE(pictureParameterByCode("RXT").has_value());
}

TEST(PictureParametersTest, RangesHoldTheDefaultsAndFitTheCommandField) {
  const ChannelPicture fresh;
  for (const PictureParameter& row : kPictureParameters) {
    SCOPED_TRACE(nameOf(row));
    EXPECT_LE(row.minimum, row.smallestOn);
    EXPECT_LT(row.smallestOn, row.maximum);
    EXPECT_TRUE(row.accepts(row.defaultValue));
    // A window that starts from a fresh channel and a reset to the row's default agree.
    EXPECT_EQ(fresh.*row.field, row.defaultValue);
    if (row.encoding == ValueEncoding::Tenths) {
      EXPECT_GE(row.minimum, 0) << "a tenths field has one digit before the point, no sign";
      EXPECT_LE(row.maximum, 99);
    } else {
      EXPECT_GE(row.minimum, -999) << "a signed field has three digits";
      EXPECT_LE(row.maximum, 999);
    }
  }
}

TEST(PictureParametersTest, EachResetGroupIsOneRunOfRows) {
  std::map<ResetGroup, std::size_t> rowsInGroup;
  for (const PictureParameter& row : kPictureParameters) {
    ++rowsInGroup[row.resetGroup];
  }
  EXPECT_TRUE(resetGroupRows(ResetGroup::None).empty()) << "zoom and pan have no reset";
  for (const auto& [group, count] : rowsInGroup) {
    if (group == ResetGroup::None) {
      continue;
    }
    SCOPED_TRACE(static_cast<int>(group));
    const auto rows = resetGroupRows(group);
    EXPECT_EQ(rows.size(), count) << "the group's rows are not next to each other";
    for (const PictureParameter& row : rows) {
      EXPECT_EQ(row.resetGroup, group);
    }
  }
}

TEST(PictureParametersTest, JobKeysNameOneValueEach) {
  std::set<std::pair<std::string_view, std::string_view>> keys;
  for (const PictureParameter& row : kPictureParameters) {
    SCOPED_TRACE(nameOf(row));
    EXPECT_FALSE(row.jobSection.empty());
    EXPECT_FALSE(row.jobKey.empty());
    EXPECT_TRUE(keys.insert({row.jobSection, row.jobKey}).second) << "key used twice";
  }
}

TEST(PictureParametersTest, FirstValueOutOfRangeNamesTheValue) {
  struct Case {
    const char* name;
    PictureField field;
    std::int32_t value;
    std::optional<std::string> named;
  };
  const std::vector<Case> cases = {
      {"no blend", &P::EdgeLeft, 0, std::nullopt},
      {"the narrowest blend", &P::EdgeLeft, 50, std::nullopt},
      {"a blend narrower than the narrowest", &P::EdgeLeft, 49, "edge_blend.left"},
      {"a gamma below its range", &P::GammaTrans, 8, "blend_curve.gamma"},
      {"an overlap past its range", &P::OverLapBottom, 901, "video_wall.overlap_bottom"},
      {"a pan beyond its zoom", &P::HPan, 1, "video_wall.pan_h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelPicture picture;
    picture.*c.field = c.value;
    EXPECT_EQ(firstValueOutOfRange(picture), c.named);
  }
  ChannelPicture zoomed;
  zoomed.VZoom = 4;
  zoomed.VPan = 4;
  EXPECT_EQ(firstValueOutOfRange(zoomed), std::nullopt) << "a pan may reach its zoom";
}

}  // namespace
}  // namespace korvel2::adjust
