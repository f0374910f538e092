#include <gtest/gtest.h>

#include "files/text_encoding.h"

namespace korvel2::files {
namespace {

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int value : values) {
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

TEST(TextEncoding, UnicodeTextSurvivesEveryEncoding) {
  const std::string text = "[Русский]\r\nStr1=Текст 😀\n";
  for (const TextEncoding encoding :
       {TextEncoding::Utf8, TextEncoding::Utf8WithBom, TextEncoding::Utf16LittleEndian,
        TextEncoding::Utf16BigEndian}) {
    const std::optional<DecodedText> decoded = decodeText(encodeText(text, encoding));
    ASSERT_TRUE(decoded.has_value()) << static_cast<int>(encoding);
    EXPECT_EQ(decoded->utf8, text);
    EXPECT_EQ(decoded->encoding, encoding);
  }
}

TEST(TextEncoding, ByteOrderMarksAndSurrogatePairs) {
  // "A" and U+1F600 (a surrogate pair) as Windows Notepad writes them.
  EXPECT_EQ(encodeText("A😀", TextEncoding::Utf16LittleEndian),
            bytesOf({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(encodeText("A", TextEncoding::Utf16BigEndian), bytesOf({0xFE, 0xFF, 0x00, 0x41}));
  EXPECT_EQ(encodeText("A", TextEncoding::Utf8WithBom), bytesOf({0xEF, 0xBB, 0xBF, 0x41}));
  // Bytes without a mark are UTF-8 as they are, invalid sequences included.
  const auto plain = decodeText(bytesOf({0x41, 0xFF, 0x42}));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->utf8,
            "A\xFF"
            "B");
  // Invalid UTF-8 written as UTF-16 becomes U+FFFD.
  EXPECT_EQ(encodeText("\xFF", TextEncoding::Utf16LittleEndian), bytesOf({0xFF, 0xFE, 0xFD, 0xFF}));
}

// A rewritten settings file can open with any bytes of a key name, even those of a mark.
// Written as they are they would read as UTF-16 (or lose the UTF-8 mark's bytes): the text
// must read back unchanged, with a UTF-8 mark in front where that takes one.
TEST(TextEncoding, PlainUtf8OpeningWithTheBytesOfAMarkReadsBackAsWritten) {
  const struct {
    std::string text;
    TextEncoding readAs;
  } cases[] = {
      {"\xFF\xFEStr2=c\n[SYSTEM]\nUI=0\n", TextEncoding::Utf8WithBom},
      {"\xFE\xFFStr2=c\n", TextEncoding::Utf8WithBom},
      {"\xEF\xBB\xBF[SYSTEM]\n", TextEncoding::Utf8WithBom},
      {"\xFF\n\xFE", TextEncoding::Utf8},  // not a whole mark: left without one
      {"\xEF\xBB[SYSTEM]\n", TextEncoding::Utf8},
  };
  for (const auto& [text, readAs] : cases) {
    const std::optional<DecodedText> decoded = decodeText(encodeText(text, TextEncoding::Utf8));
    ASSERT_TRUE(decoded.has_value()) << text;
    EXPECT_EQ(decoded->utf8, text);
    EXPECT_EQ(decoded->encoding, readAs) << text;
  }
}

TEST(TextEncoding, BrokenUtf16IsRefused) {
  EXPECT_FALSE(decodeText(bytesOf({0xFF, 0xFE, 0x41})).has_value()) << "cut mid-unit";
  EXPECT_FALSE(decodeText(bytesOf({0xFF, 0xFE, 0x3D, 0xD8})).has_value()) << "lone high half";
  EXPECT_FALSE(decodeText(bytesOf({0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0x00})).has_value())
      << "high half before a plain unit";
  EXPECT_FALSE(decodeText(bytesOf({0xFE, 0xFF, 0xDE, 0x00})).has_value()) << "lone low half";
  const auto empty = decodeText(bytesOf({0xFF, 0xFE}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->utf8, "");
}

}  // namespace
}  // namespace korvel2::files
