/*
 * Builds the dark palette on a default QPalette. One grey goes to every background role and one
 * light colour to every text role. Three text roles turn grey when disabled. Fixed shades cover
 * bevels, highlight and links.
 */
#include "dark_palette.h"

namespace korvel2 {

QPalette darkPalette() {
  const QColor background(0x35, 0x35, 0x35);
  const QColor text(0xf0, 0xf0, 0xf0);
  const QColor greyed(0x80, 0x80, 0x80);
  QPalette dark;
  for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base,
                          QPalette::AlternateBase, QPalette::ToolTipBase}) {
    dark.setColor(role, background);
  }
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                          QPalette::ToolTipText, QPalette::BrightText}) {
    dark.setColor(role, text);
  }
  // Only the Disabled group changes for these roles, while the other roles keep their light colour
  // when disabled.
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    dark.setColor(QPalette::Disabled, role, greyed);
  }
  dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
  dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
  dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
  dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Shadow, Qt::black);
  dark.setColor(QPalette::Highlight, QColor(0x3d, 0x9a, 0xe8));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::Link, QColor(0x6a, 0xb0, 0xf0));
  return dark;
}

}  // namespace korvel2
