/*
 * Builds the uniformity page's controls from its generated form when constructed.
 */
#include "uniformity_page.h"

namespace korvel2 {

UniformityPage::UniformityPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
}

}  // namespace korvel2
