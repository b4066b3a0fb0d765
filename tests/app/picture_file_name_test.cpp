#include <gtest/gtest.h>

#include "app/picture_file_name.h"

namespace bz {
namespace {

using namespace std::string_literals;

TEST(FileNameFromUrl, TakesTheLastNonEmptyPieceOrRefuses) {
  const std::pair<Text, Text> cases[] = {
      {u"https://img.example.test/full/pic-1.jpg", u"pic-1.jpg"},
      {u"https://img.example.test/full/a.jpg/", u"a.jpg"},
      {u"https://img.example.test/full/a.jpg / \t/", u"a.jpg"},
      {u"https://img.example.test/full/a.jpg?s=1", u"a.jpg?s=1"},
      {u"https://img.example.test/full/a%2Fb.jpg", u"a%2Fb.jpg"},
      {u"https://img.example.test/full/\x01\x1f pic.png\r\n", u"pic.png"},
      {u"https://img.example.test/full/my pic.png", u"my pic.png"},
      {u"https://img.example.test/壁纸/风景 01.jpg", u"风景 01.jpg"},
      {u"pic.jpg", u"pic.jpg"},
      {u"https://img.example.test", u"img.example.test"},
      // Nothing but separators and blanks: no name.
      {u"", u""},
      {u"/", u""},
      {u" / \t/\x7f", u"\x7f"},
      {u" /\t/ \n/ ", u""},
      // Names that would leave the folder or that the worker refuses.
      {u"https://img.example.test/full/..", u""},
      {u"https://img.example.test/full/../", u""},
      {u"https://img.example.test/full/.", u""},
      {u"https://img.example.test/full/x:y", u""},
      {u"https://img.example.test/full/a\\b", u""},
      {u"https:", u""},
      {u"https://img.example.test/full/...", u"..."},
      // A NUL inside the name names no file; at either end it is trimmed
      // like any control character.
      {u"https://img.example.test/full/a\0b.jpg"s, u""},
      {u"https://img.example.test/full/c.jpg\0\0d"s, u""},
      {u"https://img.example.test/full/\0a.jpg\0"s, u"a.jpg"},
  };
  for (const auto& [url, name] : cases)
    EXPECT_EQ(FileNameFromUrl(url), name) << Utf16ToUtf8(url);
}

}  // namespace
}  // namespace bz
