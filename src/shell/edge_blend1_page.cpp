/*
 * Builds the designer-laid controls into this widget.
 */
#include "edge_blend1_page.h"

namespace korvel2 {

// setupUi must run here, before any code reaches a control through `ui`.
EdgeBlend1Page::EdgeBlend1Page(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
}

}  // namespace korvel2
