#include "app/page_number.h"

#include <algorithm>
#include <limits>
#include <string>

namespace bz {
namespace {

constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

bool IsWhiteSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

int32_t PageNumberFromText(const Text& text) {
  size_t at = 0;
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == u'-';
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  // Gathered as a magnitude in 64 bits and clamped as soon as it passes the
  // limit, so that any number of digits reads without overflow.
  constexpr int64_t kLimit = static_cast<int64_t>(kHighest) + 1;
  int64_t magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at)
    magnitude = std::min(kLimit, magnitude * 10 + (text[at] - u'0'));
  if (negative) return static_cast<int32_t>(-magnitude);
  return static_cast<int32_t>(std::min<int64_t>(magnitude, kHighest));
}

Text PageNumberText(int32_t page) { return ToText(std::to_string(page)); }

std::optional<int32_t> PreviousPage(int32_t page) {
  if (page <= 1) return std::nullopt;
  return page - 1;
}

int32_t NextPage(int32_t page) { return page == kHighest ? kHighest : page + 1; }

}  // namespace bz
