#include "app/picture_file_name.h"

namespace bz {
namespace {

TextView TrimBlanksAndControls(TextView piece) {
  while (!piece.empty() && piece.front() <= u' ') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() <= u' ') piece.remove_suffix(1);
  return piece;
}

}  // namespace

Text FileNameFromUrl(const Text& url) {
  const TextView whole(url);
  TextView name;
  size_t start = 0;
  while (start <= whole.size()) {
    size_t end = whole.find(u'/', start);
    if (end == TextView::npos) end = whole.size();
    const TextView piece = TrimBlanksAndControls(whole.substr(start, end - start));
    if (!piece.empty()) name = piece;
    start = end + 1;
  }
  // A NUL would reach the system as the end of the name: a request would go
  // out for a picture that no file can be made for.
  static constexpr TextView kRefused(u"\\:\0", 3);
  if (name == u"." || name == u".." || name.find_first_of(kRefused) != TextView::npos) return {};
  return Text(name);
}

}  // namespace bz
