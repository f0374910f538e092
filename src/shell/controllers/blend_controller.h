// The two edge-blend pages: blend widths, shifts and corners, blend gamma and black-level
// offsets, colour gain and offset, and the blend-zone marker the box draws while either page
// shows, switched off again on every channel that showed it when the window leaves those pages
// or disconnects.
#pragma once

#include <bitset>
#include <memory>
#include <optional>

#include "feature_controller.h"
#include "picture_slider.h"

class QCheckBox;

namespace korvel2 {

class EdgeBlend1Page;
class EdgeBlend2Page;

class BlendController : public FeatureController {
  Q_OBJECT

 public:
  // `marker` is CBMarker, the window's hidden marker switch.
  BlendController(WindowContext& context, EdgeBlend1Page& page1, EdgeBlend2Page& page2,
                  QCheckBox& marker, QObject* parent);

  void showChannel() override;
  void pageShown(int page) override;
  void beforeDisconnect() override;
  void disconnected() override;

  // The marker switch: stores it for the current channel and tells the box.
  void CBMarkerClick();
  void TabEdgeBlend1Show();
  void TabEdgeBlend2Show();

  // Resets of the current channel's values on the box and on the sliders.
  void BtnEdgeResetClick();
  void BtnShiftRstClick();
  void BtnCornerRstClick();
  void BtnGmaResetClick();
  void BtnOffetNtRstClick();
  void BtnOffsetTRstClick();
  void BtnColorGainRstClick();
  void BtnColorOffsetRstClick();

 private:
  // The marker on for the current channel, which is then one of the channels that show it.
  void switchMarkerOn();
  // The marker off on every channel that shows it, but `exceptChannel`; none shows it after.
  void switchMarkersOff(std::optional<int> exceptChannel);

  QCheckBox& m_marker;
  // Bit n: the window switched the marker on for channel n and not off since.
  std::bitset<adjust::ChannelCount> m_markerShownOn;
  std::unique_ptr<PictureSliderTable> m_sliders;
};

}  // namespace korvel2
