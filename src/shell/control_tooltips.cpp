/*
 * Holds one table that pairs control object names with English tooltip texts, and applies it to a
 * window. controlTooltips hands the table out read-only, and applyControlTooltips walks it in
 * order. For each entry, applyControlTooltips looks up every descendant widget carrying that
 * object name and sets the text on it. It collects the names that matched nothing, so a caller can
 * report them. The table is a namespace-scope constexpr array of string literals, so nothing has
 * to be built or freed at run time. It is grouped by section comments, frame column first and then
 * page by page.
 */
#include "control_tooltips.h"

#include <QWidget>
#include <array>

namespace korvel2 {

namespace {

// Shortcuts are named as README's keyboard table has them; they work while a box is connected.
constexpr std::array kTooltips = std::to_array<ControlTooltip>({
    // --- The frame column and the status line ---
    {"UIComboBox", "The language of the window's texts"},
    {"LinkBtn", "Connect to the box (USB 0416:FE01), or disconnect from it"},
    {"BtnCh1", "Work on output channel 1 (Ctrl+Alt+1)"},
    {"BtnCh2", "Work on output channel 2 (Ctrl+Alt+2)"},
    {"BtnCh3", "Work on output channel 3 (Ctrl+Alt+3)"},
    {"BtnCh4", "Work on output channel 4 (Ctrl+Alt+4)"},
    {"TntButton1", "Save every channel's warp to a Tavrix Warp File (.twf)"},
    {"TntButton2", "Load a Tavrix Warp File (.twf) and send every channel's warp to the box"},
    {"RBProfileIdx1", "Profile 1 of the box, for Load and Save"},
    {"RBProfileIdx2", "Profile 2 of the box, for Load and Save"},
    {"RBProfileIdx3", "Profile 3 of the box, for Load and Save"},
    {"RBProfileIdx4", "Profile 4 of the box, for Load and Save"},
    {"RBProfileIdx5", "Profile 5 of the box, for Load and Save"},
    {"BtnLoadProfile", "Load the chosen profile on the box"},
    {"BtnSaveProfile", "Save the box's present settings as the chosen profile"},
    {"LinkStatus", "The box's connection and what is being sent to it"},
    {"LogBtn", "Open the box's log in a window of its own"},

    // --- Warp Adjust ---
    {"ResInfo", "The current channel's output resolution"},
    {"WP2x2Btn", "Move the four frame corners (keystone); M: next grid mode"},
    {"WP3x3Btn", "Adjust a 3 x 3 grid of points; M: next grid mode"},
    {"WP5x3Btn", "Adjust a 5 x 3 grid of points; M: next grid mode"},
    {"WP5x5Btn", "Adjust a 5 x 5 grid of points; M: next grid mode"},
    {"WP9x5Btn", "Adjust a 9 x 5 grid of points; M: next grid mode"},
    {"WP9x9Btn", "Adjust a 9 x 9 grid of points; M: next grid mode"},
    {"WP17x17Btn", "Adjust every point of the 17 x 17 grid; M: next grid mode (then 2x2)"},
    {"BtnCursorLeft", "Select the point to the left (Ctrl+Left)"},
    {"BtnCursorUp", "Select the point above (Ctrl+Up)"},
    {"BtnCursorDown", "Select the point below (Ctrl+Down)"},
    {"BtnCursorRight", "Select the point to the right (Ctrl+Right)"},
    {"CBSowCursor", "Show the box's cursor on the selected point"},
    {"TBAdjustStep", "How many pixels one move takes (Shift+arrow moves by one pixel)"},
    {"STAdjustValue", "The step of one move, in pixels"},
    {"BtnGridLeft", "Move the selected point left by the step (Left; Shift+Left: one pixel)"},
    {"BtnGridUp", "Move the selected point up by the step (Up; Shift+Up: one pixel)"},
    {"BtnGridDown", "Move the selected point down by the step (Down; Shift+Down: one pixel)"},
    {"BtnGridRight",
     "Move the selected point right by the step (Right or Escape; Shift+Right: one pixel)"},
    {"BtnReset", "Take the current channel's warp back to no correction (Ctrl+Shift+R; "
                 "Ctrl+Shift+A: all channels)"},
    {"BtnUndo", "Take back the last move, reset or load of the current channel"},
    {"BtnRedo", "Do again what Undo took back on the current channel (Ctrl+Y)"},
    {"BtnPreview", "Show the warp preview in a window of its own"},
    {"BtnProjectorView", "Show what the box outputs, computed from what it was sent"},
    {"BtnAutoAlign", "Align the projectors with a camera: the Auto Align window"},
    {"CBPatternSel", "The test pattern the box shows (P: next pattern, Ctrl+P: pattern off)"},
    {"BtnSaveMap0", "Save the current channel's warp and uniformity into the box's slot 1"},
    {"BtnSaveMap1", "Save the current channel's warp and uniformity into the box's slot 2"},
    {"BtnSaveMap2", "Save the current channel's warp and uniformity into the box's slot 3"},
    {"BtnSaveMap3", "Save the current channel's warp and uniformity into the box's slot 4"},
    {"BtnSaveMap4", "Save the current channel's warp and uniformity into the box's slot 5"},
    {"BtnSaveMap5", "Save the current channel's warp and uniformity into the box's slot 6"},
    {"BtnSaveMap6", "Save the current channel's warp and uniformity into the box's slot 7"},
    {"BtnSaveMap7", "Save the current channel's warp and uniformity into the box's slot 8"},
    {"BtnSaveMap8", "Save the current channel's warp and uniformity into the box's slot 9"},
    {"BtnSaveMap9", "Save the current channel's warp and uniformity into the box's slot 10"},
    {"STPointInfo", "The selected point: its column and row in the grid mode, its offset and "
                    "where it lies in output pixels"},
    {"EdOffsetX", "Type the selected point's horizontal offset in pixels; Enter moves it there"},
    {"EdOffsetY", "Type the selected point's vertical offset in pixels; Enter moves it there"},

    // --- Video Wall ---
    {"STOutputRes", "The current channel's output resolution"},
    {"STInputRes", "The box's input resolution"},
    {"SBHZoom", "Horizontal zoom of the input picture on this channel"},
    {"SBVZoom", "Vertical zoom of the input picture on this channel"},
    {"SBHPan", "Which part of the zoomed picture this channel shows, horizontally"},
    {"SBVPan", "Which part of the zoomed picture this channel shows, vertically"},
    {"SBOverLapLeft", "Overlap with the neighbouring projector on the left, in pixels"},
    {"SBOverLapRight", "Overlap with the neighbouring projector on the right, in pixels"},
    {"SBOverLapTop", "Overlap with the neighbouring projector above, in pixels"},
    {"SBOverLapBottom", "Overlap with the neighbouring projector below, in pixels"},
    {"BtnOverLapReset", "Set the four overlaps back to none"},

    // --- Edge Blend 1 ---
    {"SBEdgeLeft", "Width of the blend zone at the left edge"},
    {"SBEdgeRight", "Width of the blend zone at the right edge"},
    {"SBEdgeTop", "Height of the blend zone at the top edge"},
    {"SBEdgeBottom", "Height of the blend zone at the bottom edge"},
    {"BtnEdgeReset", "Set the four blend zones back to none"},
    {"SCGammaTrans", "Gamma of the blend curve across the zone"},
    {"SCGammaGain", "Gain of the blend curve"},
    {"SCBias", "Offset of the blend curve"},
    {"BtnGmaReset", "Set the blend curve back to its defaults"},
    {"SBNonTransOffsetR", "Red black level outside the blend zones"},
    {"SBNonTransOffsetG", "Green black level outside the blend zones"},
    {"SBNonTransOffsetB", "Blue black level outside the blend zones"},
    {"SBTransOffsetR", "Red black level inside the blend zones"},
    {"SBTransOffsetG", "Green black level inside the blend zones"},
    {"SBTransOffsetB", "Blue black level inside the blend zones"},
    {"BtnOffetNtRst", "Set the black levels outside the blend zones back to zero"},
    {"BtnOffsetTRst", "Set the black levels inside the blend zones back to zero"},

    // --- Edge Blend 2 ---
    {"SBEdgeLeftShift", "Shift of the left blend zone"},
    {"SBEdgeRightShift", "Shift of the right blend zone"},
    {"SBEdgeTopShift", "Shift of the top blend zone"},
    {"SBEdgeBottomShift", "Shift of the bottom blend zone"},
    {"BtnShiftRst", "Set the four shifts back to zero"},
    {"SBCornerTL", "Blend of the top left corner"},
    {"SBCornerTR", "Blend of the top right corner"},
    {"SBCornerBL", "Blend of the bottom left corner"},
    {"SBCornerBR", "Blend of the bottom right corner"},
    {"BtnCornerRst", "Set the four corners back to zero"},
    {"SCColorGainR", "Red gain of the channel"},
    {"SCColorGainG", "Green gain of the channel"},
    {"SCColorGainB", "Blue gain of the channel"},
    {"SCColorOffsetR", "Red offset of the channel"},
    {"SCColorOffsetG", "Green offset of the channel"},
    {"SCColorOffsetB", "Blue offset of the channel"},
    {"BtnColorGainRst", "Set the colour gains back to their defaults"},
    {"BtnColorOffsetRst", "Set the colour offsets back to zero"},

    // --- Uniformity ---
    {"UniGainValue", "Gain of the selected node (Z / X: down / up by 450, A / S: by 1)"},
    {"UniOffsetValue", "Offset of the selected node (C / V: down / up by 10, D / F: by 1)"},
    {"BtnUniCurLeft", "Select the node to the left (Left; Ctrl+Left also applies the values)"},
    {"BtnUniCurCurUp", "Select the node above (Up; Ctrl+Up also applies the values)"},
    {"BtnUniCurDown", "Select the node below (Down; Ctrl+Down also applies the values)"},
    {"BtnUniCurRight", "Select the node to the right (Right; Ctrl+Right also applies the values)"},
    {"BtnUniformityUpdate", "Apply the gain and offset shown to the selected node (Space; L: "
                            "back to the values last applied)"},
    {"BtnResetUniformity", "Set every node of the channel back to no correction"},
    {"CBUniformityEnable", "Whether the box applies the uniformity correction on this channel"},
    {"CBUniformityAutoUpdate", "Apply the values to each node as soon as they change"},

    // --- Velta Reg (the register tool, shown with --register-tool) ---
    {"BtnReadBank", "Read every register of the current bank"},
    {"CBBit7", "Bit 7 of the selected register: a click writes it changed"},
    {"CBBit6", "Bit 6 of the selected register: a click writes it changed"},
    {"CBBit5", "Bit 5 of the selected register: a click writes it changed"},
    {"CBBit4", "Bit 4 of the selected register: a click writes it changed"},
    {"CBBit3", "Bit 3 of the selected register: a click writes it changed"},
    {"CBBit2", "Bit 2 of the selected register: a click writes it changed"},
    {"CBBit1", "Bit 1 of the selected register: a click writes it changed"},
    {"CBBit0", "Bit 0 of the selected register: a click writes it changed"},
    {"EdIntToHex", "A decimal number, shown in hexadecimal beside it"},
});

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole program.
// Its length comes from std::to_array over the initializer list, so adding or removing an entry
// changes no count anywhere else.
std::span<const ControlTooltip> controlTooltips() {
  return kTooltips;
}

// Returns an empty list when every entry matched at least one control. A name listed twice in the
// table is applied twice, and the later text wins because setToolTip replaces the earlier one. If
// such a name matches nothing, it also appears twice in the result.
QStringList applyControlTooltips(QWidget& window) {
  // Names are appended in table order, so the result reads frame first and then page by page, like
  // the table.
  QStringList missing;
  for (const ControlTooltip& tooltip : kTooltips) {
    // The object names in the table are plain ASCII, so the Latin-1 conversion reproduces them
    // exactly. The tooltip text, by contrast, is decoded as UTF-8 further down.
    const QString name = QString::fromLatin1(tooltip.control);
    // findChildren searches recursively by default, so controls that sit on pages nested inside
    // the window are found. The match is on the exact object name, and the window itself is never
    // part of the result.
    const QList<QWidget*> controls = window.findChildren<QWidget*>(name);
    // An unmatched name is only recorded; the loop below then does nothing for it, and the
    // remaining entries are still applied.
    if (controls.isEmpty()) {
      missing << name;
    }
    // Every widget that carries the name gets the same text. For example, two widgets both named
    // ResInfo would both show the same resolution tooltip.
    for (QWidget* control : controls) {
      // Any tooltip set earlier, for instance by the form file, is overwritten. Decoding as UTF-8
      // lets a text carry non-ASCII characters.
      control->setToolTip(QString::fromUtf8(tooltip.text));
    }
  }
  // The caller decides what to do with unmatched names. This function neither logs them nor stops
  // on them.
  return missing;
}

}  // namespace korvel2
