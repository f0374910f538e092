/*
 * Holds the window's built-in English texts in a fixed table, which defaultText reads by number.
 */
#include "default_texts.h"

#include <array>

namespace korvel2 {

namespace {

// The English texts, entry N holding text N. The same word appears under several numbers
// because every number belongs to one place in the window.
constexpr std::array<std::string_view, kTextCount + 1> kDefaultTexts = {
    "",                     // text 0 is never shown
    "Warp Adjust",          // 1
    "Mode",                 // 2
    "Adjust Point Select",  // 3
    "Show Cursor",          // 4
    "Change Step",          // 5
    "Pattern",              // 6
    "Off",                  // 7
    "White",                // 8
    "Red",                  // 9
    "Green",                // 10
    "Blue",                 // 11
    "Cyan",                 // 12
    "Magenta",              // 13
    "Yellow",               // 14
    "Reset",                // 15
    "Undo",                 // 16
    "Save to Box",          // 17
    "Edge Blend 1",         // 18
    "Marker Enable",        // 19
    "Edge",                 // 20
    "Left",                 // 21
    "Right",                // 22
    "Top",                  // 23
    "Bottom",               // 24
    "GAMMA",                // 25
    "Transition",           // 26
    "Gain",                 // 27
    "Offset",               // 28
    "Shift",                // 29
    "Leftt",                // 30
    "Right",                // 31
    "Top",                  // 32
    "Bottom",               // 33
    "Corner",               // 34
    "Top Left",             // 35
    "Top Right",            // 36
    "Bottom Left",          // 37
    "Bottom Right",         // 38
    "Edge Blend 2",         // 39
    "Offset",               // 40
    "Transition",           // 41
    "Red",                  // 42
    "Green",                // 43
    "Blue",                 // 44
    "Non-transition",       // 45
    "Red",                  // 46
    "Green",                // 47
    "Blue",                 // 48
    "Color",                // 49
    "Gain",                 // 50
    "Red",                  // 51
    "Green",                // 52
    "Blue",                 // 53
    "Offset",               // 54
    "Red",                  // 55
    "Green",                // 56
    "Blue",                 // 57
    "Uniformity",           // 58
    "Gain",                 // 59
    "Offset",               // 60
    "Update",               // 61
    "Reset",                // 62
    "Enable",               // 63
    "Auto Update",          // 64
    "Video Wall",           // 65
    "Zoom",                 // 66
    "Horizontal Zoom",      // 67
    "Vertical Zoom",        // 68
    "Pan",                  // 69
    "Horizontal Pan",       // 70
    "Vertical Pan",         // 71
    "OverLap",              // 72
    "Reset",                // 73
    "Left Edge",            // 74
    "Right Edge",           // 75
    "Top Edge",             // 76
    "Bottom Edge",          // 77
    "Connect",              // 78
    "DisConnect",           // 79
    "Save Setting",         // 80
    "Load Setting",         // 81
    "Output Mode :",        // 82
    "Input Mode :",         // 83
    "ProFile",              // 84
    "Load",                 // 85
    "Save",                 // 86
};

}  // namespace

// The table has kTextCount + 1 entries, so numbers 1 to 86 are valid. For example, 86 gives
// "Save", while 0, a negative number or 87 gives an empty view.
std::string_view defaultText(int number) {
  if (number < 1 || number > kTextCount) {
    return {};
  }
  return kDefaultTexts[static_cast<std::size_t>(number)];
}

}  // namespace korvel2
