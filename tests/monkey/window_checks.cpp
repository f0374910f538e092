/*
 * Compares the main window's controls with the current channel's stored picture, warp and
 * uniformity values, and reports each mismatch as one line of text. controlsOffTheChannel builds a
 * Disagreements collector for that channel, runs the picture-row table and the warp, switch,
 * uniformity-text and channel-button checks through it, then moves its lines out. Controls are
 * found by object name; a missing control is reported as its own line and its comparison is
 * skipped. UniformityBarsWatch sets per-action flags from the bars' and buttons' signals, which
 * actionStarts clears and actionEnded reads together with whether the bars agreed after the
 * previous action.
 */
#include "window_checks.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <cstdint>
#include <sstream>

#include "adjust/channel_picture.h"
#include "adjust/slider_values.h"
#include "adjust/uniformity_cursor.h"
#include "adjust/uniformity_tables.h"
#include "link/device_link.h"
#include "main_form.h"
#include "register_cells.h"
#include "value_texts.h"
#include "warp/warp_model.h"

namespace korvel2::monkey {

namespace {

using P = adjust::ChannelPicture;
using PictureValue = std::int32_t P::*;

// A picture slider, its value text and the value it shows.
struct PictureRow {
  const char* slider;
  const char* valueText;
  // A pointer to a ChannelPicture member, read as picture.*value, so one table row serves any
  // field.
  PictureValue value;
  SliderText text;
  // A blend width: its lowest notch (49) shows the stored 0, "no blend".
  bool blendWidth = false;
};

constexpr SliderText kInteger = SliderText::Integer;
constexpr SliderText kTenths = SliderText::Tenths;
constexpr SliderText kPlusOne = SliderText::PlusOne;

// Each row is checked twice: the slider's value against the stored number, and the label's text
// against sliderValueText of the stored number. Only the four edge-width rows set blendWidth.
const PictureRow kPictureRows[] = {
    {"SBEdgeLeft", "STEdgeLeftVal", &P::EdgeLeft, kInteger, true},
    {"SBEdgeRight", "STEdgeRightVal", &P::EdgeRight, kInteger, true},
    {"SBEdgeTop", "STEdgeTopVal", &P::EdgeTop, kInteger, true},
    {"SBEdgeBottom", "STEdgeBottomVal", &P::EdgeBottom, kInteger, true},
    {"SBEdgeLeftShift", "STEdgeLeftShiftVal", &P::EdgeLeftShift, kInteger},
    {"SBEdgeRightShift", "STEdgeRightShiftVal", &P::EdgeRightShift, kInteger},
    {"SBEdgeTopShift", "STEdgeTopShiftVal", &P::EdgeTopShift, kInteger},
    {"SBEdgeBottomShift", "STEdgeBottomShiftVal", &P::EdgeBottomShift, kInteger},
    {"SCGammaTrans", "STGammaTransVal", &P::GammaTrans, kTenths},
    {"SCGammaGain", "STGammaGainVal", &P::GammaGain, kInteger},
    {"SCBias", "STBiasVal", &P::GammaBias, kTenths},
    {"SBCornerTL", "STCornerTLVal", &P::CornerTL, kInteger},
    {"SBCornerTR", "STCornerTRVal", &P::CornerTR, kInteger},
    {"SBCornerBL", "STCornerBLVal", &P::CornerBL, kInteger},
    {"SBCornerBR", "STCornerBRVal", &P::CornerBR, kInteger},
    {"SBTransOffsetR", "STTransOffsetRVal", &P::TransOffsetR, kInteger},
    {"SBTransOffsetG", "STTransOffsetGVal", &P::TransOffsetG, kInteger},
    {"SBTransOffsetB", "STTransOffsetBVal", &P::TransOffsetB, kInteger},
    {"SBNonTransOffsetR", "STNonTransOffsetRVal", &P::NonTransOffsetR, kInteger},
    {"SBNonTransOffsetG", "STNonTransOffsetGVal", &P::NonTransOffsetG, kInteger},
    {"SBNonTransOffsetB", "STNonTransOffsetBVal", &P::NonTransOffsetB, kInteger},
    {"SCColorGainR", "STColorGainRVal", &P::ColorGainR, kInteger},
    {"SCColorGainG", "STColorGainGVal", &P::ColorGainG, kInteger},
    {"SCColorGainB", "STColorGainBVal", &P::ColorGainB, kInteger},
    {"SCColorOffsetR", "STColorOffsetRVal", &P::ColorOffsetR, kInteger},
    {"SCColorOffsetG", "STColorOffsetGVal", &P::ColorOffsetG, kInteger},
    {"SCColorOffsetB", "STColorOffsetBVal", &P::ColorOffsetB, kInteger},
    {"SBHZoom", "STHZoomVal", &P::HZoom, kPlusOne},
    {"SBVZoom", "STVZoomVal", &P::VZoom, kPlusOne},
    {"SBHPan", "STHPanVal", &P::HPan, kPlusOne},
    {"SBVPan", "STVPanVal", &P::VPan, kPlusOne},
    {"SBOverLapLeft", "STOverLapLeftVal", &P::OverLapLeft, kInteger},
    {"SBOverLapRight", "STOverLapRightVal", &P::OverLapRight, kInteger},
    {"SBOverLapTop", "STOverLapTopVal", &P::OverLapTop, kInteger},
    {"SBOverLapBottom", "STOverLapBottomVal", &P::OverLapBottom, kInteger},
};

// Collects the disagreements of one check.
class Disagreements {
 public:
  // Keeps a reference to the window, so the window must outlive the collector.
  Disagreements(const TMainForm& window, int channel) : m_window(window), m_channel(channel) {}

  template <typename Control>
  Control* find(const char* name) {
    // A null result adds a "has no control" line, and the caller skips that comparison. Looking up
    // the same missing name twice would add two lines.
    auto* control = m_window.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr) {
      m_lines.push_back(std::string("the window has no control ") + name);
    }
    return control;
  }

  template <typename Shown, typename Stored>
  void expect(const char* control, const Shown& shown, const Stored& stored) {
    // Only operator== is needed, so a QString can be compared with a QString and an int with an
    // int32_t.
    if (!(shown == stored)) {
      std::ostringstream line;
      // The channel is printed one-based: a stored channel of 1 reads "CH 2".
      line << control << " shows " << text(shown) << ", CH " << m_channel + 1 << " stores "
           << text(stored);
      m_lines.push_back(line.str());
    }
  }

  // Rvalue-qualified, so it is called as std::move(check).lines() and takes the lines without
  // copying them.
  std::vector<std::string> lines() && { return std::move(m_lines); }

 private:
  static std::string text(const QString& value) { return '"' + value.toStdString() + '"'; }
  // A bool picks this exact overload over the Number template and prints as on or off rather than
  // 1 or 0.
  static std::string text(bool value) { return value ? "on" : "off"; }
  template <typename Number>
  static std::string text(Number value) {
    return std::to_string(value);
  }

  const TMainForm& m_window;
  const int m_channel;
  std::vector<std::string> m_lines;
};

void checkPictureRows(Disagreements& check, const adjust::ChannelPicture& picture) {
  for (const PictureRow& row : kPictureRows) {
    const std::int32_t stored = picture.*row.value;
    if (const auto* slider = check.find<QAbstractSlider>(row.slider)) {
      // Blend-width sliders are converted into stored units before the comparison. All other
      // sliders are compared raw.
      const int shown =
          row.blendWidth ? adjust::edgeWidthFromSlider(slider->value()) : slider->value();
      check.expect(row.slider, shown, stored);
    }
    if (const auto* text = check.find<QLabel>(row.valueText)) {
      // The label is compared with text made from the stored value, not from the slider, so a
      // label that follows a wrong slider is also reported.
      check.expect(row.valueText, text->text(), sliderValueText(row.text, stored));
    }
  }
}

void checkWarpControls(Disagreements& check, const warp::ChannelWarp& warp, bool connected) {
  if (const auto* step = check.find<QSlider>("TBAdjustStep")) {
    check.expect("TBAdjustStep", step->value(), warp.AdjustStep);
  }
  if (const auto* stepText = check.find<QLabel>("STAdjustValue")) {
    check.expect("STAdjustValue", stepText->text(), QString::number(warp.AdjustStep));
  }
  if (const auto* modes = check.find<QButtonGroup>("GridModeButtons")) {
    // checkedId is -1 when no button is checked, which differs from any stored mode that is not
    // -1.
    check.expect("the grid-mode buttons", modes->checkedId(), warp.GridMode);
  }
  if (const auto* patterns = check.find<QComboBox>("CBPatternSel")) {
    // Disconnecting turns every channel's pattern off and leaves the list as it was, until the
    // next connection shows the channel again.
    const bool turnedOffByDisconnect = !connected && warp.PatternIndex == 0;
    if (!turnedOffByDisconnect) {
      check.expect("CBPatternSel", patterns->currentIndex(), warp.PatternIndex);
    }
  }
  if (const auto* cursor = check.find<QCheckBox>("CBSowCursor")) {
    // CursorShown is stored as a number, and any nonzero value counts as on.
    check.expect("CBSowCursor", cursor->isChecked(), warp.CursorShown != 0);
  }
}

void checkSwitches(Disagreements& check, const adjust::ChannelPicture& picture) {
  if (const auto* marker = check.find<QCheckBox>("CBMarker")) {
    check.expect("CBMarker", marker->isChecked(), picture.EdgeMarker != 0);
  }
  if (const auto* enable = check.find<QCheckBox>("CBUniformityEnable")) {
    check.expect("CBUniformityEnable", enable->isChecked(), picture.UniEnable != 0);
  }
  if (const auto* autoUpdate = check.find<QCheckBox>("CBUniformityAutoUpdate")) {
    check.expect("CBUniformityAutoUpdate", autoUpdate->isChecked(), picture.UniAutoUpdate != 0);
  }
}

// The track bars may differ from the node (UniformityBarsWatch); their texts never from them.
void checkUniformityTexts(Disagreements& check) {
  const auto* gain = check.find<QSlider>("UniGainValue");
  const auto* gainText = check.find<QLabel>("STUnGainVal");
  // A missing bar or label has already been reported by find, so here the check is simply skipped.
  if (gain != nullptr && gainText != nullptr) {
    // The page starts with "1.0" beside unity gain, until the bar first moves.
    const bool initialText = gain->value() == adjust::UnityGain && gainText->text() == "1.0";
    if (!initialText) {
      check.expect("STUnGainVal", gainText->text(), uniformityGainText(gain->value()));
    }
  }
  const auto* offset = check.find<QSlider>("UniOffsetValue");
  const auto* offsetText = check.find<QLabel>("STUnOffsetVal");
  if (offset != nullptr && offsetText != nullptr) {
    // The offset label must be the bar's value in plain decimal.
    check.expect("STUnOffsetVal", offsetText->text(), QString::number(offset->value()));
  }
}

// A channel button held down is the current channel's (the window releases them all when the
// box goes; with one channel none is held down).
void checkChannelButton(Disagreements& check, int channel) {
  if (const auto* buttons = check.find<QButtonGroup>("ChannelButtons")) {
    // With no button checked the check is skipped. Otherwise the checked id must equal the
    // zero-based current channel.
    if (buttons->checkedId() != -1) {
      check.expect("the channel buttons", buttons->checkedId(), channel);
    }
  }
}

}  // namespace

std::vector<std::string> controlsOffTheChannel(const TMainForm& window) {
  // The channel is read once, so every check refers to the same channel.
  const int channel = window.CurrentChannel();
  Disagreements check(window, channel);
  const adjust::ChannelPicture& picture = window.channelPicture(channel);
  checkPictureRows(check, picture);
  checkWarpControls(check, window.warpModel().channel(channel), window.Connected());
  checkSwitches(check, picture);
  checkUniformityTexts(check);
  checkChannelButton(check, channel);
  return std::move(check).lines();
}

// --- Uniformity track bars ------------------------------------------------------------------

UniformityBarsWatch::UniformityBarsWatch(const TMainForm& window) : m_window(window) {
  // Only bars that exist get connected. Missing bars are reported by difference(), not here.
  for (const char* bar : {"UniGainValue", "UniOffsetValue"}) {
    if (auto* slider = window.findChild<QSlider*>(QString::fromLatin1(bar))) {
      // Any value change sets the flag, whether it comes from a drag or from the window loading
      // the bars.
      connect(slider, &QSlider::valueChanged, this, [this] { m_moved = true; });
    }
  }
  // The buttons that load the bars with a node's values, or store the bars into the node.
  for (const char* button : {"BtnUniCurLeft", "BtnUniCurCurUp", "BtnUniCurRight", "BtnUniCurDown",
                             "BtnUniformityUpdate"}) {
    if (auto* loader = window.findChild<QAbstractButton*>(QString::fromLatin1(button))) {
      connect(loader, &QAbstractButton::clicked, this, [this] { m_loaded = true; });
    }
  }
  // The uniformity Reset asks first: answered No, it leaves the bars (and an edit in them not
  // yet applied) alone; answered Yes, it loads the bars with the reset node, which moves them.
  if (auto* reset = window.findChild<QAbstractButton*>(QStringLiteral("BtnResetUniformity"))) {
    // Kept apart from m_loaded, because a Reset answered No loads nothing; actionEnded counts a
    // Reset as a load only if the bars also moved.
    connect(reset, &QAbstractButton::clicked, this, [this] { m_resetClicked = true; });
  }
}

// m_inStep is deliberately left alone, because it carries the outcome of the previous action into
// the next.
void UniformityBarsWatch::actionStarts() {
  m_moved = false;
  m_loaded = false;
  m_resetClicked = false;
}

std::optional<std::string> UniformityBarsWatch::actionEnded(bool channelShown) {
  std::optional<std::string> differs = difference();
  const bool wasInStep = m_inStep;
  // This is updated before any return, so the next action knows whether the bars agreed after this
  // one.
  m_inStep = !differs;
  if (!differs) {
    return std::nullopt;
  }
  // Trace: Update is clicked and the bars still differ from the node, so m_loaded is set and this
  // line is reported. A Reset answered Yes that moved the bars is treated the same way.
  if (channelShown || m_loaded || (m_resetClicked && m_moved)) {
    return *differs + " after the window loaded them";
  }
  // Trace: the bars agreed after the last action, nothing loaded or moved them, and now the node
  // differs, so the window changed the node under them.
  if (wasInStep && !m_moved) {
    return *differs + " although nobody moved them";
  }
  // Trace: a drag moved the bars, so they differ and m_inStep becomes false. Later actions without
  // a load stay silent, because wasInStep is false.
  return std::nullopt;  // the user's edit, not applied yet
}

std::optional<std::string> UniformityBarsWatch::difference() const {
  const auto* gain = m_window.findChild<QSlider*>(QStringLiteral("UniGainValue"));
  const auto* offset = m_window.findChild<QSlider*>(QStringLiteral("UniOffsetValue"));
  if (gain == nullptr || offset == nullptr) {
    return "the window has no uniformity track bars";
  }
  const int channel = m_window.CurrentChannel();
  const adjust::ChannelPicture& picture = m_window.channelPicture(channel);
  const warp::ChannelWarp& warp = m_window.warpModel().channel(channel);
  // The node is the one under the stored uniformity cursor, mapped through the channel's output
  // width and height.
  const adjust::UniformityNode node = adjust::uniformityNodeOnOutput(
      {picture.UniCursorX, picture.UniCursorY}, warp.OutputWidth, warp.OutputHeight);
  // The column and row are flattened into one index, used in both the gain and bias tables.
  const auto index = static_cast<std::size_t>(adjust::uniformityNodeIndex(node.column, node.row));
  const adjust::UniformityTables& tables = m_window.uniformityTables();
  const std::int32_t storedGain = tables.UniGainTable(channel).at(index);
  const std::int32_t storedOffset = tables.UniBiasTable(channel).at(index);
  if (gain->value() == storedGain && offset->value() == storedOffset) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << "the uniformity track bars show gain " << gain->value() << " and offset "
       << offset->value() << ", CH " << channel + 1 << " node (" << node.column << ", " << node.row
       << ") stores " << storedGain << " and " << storedOffset;
  return text.str();
}

bool isRegisterCellConversionError(const TMainForm& window, const std::string& message) {
  const auto* grid = window.findChild<const QTableWidget*>(QStringLiteral("RegGrid"));
  if (grid == nullptr) {
    return false;
  }
  // Row 0 and column 0 are not examined; the search starts at 1 in both directions.
  for (int row = 1; row < grid->rowCount(); ++row) {
    for (int column = 1; column < grid->columnCount(); ++column) {
      const QTableWidgetItem* cell = grid->item(row, column);
      // An empty item (null) or a cell holding a valid hexadecimal number is passed over. The
      // message must equal the conversion error for that exact text.
      if (cell != nullptr && !hexCellNumber(cell->text()) &&
          cellConversionError(cell->text()) == message) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace korvel2::monkey
