// Handlers of the two edge-blend pages: blend widths, shifts and corners, blend gamma and
// black-level offsets, colour gain and offset, and the blend-zone marker.

#include <QCheckBox>

#include "edge_blend1_page.h"
#include "edge_blend2_page.h"
#include "link/device_link.h"
#include "main_form.h"
#include "ui_main_form.h"

namespace korvel2 {

// Builds the table that ties each blend slider to its value label, the ChannelPicture member it
// stores into and the format of its shown value, then connects every slider and the marker check
// box. The fifth field, true for the four edge widths only, makes pictureSliderChange convert the
// slider position with edgeWidthFromSlider; every other slider stores its position unchanged.
void TMainForm::setUpBlendControls() {
  using P = adjust::ChannelPicture;
  const Ui::EdgeBlend1Page& blend1 = m_edgeBlend1Page->ui;
  const Ui::EdgeBlend2Page& blend2 = m_edgeBlend2Page->ui;
  // Integer or Tenths picks how sliderValueText writes the stored value into the slider's label.
  constexpr SliderText integer = SliderText::Integer;
  constexpr SliderText tenths = SliderText::Tenths;
  // In the order the channel update sets them.
  m_blendSliders = {
      {blend1.SBEdgeLeft, blend1.STEdgeLeftVal, &P::EdgeLeft, integer, true},
      {blend1.SBEdgeRight, blend1.STEdgeRightVal, &P::EdgeRight, integer, true},
      {blend1.SBEdgeTop, blend1.STEdgeTopVal, &P::EdgeTop, integer, true},
      {blend1.SBEdgeBottom, blend1.STEdgeBottomVal, &P::EdgeBottom, integer, true},
      {blend2.SBEdgeLeftShift, blend2.STEdgeLeftShiftVal, &P::EdgeLeftShift, integer},
      {blend2.SBEdgeRightShift, blend2.STEdgeRightShiftVal, &P::EdgeRightShift, integer},
      {blend2.SBEdgeTopShift, blend2.STEdgeTopShiftVal, &P::EdgeTopShift, integer},
      {blend2.SBEdgeBottomShift, blend2.STEdgeBottomShiftVal, &P::EdgeBottomShift, integer},
      {blend1.SCGammaTrans, blend1.STGammaTransVal, &P::GammaTrans, tenths},
      {blend1.SCGammaGain, blend1.STGammaGainVal, &P::GammaGain, integer},
      {blend1.SCBias, blend1.STBiasVal, &P::GammaBias, tenths},
      {blend2.SBCornerTL, blend2.STCornerTLVal, &P::CornerTL, integer},
      {blend2.SBCornerTR, blend2.STCornerTRVal, &P::CornerTR, integer},
      {blend2.SBCornerBL, blend2.STCornerBLVal, &P::CornerBL, integer},
      {blend2.SBCornerBR, blend2.STCornerBRVal, &P::CornerBR, integer},
      {blend1.SBTransOffsetR, blend1.STTransOffsetRVal, &P::TransOffsetR, integer},
      {blend1.SBTransOffsetG, blend1.STTransOffsetGVal, &P::TransOffsetG, integer},
      {blend1.SBTransOffsetB, blend1.STTransOffsetBVal, &P::TransOffsetB, integer},
      {blend1.SBNonTransOffsetR, blend1.STNonTransOffsetRVal, &P::NonTransOffsetR, integer},
      {blend1.SBNonTransOffsetG, blend1.STNonTransOffsetGVal, &P::NonTransOffsetG, integer},
      {blend1.SBNonTransOffsetB, blend1.STNonTransOffsetBVal, &P::NonTransOffsetB, integer},
      {blend2.SCColorGainR, blend2.STColorGainRVal, &P::ColorGainR, integer},
      {blend2.SCColorGainG, blend2.STColorGainGVal, &P::ColorGainG, integer},
      {blend2.SCColorGainB, blend2.STColorGainBVal, &P::ColorGainB, integer},
      {blend2.SCColorOffsetR, blend2.STColorOffsetRVal, &P::ColorOffsetR, integer},
      {blend2.SCColorOffsetG, blend2.STColorOffsetGVal, &P::ColorOffsetG, integer},
      {blend2.SCColorOffsetB, blend2.STColorOffsetBVal, &P::ColorOffsetB, integer},
  };
  // Each binding goes through connectPictureSlider, whose valueChanged handler runs for the
  // program's moves as well as the user's, so positions set during the channel update are stored
  // into the current channel's picture too.
  for (const PictureSlider& binding : m_blendSliders) {
    connectPictureSlider(binding);
  }
  // clicked comes only from the user's clicks; a change the program makes goes through
  // setCheckBox, which calls this handler itself.
  connect(m_ui->CBMarker, &QCheckBox::clicked, this, &TMainForm::CBMarkerClick);
}

void TMainForm::CBMarkerClick() {
  // Stores 1 or 0 in the current channel's EdgeMarker first, then sends the same on/off state to
  // the box through the link.
  const bool on = m_ui->CBMarker->isChecked();
  currentPicture().EdgeMarker = on ? 1 : 0;
  m_link->SetEdgeBlendMarker(on);
}

}  // namespace korvel2
