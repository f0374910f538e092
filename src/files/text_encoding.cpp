/*
 * Turns file bytes into UTF-8 text and back, choosing the encoding from the byte-order mark at the
 * front. decodeText checks the first bytes, drops the mark and hands UTF-16 to decodeUtf16, which
 * pairs surrogates and builds UTF-8 through appendUtf8; bytes without a mark pass through
 * unchanged. encodeText goes the other way: it copies UTF-8 bytes, or walks the text with
 * nextCodePoint and writes each code point as one or two UTF-16 units after the mark. The encoding
 * decodeText reports is what a caller passes back to encodeText to keep the file's form.
 */
#include "files/text_encoding.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace korvel2::files {

namespace {

constexpr std::uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr char32_t kReplacement = 0xFFFD;

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// True when bytes starting this way are taken for a byte-order mark by decodeText().
bool startsWithByteOrderMark(std::span<const std::uint8_t> bytes) {
  return startsWith(bytes, {0xEF, 0xBB, 0xBF}) || startsWith(bytes, {0xFF, 0xFE}) ||
         startsWith(bytes, {0xFE, 0xFF});
}

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::optional<std::string> decodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  // Builds a code unit from two bytes in file order: little endian bytes 0x41 0x00 give 0x0041,
  // and big endian bytes 0x00 0x41 give the same unit.
  const auto unitAt = [&](std::size_t i) -> char32_t {
    const std::uint8_t first = bytes[2 * i];
    const std::uint8_t second = bytes[2 * i + 1];
    return bigEndian ? (char32_t{first} << 8) | second : (char32_t{second} << 8) | first;
  };
  const std::size_t units = bytes.size() / 2;
  std::string text;
  // One byte per unit is only a first guess; units above 0x7F take two or three bytes, and a
  // surrogate pair takes four.
  text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    if (isHighSurrogate(unit)) {
      // A high surrogate must be followed by a low one. One at the very end, or one before any
      // other unit, makes the whole decode fail instead of being replaced.
      if (i + 1 == units || !isLowSurrogate(unitAt(i + 1))) {
        return std::nullopt;
      }
      const char32_t low = unitAt(++i);
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The largest pair, DBFF DFFF,
      // gives 0x10FFFF, so appendUtf8 never gets a value above that from here.
      appendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (isLowSurrogate(unit)) {
      return std::nullopt;
    } else {
      appendUtf8(text, unit);
    }
  }
  return text;
}

// The next code point of UTF-8 `text` from `i`, moving `i` past it; U+FFFD for a byte that
// does not start a well-formed sequence (then `i` moves by one byte).
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut short by the end of the text gives one replacement and resumes at the next
  // byte, so each stray byte costs one U+FFFD.
  if (i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by sequence length, this holds the smallest value each length may carry. E0 80 80
  // decodes to 0 and is refused as overlong. Surrogate values and values past 0x10FFFF, which an
  // F4 lead can reach, are refused too.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return c;
}

// Writes the low 16 bits of `unit` in the chosen byte order; every call passes a value below
// 0x10000.
void appendUtf16Unit(std::vector<std::uint8_t>& out, char32_t unit, bool bigEndian) {
  const auto high = static_cast<std::uint8_t>(unit >> 8);
  const auto low = static_cast<std::uint8_t>(unit & 0xFF);
  out.push_back(bigEndian ? high : low);
  out.push_back(bigEndian ? low : high);
}

}  // namespace

std::optional<DecodedText> decodeText(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
    const auto rest = bytes.subspan(std::size(kUtf8Bom));
    return DecodedText{std::string(rest.begin(), rest.end()), TextEncoding::Utf8WithBom};
  }
  if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})) {
    // The first byte gives the order: 0xFE first means big endian.
    const bool bigEndian = bytes[0] == 0xFE;
    std::optional<std::string> text = decodeUtf16(bytes.subspan(2), bigEndian);
    if (!text) {
      return std::nullopt;
    }
    return DecodedText{std::move(*text),
                       bigEndian ? TextEncoding::Utf16BigEndian : TextEncoding::Utf16LittleEndian};
  }
  // The bytes are not checked here, so invalid UTF-8 reaches the caller unchanged.
  return DecodedText{std::string(bytes.begin(), bytes.end()), TextEncoding::Utf8};
}

std::vector<std::uint8_t> encodeText(std::string_view text, TextEncoding encoding) {
  std::vector<std::uint8_t> out;
  if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithBom) {
    out.reserve(std::size(kUtf8Bom) + text.size());
    const std::span<const std::uint8_t> textBytes(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Plain UTF-8 text that opens with the bytes of a byte-order mark would read back as
    // another encoding, or lose its first bytes; the UTF-8 mark in front keeps it as it is.
    if (encoding == TextEncoding::Utf8WithBom || startsWithByteOrderMark(textBytes)) {
      out.insert(out.end(), std::begin(kUtf8Bom), std::end(kUtf8Bom));
    }
    for (const char byte : text) {
      out.push_back(static_cast<std::uint8_t>(byte));
    }
    return out;
  }
  const bool bigEndian = encoding == TextEncoding::Utf16BigEndian;
  // At most two output bytes per input byte are needed. Single bytes and two- and three-byte
  // sequences become one unit, four-byte sequences two units, and each invalid byte one U+FFFD
  // unit; the mark adds two more.
  out.reserve(2 + 2 * text.size());
  appendUtf16Unit(out, 0xFEFF, bigEndian);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    if (c >= 0x10000) {
      // 0x1F600 splits as 0xF600 >> 10 = 0x3D, giving 0xD83D, and 0xF600 & 0x3FF = 0x200, giving
      // 0xDE00.
      appendUtf16Unit(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
      appendUtf16Unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
    } else {
      appendUtf16Unit(out, c, bigEndian);
    }
  }
  return out;
}

// Expects `c` to be at most 0x10FFFF; decodeUtf16 never passes more.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace korvel2::files
