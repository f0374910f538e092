/*
 * Sets one key's value in INI text and returns an edited copy that changes as little of the text
 * as it can. withIniValue walks the lines with lineAt, finds headers with sectionName and keys of
 * the wanted section with valueStartFor, comparing names case-insensitively. It then replaces the
 * last matching value, or inserts the key after the section's first header, or appends a new
 * section. Inserted lines use the first line's line ending.
 */
#include "files/ini_text.h"

#include <optional>

namespace korvel2::files {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII A..Z are folded, so "Gain" matches "GAIN" but other letters must be equal byte
    // for byte.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// One line of the text: [begin, contentEnd) is its content, [contentEnd, end) its line ending.
struct Line {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
};

Line lineAt(std::string_view text, std::size_t begin) {
  Line line{begin, begin, begin};
  while (line.contentEnd < text.size() && text[line.contentEnd] != '\n' &&
         text[line.contentEnd] != '\r') {
    ++line.contentEnd;
  }
  line.end = line.contentEnd;
  if (line.end < text.size()) {
    // A "\r\n" pair is one two-byte ending, and a lone '\r' or '\n' is one byte. In "a\r\nb" the
    // first line has contentEnd 1 and end 3.
    line.end += (text[line.end] == '\r' && line.end + 1 < text.size() && text[line.end + 1] == '\n')
                    ? 2
                    : 1;
  }
  return line;
}

// The section a header line opens, if it is one.
std::optional<std::string_view> sectionName(std::string_view content) {
  content = trimmed(content);
  if (content.empty() || content.front() != '[') {
    return std::nullopt;
  }
  const std::size_t close = content.find(']');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  // Only blanks may come before '[', and anything after the first ']' is ignored: "  [ Display ] ;
  // x" names "Display".
  return trimmed(content.substr(1, close - 1));
}

// Where the value of a "key=value" line for `key` begins within the text, if it is one.
std::optional<std::size_t> valueStartFor(std::string_view text, const Line& line,
                                         std::string_view key) {
  const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
  const std::string_view start = trimmed(content);
  if (start.empty() || start.front() == ';' || start.front() == '#' || start.front() == '[') {
    return std::nullopt;
  }
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos || !sameName(trimmed(content.substr(0, equals)), key)) {
    return std::nullopt;
  }
  std::size_t valueStart = equals + 1;
  while (valueStart < content.size() && isBlank(content[valueStart])) {
    ++valueStart;
  }
  // The key keeps its spelling, and blanks after '=' are skipped: for "Gain =  5" the value starts
  // at the '5'.
  return line.begin + valueStart;
}

}  // namespace

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
  std::string_view newline = "\n";
  std::optional<Line> firstHeader;  // of `section`
  std::optional<Line> lastKey;      // of `key` in `section`
  std::optional<std::size_t> lastValueStart;
  bool inSection = false;
  for (std::size_t at = 0; at < text.size();) {
    const Line line = lineAt(text, at);
    if (at == 0 && line.end > line.contentEnd) {
      // A text whose only line has no ending keeps the default "\n".
      newline = text.substr(line.contentEnd, line.end - line.contentEnd);
    }
    if (const auto name = sectionName(text.substr(line.begin, line.contentEnd - line.begin))) {
      // Every header decides inSection again, so a section split into several blocks is searched
      // in all of them. Insertion still goes after the first header.
      inSection = sameName(*name, section);
      if (inSection && !firstHeader) {
        firstHeader = line;
      }
    } else if (inSection) {
      if (const auto valueStart = valueStartFor(text, line, key)) {
        lastKey = line;
        lastValueStart = valueStart;
      }
    }
    at = line.end;
  }

  std::string edited;
  edited.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (lastKey) {
    edited.append(text.substr(0, *lastValueStart));
    edited.append(value);
    // Everything from the old value to the content end is replaced, so a trailing comment on that
    // line goes too; the line ending stays.
    edited.append(text.substr(lastKey->contentEnd));
    return edited;
  }
  const std::string keyLine = std::string(key) + "=" + std::string(value) + std::string(newline);
  if (firstHeader) {
    edited.append(text.substr(0, firstHeader->end));
    if (firstHeader->end == firstHeader->contentEnd) {
      edited.append(newline);  // the header is the file's last line and has no line ending
    }
    edited.append(keyLine);
    edited.append(text.substr(firstHeader->end));
    return edited;
  }
  edited.append(text);
  // Text not ending in a line break gets one, so the new header starts its own line.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
    edited.append(newline);
  }
  edited.append("[").append(section).append("]").append(newline);
  edited.append(keyLine);
  return edited;
}

}  // namespace korvel2::files
