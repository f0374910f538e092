/*
 * Turns the window's cursor and pattern requests into link calls for the link's current channel.
 * Positions and the pattern come from the warp model, and uniformity positions from the picture
 * settings.
 */
#include "box_cursor.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "adjust/uniformity_cursor.h"
#include "box/pattern_registers.h"
#include "cursor_colours.h"
#include "link/device_link.h"
#include "warp/cursor_marker.h"
#include "warp/warp_model.h"

namespace korvel2 {

namespace {

// The cast keeps the low 16 bits of a position for the register, so 70000 becomes 4464.
std::uint16_t registerCoordinate(std::int32_t value) {
  return static_cast<std::uint16_t>(value);
}

}  // namespace

BoxCursor::BoxCursor(link::DeviceLink& link, warp::WarpModel& warp,
                     const adjust::PictureSettings& picture, QComboBox& patternList)
    : m_link(link), m_warp(warp), m_picture(picture), m_patternList(patternList) {}

int BoxCursor::currentChannel() const {
  return m_link.CurrentChannel();
}

void BoxCursor::DrawCursor() {
  // The marker is worked out from the current channel's warp as it stands at each call.
  const warp::MarkerPosition marker = warp::cursorMarkerPosition(m_warp.channel(currentChannel()));
  m_link.DrawCursor(registerCoordinate(marker.x), registerCoordinate(marker.y));
}

void BoxCursor::ShowCursor(bool show) {
  m_link.ShowCursor(show);
}

void BoxCursor::SetCursorColor(int flag) {
  const CursorColour colour = cursorColourFor(flag, m_warp.channel(currentChannel()).PatternIndex);
  m_link.SetCursorColor(colour.red, colour.green, colour.blue);
}

void BoxCursor::DrawUniformityCursor() {
  const int channel = currentChannel();
  const adjust::ChannelPicture& picture = m_picture.at(static_cast<std::size_t>(channel));
  const warp::ChannelWarp& warp = m_warp.channel(channel);
  const adjust::UniformityMarker marker = adjust::uniformityMarkerPosition(
      picture.UniCursorX, picture.UniCursorY, warp.OutputWidth, warp.OutputHeight);
  m_link.DrawUniformityCursor(registerCoordinate(marker.x), registerCoordinate(marker.y));
}

void BoxCursor::EnablePattern(int patternIndex) {
  // The list index is turned into the box's code through box::kPatternCode; it is not sent as it
  // stands.
  m_link.EnablePattern(box::kPatternCode.at(static_cast<std::size_t>(patternIndex)));
}

void BoxCursor::showPatternIndex() {
  const QSignalBlocker quiet(m_patternList);
  m_patternList.setCurrentIndex(m_warp.channel(currentChannel()).PatternIndex);
}

void BoxCursor::switchOffPatternAndCursor() {
  // The list is set before the box is switched off, so it shows the channel's chosen pattern while
  // the box shows Off.
  showPatternIndex();
  EnablePattern(0);
  ShowCursor(false);
}

}  // namespace korvel2
