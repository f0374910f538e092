#include "controllers/blend_controller.h"

#include <QCheckBox>
#include <chrono>

#include "box_cursor.h"
#include "control_helpers.h"
#include "edge_blend1_page.h"
#include "edge_blend2_page.h"
#include "link/device_link.h"
#include "page_index.h"

namespace korvel2 {

namespace {

using namespace std::chrono_literals;
using P = adjust::ChannelPicture;

// The pause the box needs between two commands of most resets.
constexpr std::chrono::milliseconds kResetPause = 100ms;
// The blend curve's reset pauses longer, on top of the 100 ms each of its commands waits.
constexpr std::chrono::milliseconds kGammaResetPause = 500ms;

// Defaults the resets go back to.
constexpr std::int32_t kNoBlend = 0;
constexpr std::int32_t kDefaultGamma = 22;  // 2.2
constexpr std::int32_t kDefaultBlendGain = 50;
constexpr std::int32_t kDefaultColour = 50;

}  // namespace

BlendController::BlendController(WindowContext& context, EdgeBlend1Page& page1,
                                 EdgeBlend2Page& page2, QCheckBox& marker, QObject* parent)
    : FeatureController(context, parent), m_marker(marker) {
  const Ui::EdgeBlend1Page& blend1 = page1.ui;
  const Ui::EdgeBlend2Page& blend2 = page2.ui;
  constexpr SliderText integer = SliderText::Integer;
  constexpr SliderText tenths = SliderText::Tenths;
  constexpr SliderStore width = SliderStore::EdgeWidth;
  constexpr SliderStore position = SliderStore::Position;
  // What each scroll handler sends, for the current channel.
  using GammaValue = link::DeviceLink::GammaValue;
  link::DeviceLink& link = context.link;
  const auto edge = [&link](int side) {
    return [&link, side](std::int32_t value) { link.SetEdgeBlend(side, value); };
  };
  const auto shift = [&link](int side) {
    return [&link, side](std::int32_t value) { link.SetEdgeBlendShift(side, value); };
  };
  const auto corner = [&link](int cornerBit) {
    return [&link, cornerBit](std::int32_t value) { link.SetBiasEdge(cornerBit, value); };
  };
  const auto gamma = [&link](std::int32_t value) {
    link.SetEdgeBlendGamma(GammaValue::Gamma, value);
  };
  const auto gain = [&link](std::int32_t value) {
    link.SetEdgeBlendGamma(GammaValue::Gain, value);
  };
  const auto bias = [&link](std::int32_t value) { link.SetEdgeBlendBias(value); };
  const auto offset = [&link](bool transition, int colour) {
    return [&link, transition, colour](std::int32_t value) {
      link.SetEdgeBlendOffset(transition, colour, value);
    };
  };
  const auto colourGain = [&link](int colour) {
    return [&link, colour](std::int32_t value) { link.SetColorGain(colour, value); };
  };
  const auto colourOffset = [&link](int colour) {
    return [&link, colour](std::int32_t value) { link.SetColorBias(colour, value); };
  };
  // In the order the channel update sets them.
  m_sliders = std::make_unique<PictureSliderTable>(
      context, *this,
      std::vector<PictureSlider>{
          {"SBEdgeLeftChange", "SBEdgeLeftScroll", blend1.SBEdgeLeft, blend1.STEdgeLeftVal,
           &P::EdgeLeft, integer, edge(0), width},
          {"SBEdgeRightChange", "SBEdgeRightScroll", blend1.SBEdgeRight, blend1.STEdgeRightVal,
           &P::EdgeRight, integer, edge(1), width},
          {"SBEdgeTopChange", "SBEdgeTopScroll", blend1.SBEdgeTop, blend1.STEdgeTopVal, &P::EdgeTop,
           integer, edge(2), width},
          {"SBEdgeBottomChange", "SBEdgeBottomScroll", blend1.SBEdgeBottom, blend1.STEdgeBottomVal,
           &P::EdgeBottom, integer, edge(3), width},
          {"SBEdgeLeftShiftChange", "SBEdgeLeftShiftScroll", blend2.SBEdgeLeftShift,
           blend2.STEdgeLeftShiftVal, &P::EdgeLeftShift, integer, shift(0), position},
          {"SBEdgeRightShiftChange", "SBEdgeRightShiftScroll", blend2.SBEdgeRightShift,
           blend2.STEdgeRightShiftVal, &P::EdgeRightShift, integer, shift(1), position},
          {"SBEdgeTopShiftChange", "SBEdgeTopShiftScroll", blend2.SBEdgeTopShift,
           blend2.STEdgeTopShiftVal, &P::EdgeTopShift, integer, shift(2), position},
          {"SBEdgeBottomShiftChange", "SBEdgeBottomShiftScroll", blend2.SBEdgeBottomShift,
           blend2.STEdgeBottomShiftVal, &P::EdgeBottomShift, integer, shift(3), position},
          {"SCGammaTransChange", "SCGammaTransScroll", blend1.SCGammaTrans, blend1.STGammaTransVal,
           &P::GammaTrans, tenths, gamma, position},
          {"SCGammaGainChange", "SCGammaGainScroll", blend1.SCGammaGain, blend1.STGammaGainVal,
           &P::GammaGain, integer, gain, position},
          {"SCBiasChange", "SCBiasScroll", blend1.SCBias, blend1.STBiasVal, &P::GammaBias, tenths,
           bias, position},
          {"SBCornerTLChange", "SBCornerTLScroll", blend2.SBCornerTL, blend2.STCornerTLVal,
           &P::CornerTL, integer, corner(1), position},
          {"SBCornerTRChange", "SBCornerTRScroll", blend2.SBCornerTR, blend2.STCornerTRVal,
           &P::CornerTR, integer, corner(2), position},
          {"SBCornerBLChange", "SBCornerBLScroll", blend2.SBCornerBL, blend2.STCornerBLVal,
           &P::CornerBL, integer, corner(4), position},
          {"SBCornerBRChange", "SBCornerBRScroll", blend2.SBCornerBR, blend2.STCornerBRVal,
           &P::CornerBR, integer, corner(8), position},
          {"SBTransOffsetRChange", "SBTransOffsetRScroll", blend1.SBTransOffsetR,
           blend1.STTransOffsetRVal, &P::TransOffsetR, integer, offset(true, 0), position},
          {"SBTransOffsetGChange", "SBTransOffsetGScroll", blend1.SBTransOffsetG,
           blend1.STTransOffsetGVal, &P::TransOffsetG, integer, offset(true, 1), position},
          {"SBTransOffsetBChange", "SBTransOffsetBScroll", blend1.SBTransOffsetB,
           blend1.STTransOffsetBVal, &P::TransOffsetB, integer, offset(true, 2), position},
          {"SBNonTransOffsetRChange", "SBNonTransOffsetRScroll", blend1.SBNonTransOffsetR,
           blend1.STNonTransOffsetRVal, &P::NonTransOffsetR, integer, offset(false, 0), position},
          {"SBNonTransOffsetGChange", "SBNonTransOffsetGScroll", blend1.SBNonTransOffsetG,
           blend1.STNonTransOffsetGVal, &P::NonTransOffsetG, integer, offset(false, 1), position},
          {"SBNonTransOffsetBChange", "SBNonTransOffsetBScroll", blend1.SBNonTransOffsetB,
           blend1.STNonTransOffsetBVal, &P::NonTransOffsetB, integer, offset(false, 2), position},
          {"SCColorGainRChange", "SCColorGainRScroll", blend2.SCColorGainR, blend2.STColorGainRVal,
           &P::ColorGainR, integer, colourGain(0), position},
          {"SCColorGainGChange", "SCColorGainGScroll", blend2.SCColorGainG, blend2.STColorGainGVal,
           &P::ColorGainG, integer, colourGain(1), position},
          {"SCColorGainBChange", "SCColorGainBScroll", blend2.SCColorGainB, blend2.STColorGainBVal,
           &P::ColorGainB, integer, colourGain(2), position},
          {"SCColorOffsetRChange", "SCColorOffsetRScroll", blend2.SCColorOffsetR,
           blend2.STColorOffsetRVal, &P::ColorOffsetR, integer, colourOffset(0), position},
          {"SCColorOffsetGChange", "SCColorOffsetGScroll", blend2.SCColorOffsetG,
           blend2.STColorOffsetGVal, &P::ColorOffsetG, integer, colourOffset(1), position},
          {"SCColorOffsetBChange", "SCColorOffsetBScroll", blend2.SCColorOffsetB,
           blend2.STColorOffsetBVal, &P::ColorOffsetB, integer, colourOffset(2), position},
      });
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

// Resets of the current channel. Each sends its commands in its own order with the pauses the
// box needs, and holds the user's input off until its last command is out.

void BlendController::BtnEdgeResetClick() {
  // Each slider goes to its lowest notch ("0") as its side is sent.
  m_sliders->reset({{&P::EdgeLeft, kNoBlend, kResetPause},
                    {&P::EdgeRight, kNoBlend, kResetPause},
                    {&P::EdgeTop, kNoBlend, kResetPause},
                    {&P::EdgeBottom, kNoBlend}},
                   ResetShows::EachStep);
}

void BlendController::BtnShiftRstClick() {
  m_sliders->reset({{&P::EdgeLeftShift, 0, kResetPause},
                    {&P::EdgeRightShift, 0, kResetPause},
                    {&P::EdgeTopShift, 0, kResetPause},
                    {&P::EdgeBottomShift, 0}},
                   ResetShows::AtEnd);
}

void BlendController::BtnCornerRstClick() {
  m_sliders->reset({{&P::CornerTL, 0, kResetPause},
                    {&P::CornerTR, 0, kResetPause},
                    {&P::CornerBL, 0, kResetPause},
                    {&P::CornerBR, 0}},
                   ResetShows::AtEnd);
}

void BlendController::BtnGmaResetClick() {
  m_sliders->reset({{&P::GammaTrans, kDefaultGamma, kGammaResetPause},
                    {&P::GammaGain, kDefaultBlendGain, kGammaResetPause},
                    {&P::GammaBias, kDefaultGamma}},
                   ResetShows::AtEnd);
}

void BlendController::BtnOffetNtRstClick() {
  m_sliders->reset({{&P::NonTransOffsetR, 0, kResetPause},
                    {&P::NonTransOffsetG, 0, kResetPause},
                    {&P::NonTransOffsetB, 0}},
                   ResetShows::AtEnd);
}

void BlendController::BtnOffsetTRstClick() {
  // Red and green go out back to back; only blue waits.
  m_sliders->reset(
      {{&P::TransOffsetR, 0}, {&P::TransOffsetG, 0, kResetPause}, {&P::TransOffsetB, 0}},
      ResetShows::AtEnd);
}

void BlendController::BtnColorGainRstClick() {
  m_sliders->reset({{&P::ColorGainR, kDefaultColour, kResetPause},
                    {&P::ColorGainG, kDefaultColour, kResetPause},
                    {&P::ColorGainB, kDefaultColour}},
                   ResetShows::AtEnd);
}

void BlendController::BtnColorOffsetRstClick() {
  m_sliders->reset({{&P::ColorOffsetR, kDefaultColour, kResetPause},
                    {&P::ColorOffsetG, kDefaultColour, kResetPause},
                    {&P::ColorOffsetB, kDefaultColour}},
                   ResetShows::AtEnd);
}

}  // namespace korvel2
