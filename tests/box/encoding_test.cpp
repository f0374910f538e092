// Value fields, register payload packing and the bounds on what the box sends.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "box/parameter_command.h"
#include "box/register_messages.h"
#include "box/uniformity_registers.h"

namespace korvel2::box {
namespace {

using link::Report;
namespace offset = link::offset;

// Turns a value field into a string so expectations compare and print as text.
std::string text(const ValueField& field) {
  return std::string(field.begin(), field.end());
}

TEST(ParameterValueTest, EncodesSignAndThreeDigits) {
  // A sign, then three zero-padded digits: -12 becomes "-012", and zero takes '+'.
  const std::pair<int, const char*> cases[] = {{0, "+000"},   {5, "+005"},    {-1, "-001"},
                                               {-12, "-012"}, {900, "+900"},  {-900, "-900"},
                                               {999, "+999"}, {-999, "-999"}, {100, "+100"}};
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(text(EncodeParameterValue(value)), expected) << value;
  }
}

TEST(ParameterValueTest, RejectsValuesThatDoNotFitThreeDigits) {
  // 1000 and -1000 need four digits, so they throw instead of being cut short.
  EXPECT_THROW(EncodeParameterValue(1000), std::out_of_range);
  EXPECT_THROW(EncodeParameterValue(-1000), std::out_of_range);
  // The fraction takes tenths in 0 to 99 here, so 100 and -1 lie outside it.
  EXPECT_THROW(encodeDecimalFraction(100), std::out_of_range);
  EXPECT_THROW(encodeDecimalFraction(-1), std::out_of_range);
}

TEST(ParameterValueTest, DecimalFractionHasOneDigitEachSideOfThePoint) {
  // Tenths with one digit each side of the point: 22 gives "+2.2", 9 gives "+0.9".
  EXPECT_EQ(text(encodeDecimalFraction(22)), "+2.2");
  EXPECT_EQ(text(encodeDecimalFraction(9)), "+0.9");
  EXPECT_EQ(text(encodeDecimalFraction(30)), "+3.0");
}

TEST(UniformityPackingTest, UnityGainAndNoOffset) {
  const std::array<std::uint8_t, 9> expected{0x00, 0x00, 0x00, 0xC0, 0xFF, 0xF7, 0xFF, 0xFD, 0x7F};
  EXPECT_EQ(registers::packUniformityNode(8191, 0), expected);
}

TEST(UniformityPackingTest, NegativeOffsetFillsEachTenBitField) {
  // An offset of -1 fills three ten-bit fields, bits 0 to 29: bytes 0 to 2 are full and byte 3
  // holds bits 24 to 29, 0x3F.
  const auto bytes = registers::packUniformityNode(0, -1);
  // Bits 0..29 set, nothing above.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0x3F);
  for (std::size_t i = 4; i < 9; ++i) {
    EXPECT_EQ(bytes[i], 0) << i;
  }
}

TEST(UniformityPackingTest, NodeIndexIsWrittenLowByteFirst) {
  // Node 639 is 0x027F, sent to register 0x25 as its low byte 0x7F first and then 0x02.
  const auto pairs = registers::uniformityNode(639, 8191, 0, 1);
  ASSERT_EQ(pairs.size(), 15u);
  EXPECT_EQ(pairs[2], (RegisterPair{0x25, 0x7F}));
  EXPECT_EQ(pairs[3], (RegisterPair{0x25, 0x02}));
  EXPECT_EQ(pairs[13], (RegisterPair{0x24, 1}));
  // Node 680, gain 16384 and offset 512 are each out of range and throw.
  EXPECT_THROW(registers::uniformityNode(680, 8191, 0, 0), std::out_of_range);
  EXPECT_THROW(registers::uniformityNode(0, 16384, 0, 0), std::out_of_range);
  EXPECT_THROW(registers::uniformityNode(0, 0, 512, 0), std::out_of_range);
}

TEST(RegisterReplyTest, PairCountIsBoundedToTheReport) {
  Report reply{};
  // The count byte asks for 255 pairs, but reading stops at kMaxRegisterPairs, whose last pair
  // comes from bytes 511 and 512.
  reply[offset::kParam1] = 255;  // 255 pairs would run to byte 543
  reply[511] = 0xAB;
  reply[512] = 0xCD;
  const auto pairs = readRegisterReply(reply);
  ASSERT_EQ(pairs.size(), kMaxRegisterPairs);
  EXPECT_EQ(pairs.back(), (RegisterPair{0xAB, 0xCD}));
}

}  // namespace
}  // namespace korvel2::box
