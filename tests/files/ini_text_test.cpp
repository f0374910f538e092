/*
 * Runs withIniValue over a table of cases, each giving a text before and after setting [SYSTEM] UI
 * to 1. The cases cover line endings, case, repeated sections, missing keys and sections, and
 * malformed headers.
 */
#include <gtest/gtest.h>

#include "files/ini_text.h"

namespace korvel2::files {
namespace {

struct EditCase {
  const char* name;
  std::string before;
  std::string after;  // with [SYSTEM] UI set to 1
};

// Printing only the name keeps failure output to the case's name instead of its text.
void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
}

class IniEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(IniEdit, ChangesOnlyTheOneValue) {
  EXPECT_EQ(withIniValue(GetParam().before, "SYSTEM", "UI", "1"), GetParam().after);
}

// The expected texts show the rules: leading spaces are kept but trailing ones are dropped, only
// the last SYSTEM section changes, a missing key goes just below the header, and new lines use the
// text's own ending, or LF when there is none. Each case name also becomes its test name, so names
// must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEdit,
    ::testing::Values(
        EditCase{"ValueReplacedInPlace",
                 "; settings\r\n[Other]\r\nUI=7\r\n\r\n[SYSTEM]\r\n  UI = 3  \r\nKeep=yes\r\n",
                 "; settings\r\n[Other]\r\nUI=7\r\n\r\n[SYSTEM]\r\n  UI = 1\r\nKeep=yes\r\n"},
        EditCase{"NamesMatchInAnyCase", "[system]\nui=2\n", "[system]\nui=1\n"},
        EditCase{"TheLastOfRepeatedKeys", "[SYSTEM]\nUI=2\n[Else]\n[SYSTEM]\nUI=3\n",
                 "[SYSTEM]\nUI=2\n[Else]\n[SYSTEM]\nUI=1\n"},
        EditCase{"MissingKeyGoesBelowTheHeader", "[SYSTEM]\r\n;UI=5\r\nOther=1\r\n",
                 "[SYSTEM]\r\nUI=1\r\n;UI=5\r\nOther=1\r\n"},
        EditCase{"HeaderWithoutLineEnding", "[SYSTEM]", "[SYSTEM]\nUI=1\n"},
        EditCase{"MissingSectionIsAppended", "[Other]\r\nUI=5",
                 "[Other]\r\nUI=5\r\n[SYSTEM]\r\nUI=1\r\n"},
        EditCase{"EmptyText", "", "[SYSTEM]\nUI=1\n"},
        EditCase{"LoneCarriageReturns", "[SYSTEM]\rUI=4\rX=1\r", "[SYSTEM]\rUI=1\rX=1\r"},
        EditCase{"UnclosedHeaderIsNoSection", "[SYSTEM\nUI=4\n", "[SYSTEM\nUI=4\n[SYSTEM]\nUI=1\n"},
        EditCase{"EmptyValue", "[SYSTEM]\nUI=\n", "[SYSTEM]\nUI=1\n"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

}  // namespace
}  // namespace korvel2::files
