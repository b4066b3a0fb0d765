/*
 * Checks the conversion between the page box's text and a 32-bit page number, and the steps to the
 * page before and after. The tables concentrate on the ends of the 32-bit range and on text that
 * is only partly a number.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "app/page_number.h"

namespace bz {
namespace {

constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit: " 7x" gives 7. Without a digit the result is 0. Numbers beyond the range stick to its
// nearer end, so 2147483648 gives 2147483647.
TEST(PageNumber, TextReadsAsALeadingDecimalIntegerClampedTo32Bits) {
  const struct {
    Text text;
    int32_t page;
  } cases[] = {
      {u"1", 1},
      {u"0", 0},
      {u"-3", -3},
      {u"+12", 12},
      {u"007", 7},
      {u" 7x", 7},
      {u"\t\n\v\f\r 42", 42},
      {u"5 6", 5},
      {u"3.9", 3},
      {u"", 0},
      {u"abc", 0},
      {u"   ", 0},
      {u"-", 0},
      {u"+", 0},
      {u"- 5", 0},
      {u"+-5", 0},
      {u"x7", 0},
      {u"１２", 0},  // full-width digits are no digits
      {u"2147483647", kHighest},
      {u"2147483648", kHighest},
      {u"99999999999999999999999999", kHighest},
      {u"-2147483648", kLowest},
      {u"-2147483649", kLowest},
      {u"-99999999999999999999999999", kLowest},
  };
  for (const auto& c : cases) EXPECT_EQ(PageNumberFromText(c.text), c.page) << Utf16ToUtf8(c.text);
}

TEST(PageNumber, ANumberIsWrittenInPlainDecimalAndReadsBackAsItself) {
  const struct {
    int32_t page;
    Text text;
  } cases[] = {{1, u"1"}, {0, u"0"}, {-3, u"-3"}, {120, u"120"}, {kHighest, u"2147483647"}, {kLowest, u"-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(PageNumberText(c.page), c.text);
    EXPECT_EQ(PageNumberFromText(PageNumberText(c.page)), c.page);
  }
}

// Page 1 and everything below it have no previous page, so the lowest number is never decremented
// and cannot overflow.
TEST(PageNumber, PreviousExistsOnlyAbovePageOne) {
  const struct {
    int32_t page;
    std::optional<int32_t> previous;
  } cases[] = {{2, 1}, {8, 7}, {kHighest, kHighest - 1}, {1, std::nullopt}, {0, std::nullopt},
               {-3, std::nullopt}, {kLowest, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(PreviousPage(c.page), c.previous) << c.page;
}

// Adding 1 to the highest value would overflow, so that page is its own successor. Negative pages
// simply count up.
TEST(PageNumber, NextCountsOnAndStaysAtTheHighestPage) {
  const struct {
    int32_t page;
    int32_t next;
  } cases[] = {{0, 1}, {1, 2}, {7, 8}, {-3, -2}, {kLowest, kLowest + 1}, {kHighest - 1, kHighest}, {kHighest, kHighest}};
  for (const auto& c : cases) EXPECT_EQ(NextPage(c.page), c.next) << c.page;
}

}  // namespace
}  // namespace bz
