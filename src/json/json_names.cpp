/*
 * Pure functions that cut a member name down to its lookup bytes, its index or its path. The
 * returned views point into the caller's text and last only as long as it does.
 */
#include "json/json_names.h"

#include <algorithm>
#include <limits>

namespace bz {
namespace {

// The C locale's white space, whatever the process locale is.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view UpToNul(std::string_view name) { return name.substr(0, name.find('\0')); }

int32_t ReadIndex(std::string_view name) {
  size_t i = 0;
  while (i < name.size() && IsSpace(name[i])) ++i;
  bool negative = false;
  if (i < name.size() && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';

  // Kept in 64 bits because the negative side reaches 2147483648, one more than int32_t holds as a
  // positive number.
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  int64_t magnitude = 0;
  // Clamping after each digit keeps the product inside 64 bits however long the run: "99999999999"
  // stops at 2147483647.
  for (; i < name.size() && IsDigit(name[i]); ++i)
    magnitude = std::min(magnitude * 10 + (name[i] - '0'), limit);
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::optional<std::string_view> PathText(std::string_view name) {
  if (!name.starts_with("//")) return std::nullopt;
  return name.substr(2);
}

}  // namespace bz
