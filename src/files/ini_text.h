// Changing one value of an INI file's text while keeping every other byte: the user's other
// sections, comments, blank lines, spacing and line endings stay as they were.
//
// Lines are read the way INI readers read them: blanks and tabs around names and values do not
// count, a line starting with ';' or '#' is a comment, "[name]" opens a section, "key=value"
// sets a key, and section and key names match regardless of ASCII case. Lines end with "\n",
// "\r\n" or a lone "\r".
#pragma once

#include <string>
#include <string_view>

namespace korvel2::files {

// `text` with `key` of `section` set to `value`. The last occurrence of the key in that section
// (a later one wins when a file repeats it) has its value replaced; a missing key is added right
// below the first header of the section, and a missing section is added at the end. Added lines
// end the way the file's first line does ("\n" for a file without one).
std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

}  // namespace korvel2::files
