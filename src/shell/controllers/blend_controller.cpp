#include "controllers/blend_controller.h"

#include <QCheckBox>

#include "box_cursor.h"
#include "control_helpers.h"
#include "edge_blend1_page.h"
#include "edge_blend2_page.h"
#include "link/device_link.h"
#include "page_index.h"

namespace korvel2 {

BlendController::BlendController(WindowContext& context, EdgeBlend1Page& page1,
                                 EdgeBlend2Page& page2, QCheckBox& marker, QObject* parent)
    : FeatureController(context, parent), m_marker(marker) {
  using P = adjust::ChannelPicture;
  const Ui::EdgeBlend1Page& blend1 = page1.ui;
  const Ui::EdgeBlend2Page& blend2 = page2.ui;
  constexpr SliderText integer = SliderText::Integer;
  constexpr SliderText tenths = SliderText::Tenths;
  constexpr SliderStore width = SliderStore::EdgeWidth;
  constexpr SliderStore position = SliderStore::Position;
  // In the order the channel update sets them.
  m_sliders = std::make_unique<PictureSliderTable>(
      context, *this,
      std::vector<PictureSlider>{
          {"SBEdgeLeftChange", blend1.SBEdgeLeft, blend1.STEdgeLeftVal, &P::EdgeLeft, integer,
           width},
          {"SBEdgeRightChange", blend1.SBEdgeRight, blend1.STEdgeRightVal, &P::EdgeRight, integer,
           width},
          {"SBEdgeTopChange", blend1.SBEdgeTop, blend1.STEdgeTopVal, &P::EdgeTop, integer, width},
          {"SBEdgeBottomChange", blend1.SBEdgeBottom, blend1.STEdgeBottomVal, &P::EdgeBottom,
           integer, width},
          {"SBEdgeLeftShiftChange", blend2.SBEdgeLeftShift, blend2.STEdgeLeftShiftVal,
           &P::EdgeLeftShift, integer, position},
          {"SBEdgeRightShiftChange", blend2.SBEdgeRightShift, blend2.STEdgeRightShiftVal,
           &P::EdgeRightShift, integer, position},
          {"SBEdgeTopShiftChange", blend2.SBEdgeTopShift, blend2.STEdgeTopShiftVal,
           &P::EdgeTopShift, integer, position},
          {"SBEdgeBottomShiftChange", blend2.SBEdgeBottomShift, blend2.STEdgeBottomShiftVal,
           &P::EdgeBottomShift, integer, position},
          {"SCGammaTransChange", blend1.SCGammaTrans, blend1.STGammaTransVal, &P::GammaTrans,
           tenths, position},
          {"SCGammaGainChange", blend1.SCGammaGain, blend1.STGammaGainVal, &P::GammaGain, integer,
           position},
          {"SCBiasChange", blend1.SCBias, blend1.STBiasVal, &P::GammaBias, tenths, position},
          {"SBCornerTLChange", blend2.SBCornerTL, blend2.STCornerTLVal, &P::CornerTL, integer,
           position},
          {"SBCornerTRChange", blend2.SBCornerTR, blend2.STCornerTRVal, &P::CornerTR, integer,
           position},
          {"SBCornerBLChange", blend2.SBCornerBL, blend2.STCornerBLVal, &P::CornerBL, integer,
           position},
          {"SBCornerBRChange", blend2.SBCornerBR, blend2.STCornerBRVal, &P::CornerBR, integer,
           position},
          {"SBTransOffsetRChange", blend1.SBTransOffsetR, blend1.STTransOffsetRVal,
           &P::TransOffsetR, integer, position},
          {"SBTransOffsetGChange", blend1.SBTransOffsetG, blend1.STTransOffsetGVal,
           &P::TransOffsetG, integer, position},
          {"SBTransOffsetBChange", blend1.SBTransOffsetB, blend1.STTransOffsetBVal,
           &P::TransOffsetB, integer, position},
          {"SBNonTransOffsetRChange", blend1.SBNonTransOffsetR, blend1.STNonTransOffsetRVal,
           &P::NonTransOffsetR, integer, position},
          {"SBNonTransOffsetGChange", blend1.SBNonTransOffsetG, blend1.STNonTransOffsetGVal,
           &P::NonTransOffsetG, integer, position},
          {"SBNonTransOffsetBChange", blend1.SBNonTransOffsetB, blend1.STNonTransOffsetBVal,
           &P::NonTransOffsetB, integer, position},
          {"SCColorGainRChange", blend2.SCColorGainR, blend2.STColorGainRVal, &P::ColorGainR,
           integer, position},
          {"SCColorGainGChange", blend2.SCColorGainG, blend2.STColorGainGVal, &P::ColorGainG,
           integer, position},
          {"SCColorGainBChange", blend2.SCColorGainB, blend2.STColorGainBVal, &P::ColorGainB,
           integer, position},
          {"SCColorOffsetRChange", blend2.SCColorOffsetR, blend2.STColorOffsetRVal,
           &P::ColorOffsetR, integer, position},
          {"SCColorOffsetGChange", blend2.SCColorOffsetG, blend2.STColorOffsetGVal,
           &P::ColorOffsetG, integer, position},
          {"SCColorOffsetBChange", blend2.SCColorOffsetB, blend2.STColorOffsetBVal,
           &P::ColorOffsetB, integer, position},
      });
  connect(&m_marker, &QCheckBox::clicked, this, &BlendController::CBMarkerClick);
}

void BlendController::showChannel() {
  setCheckedAsClick(m_marker, context().currentPicture().EdgeMarker != 0,
                    [this] { CBMarkerClick(); });
  m_sliders->showChannel();
}

void BlendController::pageShown(int page) {
  if (page == kEdgeBlend1Page) {
    TabEdgeBlend1Show();
  } else if (page == kEdgeBlend2Page) {
    TabEdgeBlend2Show();
  }
}

void BlendController::CBMarkerClick() {
  const bool on = m_marker.isChecked();
  context().currentPicture().EdgeMarker = on ? 1 : 0;
  context().link.SetEdgeBlendMarker(on);
}

// The marker shows exactly while one of the two blend pages is showing, whatever EdgeMarker holds.
void BlendController::TabEdgeBlend1Show() {
  context().cursor.switchOffPatternAndCursor();
  context().link.SetEdgeBlendMarker(true);
}

void BlendController::TabEdgeBlend2Show() {
  context().cursor.switchOffPatternAndCursor();
  context().link.SetEdgeBlendMarker(true);
}

}  // namespace korvel2
