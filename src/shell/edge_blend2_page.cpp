/*
 * Builds the page's controls from its designer form when the page is made.
 */
#include "edge_blend2_page.h"

namespace korvel2 {

EdgeBlend2Page::EdgeBlend2Page(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
}

}  // namespace korvel2
