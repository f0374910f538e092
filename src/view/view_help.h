// The help text of the projector view: what it shows and which parts are models.
#pragma once

#include <string_view>

namespace korvel2::view {

std::string_view viewHelpText();

}  // namespace korvel2::view
