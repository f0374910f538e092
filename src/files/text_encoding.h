// Text files in the encodings Windows tools write: UTF-8 with or without a byte-order mark,
// and UTF-16 (little or big endian) with one. Text is handled as UTF-8 inside the program and
// written back in the encoding it was read in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel2::files {

enum class TextEncoding { Utf8, Utf8WithBom, Utf16LittleEndian, Utf16BigEndian };

struct DecodedText {
  std::string utf8;  // without the byte-order mark
  TextEncoding encoding = TextEncoding::Utf8;
};

// The text of a file's bytes, told apart by their byte-order mark; bytes without one are taken
// as UTF-8 as they are. None when a UTF-16 file is cut in the middle of a code unit or holds
// an unpaired surrogate.
std::optional<DecodedText> decodeText(std::span<const std::uint8_t> bytes);

// The bytes of UTF-8 `text` in `encoding`, with its byte-order mark; decodeText() gives the
// text back. Invalid UTF-8 becomes U+FFFD in UTF-16 and is kept as it is in UTF-8. Text for
// plain UTF-8 that itself opens with the bytes of a byte-order mark (say a key name starting
// "\xFF\xFE") gets the UTF-8 mark in front, as without it the file would read as UTF-16.
std::vector<std::uint8_t> encodeText(std::string_view text, TextEncoding encoding);

// Appends the UTF-8 bytes of code point `c` to `out`.
void appendUtf8(std::string& out, char32_t c);

}  // namespace korvel2::files
