/*
 * Checks the translation of a textual layout description into a tree of LayoutRecords: a
 * description that succeeds, a table of mistakes, and the description the program itself uses.
 * Translate hands each text over together with FakePicture, so pictures come from a fixed rule and
 * not from disk. The first two tests append controls to kHead, and reported line numbers count
 * from its start, so adding or removing a line there shifts the numbers expected in the table. A
 * failed translation gives no root and an error that names the line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "kit/format/font_descriptor.h"
#include "kit/format/layout_record.h"
#include "kit/format/layout_schema.h"
#include "layout_description.h"

namespace bz::tools {
namespace {

using kit::LayoutRecord;

// Uses the path's own characters as the picture's bytes, so a.png needs no file. The one name
// missing.png plays the unreadable picture.
std::optional<ByteBuffer> FakePicture(const std::string& path) {
  if (path == "missing.png") return std::nullopt;
  return ByteBuffer(std::string_view(path));
}

DescriptionResult Translate(std::string_view description) { return TranslateLayoutDescription(description, &FakePicture); }

constexpr const char* kHead = R"(
[box]
kind = WindowBox
geometry = 1, 2, 300, 400
title = "标题"
[body]
kind = Window
parent = box
[tab]
kind = Tab
parent = body
geometry = 0, 0, 300, 400
pages = "a", "b"
)";

TEST(LayoutDescription, TranslatesControlsIntoTheRecordTree) {
  const auto result = Translate(std::string(kHead) + R"(
[button]
kind = Button
parent = tab
tab-page = 1
geometry = 4, 5, 60, 28
caption = " say \"hi\", \\ "
selected = 1
caption-colour = 0xfe000000
caption-font = "微软雅黑", 18, bold
skin = n.png, h.png, p.png
[after]
kind = Label
parent = body
visible = 0
)");
  // Must stop the test on failure, because the next statement dereferences root.
  ASSERT_TRUE(result.root) << result.error;
  const LayoutRecord& root = *result.root;
  EXPECT_EQ(root.TextAt(kit::window_box_property::kName), u"box");
  EXPECT_EQ(root.Number(kit::window_box_property::kKind), kit::kWindowBoxKind);
  EXPECT_EQ(root.Number(kit::window_box_property::kWidth), 300);
  EXPECT_EQ(root.TextAt(kit::window_box_property::kTitle), u"标题");
  EXPECT_EQ(root.TextAt(kit::window_box_property::kClassName), u"WindowBoxEx");
  ASSERT_EQ(root.children.size(), 1u);
  const LayoutRecord& body = root.children[0];
  ASSERT_EQ(body.children.size(), 2u);
  const LayoutRecord& button = body.children[0].children.at(0);
  namespace p = kit::control_property;
  using namespace kit::button_attribute;
  EXPECT_EQ(button.Number(p::kKind), kit::kButtonKind);
  // The text counts pages from 0 and the record from 1: tab-page = 1 is stored as 2. That leaves 0
  // for a control on no page, as checked for the label at the end of this test.
  EXPECT_EQ(button.Number(p::kPage), 2);
  EXPECT_EQ(button.Number(p::kLeft), 4);
  // The outer blanks stay, the comma inside the quotes does not split the value, and each escape
  // gives one character.
  EXPECT_EQ(button.TextAt(p::OfAttribute(kCaption)), u" say \"hi\", \\ ");
  EXPECT_EQ(button.Number(p::OfAttribute(kSelected)), 1);
  // Compared as unsigned 32 bits, since 0xfe000000 has its top bit set and does not fit a signed
  // 32-bit number.
  EXPECT_EQ(static_cast<uint32_t>(button.Number(p::OfAttribute(kCaptionColour))), 0xfe000000u);
  EXPECT_EQ(kit::FontDescriptor::FromBytes(button.BytesAt(p::OfAttribute(kCaptionFont)).bytes()),
            (kit::FontDescriptor{u"微软雅黑", 18, kit::FontDescriptor::kBold}));
  EXPECT_EQ(kit::ReadBytesList(button.BytesAt(p::OfAttribute(kSkin)).bytes()).size(), 3u);
  // Every place up to the last attribute is written, unset ones with their defaults.
  EXPECT_EQ(button.properties.size(), p::OfAttribute(kCaptionFont) + 1);
  // The description sets no corner radius, so 4 is the default.
  EXPECT_EQ(button.Number(p::OfAttribute(kCornerRadius)), 4);
  EXPECT_FALSE(body.children[1].Flag(p::kVisible));
  EXPECT_EQ(body.children[1].Number(p::kPage), 0);
}

TEST(LayoutDescription, ReportsMistakesWithTheirLine) {
  struct Case {
    const char* tail;
    const char* error;
  };
  const Case cases[] = {
      {"[x]\nkind = Gadget\nparent = body\n", "line 15: x: unknown or missing kind 'Gadget'"},
      {"[x]\nparent = body\n", "line 14: x: unknown or missing kind ''"},
      {"[x]\nkind = Label\n", "line 14: x needs a parent"},
      {"[x]\nkind = Label\nparent = nowhere\n", "line 14: unknown parent nowhere (a parent comes before its children)"},
      {"[y]\nkind = Label\nparent = body\n[x]\nkind = Label\nparent = tab\n",
       "line 17: a control must follow its parent's earlier children"},
      {"[x]\nkind = Label\nparent = body\ntab-page = 0\n", "line 17: tab-page needs a tab control as parent"},
      {"[x]\nkind = Label\nparent = tab\ntab-page = 2\n", "line 17: the parent has no such page"},
      {"[x]\nkind = Label\nparent = body\ncaption = \"a\"\n", "line 17: a Label has no setting caption"},
      {"[x]\nkind = Label\nparent = body\ntext = a\n", "line 17: a text must be in double quotes"},
      {"[x]\nkind = Label\nparent = body\ntext = \"a\n", "line 17: unterminated text"},
      {"[x]\nkind = Label\nparent = body\ngeometry = 1, 2, 3\n", "line 17: expected 4 values"},
      {"[x]\nkind = Label\nparent = body\ntext-colour = 0xfffffffff\n", "line 17: number out of range: 0xfffffffff"},
      {"[x]\nkind = Label\nparent = body\ntext-colour = 12px\n", "line 17: not a number: 12px"},
      {"[x]\nkind = Label\nparent = body\nfont = \"f\", 12, italic\n", "line 17: a font style is regular or bold"},
      {"[x]\nkind = Button\nparent = body\nicon = missing.png\n", "line 17: cannot read picture missing.png"},
      {"[x]\nkind = Button\nparent = body\nskin = a.png, b.png\n", "line 17: expected 3 values"},
      {"[x]\nkind = Label\nparent = body\nvisible = 2\n", "line 17: expected 0 or 1"},
      {"[body]\nkind = Label\nparent = box\n", "line 14: the name body is used twice"},
      {"[x]\nkind = WindowBox\n", "line 15: the first control, and only it, is the WindowBox"},
      {"[x]\nkind = Label\nparent = body\ntext = \"a\"\ntext = \"b\"\n", "line 18: text is given twice"},
      {"stray line\n", "line 14: expected key = value"},
  };
  for (const Case& c : cases) {
    const auto result = Translate(std::string(kHead) + c.tail);
    EXPECT_FALSE(result.root) << c.tail;
    EXPECT_EQ(result.error, c.error) << c.tail;
  }
  EXPECT_EQ(Translate("").error, "line 0: the description names no control");
  EXPECT_EQ(Translate("[b]\nkind = Button\n").error, "line 2: the first control, and only it, is the WindowBox");
}

TEST(LayoutDescription, TheProgramsDescriptionTranslates) {
  // The build supplies the path as a macro. A file that cannot be opened reads as empty text,
  // which the assertion below catches before translation.
  std::ifstream in(BZ_MAIN_WINDOW_LAYOUT);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  const auto result = Translate(text);
  ASSERT_TRUE(result.root) << result.error;
  EXPECT_EQ(result.root->TextAt(0), u"Exui主窗口");
}

}  // namespace
}  // namespace bz::tools
