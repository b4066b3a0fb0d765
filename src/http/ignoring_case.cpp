/*
 * Folds A-Z onto a-z one UTF-16 unit at a time and builds comparison, search and prefix test on
 * that, so a letter outside that range matches only itself.
 */
#include "http/ignoring_case.h"

#include <algorithm>

namespace bz {
namespace {

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringCase(char16_t a, char16_t b) { return Fold(a) == Fold(b); }

}  // namespace

int32_t CompareTextIgnoringCase(TextView a, TextView b) {
  const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), SameIgnoringCase);
  // The folded values are subtracted, so "B" against "a" gives 98 - 97 = 1.
  if (inA != a.end() && inB != b.end()) return int32_t{Fold(*inA)} - int32_t{Fold(*inB)};
  return inA != a.end() ? 1 : (inB != b.end() ? -1 : 0);
}

size_t FindIgnoringCase(TextView text, TextView needle, size_t from) {
  if (from > text.size()) return Text::npos;
  const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                 needle.begin(), needle.end(), SameIgnoringCase);
  // An empty needle matches at from, even at the end of the text, where search also returns end().
  if (found == text.end() && !needle.empty()) return Text::npos;
  return static_cast<size_t>(found - text.begin());
}

bool StartsWithIgnoringCase(TextView text, TextView needle) {
  // A text shorter than the needle compares as less, so the answer is false.
  return CompareTextIgnoringCase(text.substr(0, needle.size()), needle) == 0;
}

}  // namespace bz
