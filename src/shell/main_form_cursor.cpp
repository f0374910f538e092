// The box's cursor for the current channel: where it stands, whether it shows and its colour,
// for the warp point and for the uniformity node. The link's senders write nothing while no
// box is connected.

#include "adjust/uniformity_cursor.h"
#include "cursor_colours.h"
#include "link/device_link.h"
#include "main_form.h"
#include "warp/cursor_marker.h"
#include "warp/warp_model.h"

namespace korvel2 {

namespace {

std::uint16_t registerCoordinate(std::int32_t value) {
  return static_cast<std::uint16_t>(value);
}

}  // namespace

void TMainForm::DrawCursor() {
  const warp::MarkerPosition marker = warp::cursorMarkerPosition(m_warp->channel(CurrentChannel()));
  m_link->DrawCursor(registerCoordinate(marker.x), registerCoordinate(marker.y));
}

void TMainForm::ShowCursor(bool show) {
  m_link->ShowCursor(show);
}

void TMainForm::SetCursorColor(int flag) {
  const CursorColour colour = cursorColourFor(flag, m_warp->channel(CurrentChannel()).PatternIndex);
  m_link->SetCursorColor(colour.red, colour.green, colour.blue);
}

void TMainForm::DrawUniformityCursor() {
  const int channel = CurrentChannel();
  const adjust::ChannelPicture& picture = m_picture.at(channel);
  const warp::ChannelWarp& warp = m_warp->channel(channel);
  const adjust::UniformityMarker marker = adjust::uniformityMarkerPosition(
      picture.UniCursorX, picture.UniCursorY, warp.OutputWidth, warp.OutputHeight);
  m_link->DrawUniformityCursor(registerCoordinate(marker.x), registerCoordinate(marker.y));
}

}  // namespace korvel2
