/*
 * Drives both edge-blend pages and the edge-blend marker check box. The sliders of both pages go
 * into one PictureSliderTable, which ties each slider and its value label to a ChannelPicture
 * field and carries out the group resets. The marker has two records. EdgeMarker in the channel's
 * picture is what the check box shows. The bit set m_markerShownOn holds the channels on which
 * this controller last switched the box's marker on. Page changes and disconnection read those
 * bits to switch the markers back off, and a disconnection forgets them.
 */
#include "controllers/blend_controller.h"

#include <QCheckBox>

#include "box_cursor.h"
#include "control_helpers.h"
#include "edge_blend1_page.h"
#include "edge_blend2_page.h"
#include "link/device_link.h"
#include "page_index.h"

namespace korvel2 {

namespace {

using P = adjust::ChannelPicture;

}  // namespace

// The marker check box comes from the caller rather than from either page, and it is the only
// control connected outside the slider table.
BlendController::BlendController(WindowContext& context, EdgeBlend1Page& page1,
                                 EdgeBlend2Page& page2, QCheckBox& marker, QObject* parent)
    : FeatureController(context, parent), m_marker(marker) {
  const Ui::EdgeBlend1Page& blend1 = page1.ui;
  const Ui::EdgeBlend2Page& blend2 = page2.ui;
  // These two values choose how a slider's value label is written, whole numbers or tenths, and
  // each table entry carries one of them.
  constexpr SliderText integer = SliderText::Integer;
  constexpr SliderText tenths = SliderText::Tenths;
  // In the order the channel update sets them.
  m_sliders = std::make_unique<PictureSliderTable>(
      context, *this,
      std::vector<PictureSlider>{
          {"SBEdgeLeftChange", "SBEdgeLeftScroll", blend1.SBEdgeLeft, blend1.STEdgeLeftVal,
           &P::EdgeLeft, integer},
          {"SBEdgeRightChange", "SBEdgeRightScroll", blend1.SBEdgeRight, blend1.STEdgeRightVal,
           &P::EdgeRight, integer},
          {"SBEdgeTopChange", "SBEdgeTopScroll", blend1.SBEdgeTop, blend1.STEdgeTopVal, &P::EdgeTop,
           integer},
          {"SBEdgeBottomChange", "SBEdgeBottomScroll", blend1.SBEdgeBottom, blend1.STEdgeBottomVal,
           &P::EdgeBottom, integer},
          {"SBEdgeLeftShiftChange", "SBEdgeLeftShiftScroll", blend2.SBEdgeLeftShift,
           blend2.STEdgeLeftShiftVal, &P::EdgeLeftShift, integer},
          {"SBEdgeRightShiftChange", "SBEdgeRightShiftScroll", blend2.SBEdgeRightShift,
           blend2.STEdgeRightShiftVal, &P::EdgeRightShift, integer},
          {"SBEdgeTopShiftChange", "SBEdgeTopShiftScroll", blend2.SBEdgeTopShift,
           blend2.STEdgeTopShiftVal, &P::EdgeTopShift, integer},
          {"SBEdgeBottomShiftChange", "SBEdgeBottomShiftScroll", blend2.SBEdgeBottomShift,
           blend2.STEdgeBottomShiftVal, &P::EdgeBottomShift, integer},
          {"SCGammaTransChange", "SCGammaTransScroll", blend1.SCGammaTrans, blend1.STGammaTransVal,
           &P::GammaTrans, tenths},
          {"SCGammaGainChange", "SCGammaGainScroll", blend1.SCGammaGain, blend1.STGammaGainVal,
           &P::GammaGain, integer},
          {"SCBiasChange", "SCBiasScroll", blend1.SCBias, blend1.STBiasVal, &P::GammaBias, tenths},
          {"SBCornerTLChange", "SBCornerTLScroll", blend2.SBCornerTL, blend2.STCornerTLVal,
           &P::CornerTL, integer},
          {"SBCornerTRChange", "SBCornerTRScroll", blend2.SBCornerTR, blend2.STCornerTRVal,
           &P::CornerTR, integer},
          {"SBCornerBLChange", "SBCornerBLScroll", blend2.SBCornerBL, blend2.STCornerBLVal,
           &P::CornerBL, integer},
          {"SBCornerBRChange", "SBCornerBRScroll", blend2.SBCornerBR, blend2.STCornerBRVal,
           &P::CornerBR, integer},
          {"SBTransOffsetRChange", "SBTransOffsetRScroll", blend1.SBTransOffsetR,
           blend1.STTransOffsetRVal, &P::TransOffsetR, integer},
          {"SBTransOffsetGChange", "SBTransOffsetGScroll", blend1.SBTransOffsetG,
           blend1.STTransOffsetGVal, &P::TransOffsetG, integer},
          {"SBTransOffsetBChange", "SBTransOffsetBScroll", blend1.SBTransOffsetB,
           blend1.STTransOffsetBVal, &P::TransOffsetB, integer},
          {"SBNonTransOffsetRChange", "SBNonTransOffsetRScroll", blend1.SBNonTransOffsetR,
           blend1.STNonTransOffsetRVal, &P::NonTransOffsetR, integer},
          {"SBNonTransOffsetGChange", "SBNonTransOffsetGScroll", blend1.SBNonTransOffsetG,
           blend1.STNonTransOffsetGVal, &P::NonTransOffsetG, integer},
          {"SBNonTransOffsetBChange", "SBNonTransOffsetBScroll", blend1.SBNonTransOffsetB,
           blend1.STNonTransOffsetBVal, &P::NonTransOffsetB, integer},
          {"SCColorGainRChange", "SCColorGainRScroll", blend2.SCColorGainR, blend2.STColorGainRVal,
           &P::ColorGainR, integer},
          {"SCColorGainGChange", "SCColorGainGScroll", blend2.SCColorGainG, blend2.STColorGainGVal,
           &P::ColorGainG, integer},
          {"SCColorGainBChange", "SCColorGainBScroll", blend2.SCColorGainB, blend2.STColorGainBVal,
           &P::ColorGainB, integer},
          {"SCColorOffsetRChange", "SCColorOffsetRScroll", blend2.SCColorOffsetR,
           blend2.STColorOffsetRVal, &P::ColorOffsetR, integer},
          {"SCColorOffsetGChange", "SCColorOffsetGScroll", blend2.SCColorOffsetG,
           blend2.STColorOffsetGVal, &P::ColorOffsetG, integer},
          {"SCColorOffsetBChange", "SCColorOffsetBScroll", blend2.SCColorOffsetB,
           blend2.STColorOffsetBVal, &P::ColorOffsetB, integer},
      });
  // The clicked signal reports only user clicks. Program changes reach CBMarkerClick through
  // setCheckedAsClick in showChannel.
  connect(&m_marker, &QCheckBox::clicked, this, &BlendController::CBMarkerClick);
  connect(blend1.BtnEdgeReset, &QPushButton::clicked, this, &BlendController::BtnEdgeResetClick);
  connect(blend1.BtnGmaReset, &QPushButton::clicked, this, &BlendController::BtnGmaResetClick);
  connect(blend1.BtnOffetNtRst, &QPushButton::clicked, this, &BlendController::BtnOffetNtRstClick);
  connect(blend1.BtnOffsetTRst, &QPushButton::clicked, this, &BlendController::BtnOffsetTRstClick);
  connect(blend2.BtnShiftRst, &QPushButton::clicked, this, &BlendController::BtnShiftRstClick);
  connect(blend2.BtnCornerRst, &QPushButton::clicked, this, &BlendController::BtnCornerRstClick);
  connect(blend2.BtnColorGainRst, &QPushButton::clicked, this,
          &BlendController::BtnColorGainRstClick);
  connect(blend2.BtnColorOffsetRst, &QPushButton::clicked, this,
          &BlendController::BtnColorOffsetRstClick);
}

void BlendController::showChannel() {
  // After a channel switch the check box follows the new channel's EdgeMarker. When its state
  // changes, CBMarkerClick sends the marker and records the bit; when it already matches, nothing
  // is sent.
  setCheckedAsClick(m_marker, context().currentPicture().EdgeMarker != 0,
                    [this] { CBMarkerClick(); });
  m_sliders->showChannel();
}

void BlendController::pageShown(int page) {
  if (page == kEdgeBlend1Page) {
    TabEdgeBlend1Show();
  } else if (page == kEdgeBlend2Page) {
    TabEdgeBlend2Show();
  } else {
    // Every other page the user can reach switches the current channel's marker off itself;
    // the channels that were current on a blend page before a channel switch still show it.
    switchMarkersOff(context().CurrentChannel());
  }
}

void BlendController::beforeDisconnect() {
  // nullopt compares unequal to every channel number, so every recorded channel gets its marker
  // switched off.
  switchMarkersOff(std::nullopt);
}

void BlendController::disconnected() {
  // A box that went away took its markers with it; the next connection starts afresh.
  m_markerShownOn.reset();
}

void BlendController::CBMarkerClick() {
  // The order is the picture field first, then the box, then the record, so EdgeMarker and the bit
  // agree with what was sent.
  const bool on = m_marker.isChecked();
  const int channel = context().CurrentChannel();
  context().currentPicture().EdgeMarker = on ? 1 : 0;
  // The one-argument form used here takes no channel, unlike switchMarkersOff, which names each
  // channel it switches off.
  context().link.SetEdgeBlendMarker(on);
  // The bit is cleared when the marker goes off, so a later switchMarkersOff does not send this
  // channel an off command a second time.
  m_markerShownOn.set(static_cast<std::size_t>(channel), on);
}

void BlendController::switchMarkerOn() {
  context().link.SetEdgeBlendMarker(true);
  // EdgeMarker and the check box are left as they are; only the box and the bit for the current
  // channel change.
  m_markerShownOn.set(static_cast<std::size_t>(context().CurrentChannel()));
}

void BlendController::switchMarkersOff(std::optional<int> exceptChannel) {
  // Only channels whose bit is set are sent anything, so a channel this controller never marked
  // gets no command.
  for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
    if (m_markerShownOn.test(static_cast<std::size_t>(channel)) && channel != exceptChannel) {
      context().link.SetEdgeBlendMarker(channel, false);
    }
  }
  m_markerShownOn.reset();
}

// The marker shows exactly while one of the two blend pages is showing, whatever EdgeMarker holds.
void BlendController::TabEdgeBlend1Show() {
  // The pattern and cursor are switched off before the marker is switched on.
  context().cursor.switchOffPatternAndCursor();
  switchMarkerOn();
}

// Identical to the first blend page, so reaching either page puts the box in the same state.
void BlendController::TabEdgeBlend2Show() {
  context().cursor.switchOffPatternAndCursor();
  switchMarkerOn();
}

// Resets of the current channel: each sends its group's parameters in the table's order with
// the table's gaps.

void BlendController::BtnEdgeResetClick() {
  // Each slider goes to its lowest notch ("0") as its side is sent.
  m_sliders->reset(adjust::ResetGroup::EdgeWidth, ResetShows::EachStep);
}

// AtEnd shows the new slider values once the whole group has been sent, unlike the edge widths,
// which move slider by slider.
void BlendController::BtnShiftRstClick() {
  m_sliders->reset(adjust::ResetGroup::EdgeShift, ResetShows::AtEnd);
}

// Corner blends are sent together as one group.
void BlendController::BtnCornerRstClick() {
  m_sliders->reset(adjust::ResetGroup::Corner, ResetShows::AtEnd);
}

// The blend curve is treated as one group, even though its sliders use both integer and tenths
// labels.
void BlendController::BtnGmaResetClick() {
  m_sliders->reset(adjust::ResetGroup::BlendCurve, ResetShows::AtEnd);
}

// Covers only the black levels outside the blend zones; BtnOffsetTRstClick handles the levels
// inside them.
void BlendController::BtnOffetNtRstClick() {
  m_sliders->reset(adjust::ResetGroup::OutsideBlack, ResetShows::AtEnd);
}

void BlendController::BtnOffsetTRstClick() {
  m_sliders->reset(adjust::ResetGroup::BlendBlack, ResetShows::AtEnd);
}

// The colour gains and the colour offsets are reset by separate buttons, each with its own group.
void BlendController::BtnColorGainRstClick() {
  m_sliders->reset(adjust::ResetGroup::ColourGain, ResetShows::AtEnd);
}

void BlendController::BtnColorOffsetRstClick() {
  // Like every reset here, this one acts on the current channel only.
  m_sliders->reset(adjust::ResetGroup::ColourOffset, ResetShows::AtEnd);
}

}  // namespace korvel2
