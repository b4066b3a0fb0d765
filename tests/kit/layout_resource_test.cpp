// The window layout compiled into the program, read back record by record
// against the window's control table.

#include <QImage>

#include <gtest/gtest.h>

#include "kit/format/font_descriptor.h"
#include "kit/format/layout_record.h"
#include "kit/format/layout_schema.h"
#include "kit/program_resources.h"
#include "kit_test_support.h"

namespace bz::kit {
namespace {

struct Row {
  const char* name;
  int32_t kind;
  const char* parent;
  int32_t page;  // -1: not on a tab page
  int32_t left, top, width, height;
  const char16_t* text;  // caption, text or title
  int32_t selected;      // -1: not a button
};

// clang-format off
const Row kTable[] = {
    {"Exui主窗口", kWindowBoxKind, "", -1, 613, 342, 328, 712, u"Exui主窗口", -1},
    {"窗口EX_1", kWindowKind, "Exui主窗口", -1, 613, 342, 328, 712, u" Quorvella壁纸(双击最大化)", -1},
    {"选择夹EX_1", kTabKind, "窗口EX_1", -1, 10, 92, 308, 610, nullptr, -1},
    {"图标列表框EX_壁纸", kIconListKind, "选择夹EX_1", 0, 0, 38, 308, 512, nullptr, -1},
    {"超级按钮EX_常规", kButtonKind, "选择夹EX_1", 0, 4, 0, 64, 28, u"常规", 1},
    {"超级按钮EX_动画", kButtonKind, "选择夹EX_1", 0, 70, 0, 64, 28, u"二次元", 1},
    {"超级按钮EX_真人", kButtonKind, "选择夹EX_1", 0, 136, 0, 64, 28, u"三次元", 0},
    {"超级按钮EX_查询", kButtonKind, "选择夹EX_1", 0, 180, 570, 60, 28, u"首页", 0},
    {"超级按钮EX_上一页", kButtonKind, "选择夹EX_1", 0, 244, 570, 27, 28, u"<", 0},
    {"组合框EX_分类", kComboKind, "选择夹EX_1", 0, 42, 570, 96, 28, u"选择类型", -1},
    {"标签EX_1", kLabelKind, "选择夹EX_1", 0, 4, 570, 50, 28, u"分类：", -1},
    {"超级按钮EX_工作场合", kButtonKind, "选择夹EX_1", 1, 4, 0, 64, 28, u"工作场合", 1},
    {"超级按钮EX_粗略", kButtonKind, "选择夹EX_1", 1, 70, 0, 64, 28, u"粗略", 1},
    {"超级按钮EX_非工作场合", kButtonKind, "选择夹EX_1", 1, 136, 0, 76, 28, u"非工作场合", 0},
    {"编辑框EX_APIkey", kEditKind, "选择夹EX_1", 1, 10, 64, 232, 28, u"", -1},
    {"标签EX_2", kLabelKind, "选择夹EX_1", 1, 9, 41, 57, 23, u"APIkey：", -1},
    {"编辑框EX_保存地址", kEditKind, "选择夹EX_1", 1, 10, 145, 232, 29, nullptr, -1},
    {"标签EX_3", kLabelKind, "选择夹EX_1", 1, 9, 118, 289, 23, u"保存地址：", -1},
    {"标签EX_4", kLabelKind, "选择夹EX_1", 1, 8, 93, 289, 23, u"进入Quorvella官网个人中心获取", -1},
    {"编辑框EX_页数", kEditKind, "选择夹EX_1", 0, 141, 570, 36, 28, u"1", -1},
    {"超级按钮EX_下一页", kButtonKind, "选择夹EX_1", 0, 274, 570, 27, 28, u">", 0},
    {"超级按钮EX_下载全部", kButtonKind, "选择夹EX_1", 0, 318, 570, 93, 28, u"下载全部", 0},
    {"超级按钮EX_确定", kButtonKind, "选择夹EX_1", 1, 245, 64, 52, 28, u"确定", 1},
    {"超级按钮EX_浏览文件夹", kButtonKind, "选择夹EX_1", 1, 245, 145, 52, 28, u"浏览", 1},
    {"超级按钮EX_壁纸", kButtonKind, "窗口EX_1", -1, 11, 44, 64, 36, u"首页", 1},
    {"超级按钮EX_设置", kButtonKind, "窗口EX_1", -1, 80, 44, 64, 36, u"设置", 0},
    {"超级按钮EX_关闭", kButtonKind, "窗口EX_1", -1, 281, 1, 46, 32, u"", 0},
    {"超级按钮EX_最小化", kButtonKind, "窗口EX_1", -1, 235, 1, 46, 32, u"", 0},
};
// clang-format on

struct Flat {
  const LayoutRecord* record;
  std::string parent;
};

void Flatten(const LayoutRecord& record, const std::string& parent, std::vector<Flat>& out) {
  out.push_back({&record, parent});
  for (const LayoutRecord& child : record.children) Flatten(child, Utf16ToUtf8(record.TextAt(0)), out);
}

class MainWindowLayout : public testing::KitTest {
 protected:
  void SetUp() override {
    const auto root = ReadLayoutRecord(layout_.bytes());
    ASSERT_TRUE(root);
    root_ = *root;
    Flatten(root_, "", flat_);
  }
  const LayoutRecord& Control(const std::string& name) const {
    for (const Flat& f : flat_)
      if (Utf16ToUtf8(f.record->TextAt(0)) == name) return *f.record;
    throw std::runtime_error("no control " + name);
  }
  int32_t Attribute(const std::string& name, int32_t attribute) const {
    return Control(name).Number(control_property::OfAttribute(attribute));
  }
  std::optional<FontDescriptor> Font(const std::string& name, int32_t attribute) const {
    return FontDescriptor::FromBytes(Control(name).BytesAt(control_property::OfAttribute(attribute)).bytes());
  }

  ByteBuffer layout_ = testing::MainWindowLayout();
  LayoutRecord root_;
  std::vector<Flat> flat_;
};

TEST_F(MainWindowLayout, HoldsThe28ControlsInBindingOrderWithTreeGeometryAndTexts) {
  ASSERT_EQ(flat_.size(), std::size(kTable));
  for (size_t i = 0; i < flat_.size(); ++i) {
    const Row& row = kTable[i];
    const LayoutRecord& r = *flat_[i].record;
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf16ToUtf8(r.TextAt(0)), row.name);
    EXPECT_EQ(flat_[i].parent, row.parent);
    if (i == 0) {
      namespace p = window_box_property;
      EXPECT_EQ(r.Number(p::kKind), row.kind);
      EXPECT_EQ((std::array{r.Number(p::kLeft), r.Number(p::kTop), r.Number(p::kWidth), r.Number(p::kHeight)}),
                (std::array{row.left, row.top, row.width, row.height}));
      EXPECT_EQ(r.TextAt(p::kTitle), row.text);
      EXPECT_TRUE(r.Flag(p::kVisible));
      continue;
    }
    namespace p = control_property;
    EXPECT_EQ(r.Number(p::kKind), row.kind);
    EXPECT_EQ(r.Number(p::kPage), row.page + 1);
    EXPECT_EQ((std::array{r.Number(p::kLeft), r.Number(p::kTop), r.Number(p::kWidth), r.Number(p::kHeight)}),
              (std::array{row.left, row.top, row.width, row.height}));
    EXPECT_TRUE(r.Flag(p::kVisible));
    EXPECT_FALSE(r.Flag(p::kDisabled));
    const int32_t textAttribute = row.kind == kButtonKind  ? button_attribute::kCaption
                                  : row.kind == kEditKind  ? edit_attribute::kText
                                  : row.kind == kLabelKind ? label_attribute::kText
                                  : row.kind == kComboKind ? combo_attribute::kText
                                                           : window_attribute::kTitle;
    if (row.text) {
      EXPECT_EQ(r.TextAt(p::OfAttribute(textAttribute)), row.text);
    }
    if (row.selected >= 0) {
      EXPECT_EQ(r.Number(p::OfAttribute(button_attribute::kSelected)), row.selected);
    }
  }
}

TEST_F(MainWindowLayout, HoldsTheWindowsSettledValues) {
  namespace p = window_box_property;
  EXPECT_EQ(static_cast<uint32_t>(root_.Number(p::kStyle)), 0x16CA0000u);
  EXPECT_EQ(root_.Number(p::kExtendedStyle), 0);
  EXPECT_EQ(root_.TextAt(p::kClassName), u"WindowBoxEx");
  EXPECT_FALSE(root_.BytesAt(p::kIcon).empty());
  EXPECT_EQ(ReadTextList(Control("选择夹EX_1").BytesAt(control_property::OfAttribute(tab_attribute::kPageTitles)).bytes()),
            (std::vector<Text>{u"壁纸", u"设置"}));
  EXPECT_EQ(Attribute("选择夹EX_1", tab_attribute::kPage), 0);
  EXPECT_EQ(Attribute("图标列表框EX_壁纸", list_attribute::kItemWidth), 300);
  EXPECT_EQ(Attribute("图标列表框EX_壁纸", list_attribute::kItemHeight), 200);
  EXPECT_EQ(Attribute("图标列表框EX_壁纸", list_attribute::kGapX), 10);
  EXPECT_EQ(Attribute("图标列表框EX_壁纸", list_attribute::kGapY), 10);
  EXPECT_EQ(Attribute("图标列表框EX_壁纸", list_attribute::kCurrentItem), -1);
  EXPECT_EQ(Attribute("组合框EX_分类", combo_attribute::kSelection), 0);
}

TEST_F(MainWindowLayout, HoldsFontsColoursIconsAndSkins) {
  EXPECT_EQ(Font("窗口EX_1", window_attribute::kTitleFont), (FontDescriptor{u"宋体", 12, FontDescriptor::kRegular}));
  EXPECT_EQ(static_cast<uint32_t>(Attribute("窗口EX_1", window_attribute::kTitleColour)), 0xff2d2d2du);
  EXPECT_EQ(Font("超级按钮EX_壁纸", button_attribute::kCaptionFont),
            (FontDescriptor{u"微软雅黑", 18, FontDescriptor::kBold}));
  EXPECT_EQ(Font("超级按钮EX_设置", button_attribute::kCaptionFont),
            (FontDescriptor{u"微软雅黑", 12, FontDescriptor::kRegular}));
  EXPECT_EQ(static_cast<uint32_t>(Attribute("标签EX_4", label_attribute::kTextColour)), 0xff0c8599u);
  for (const Row& row : kTable) {
    if (row.kind != kButtonKind) continue;
    const std::string name = row.name;
    const uint32_t expected = name == "超级按钮EX_工作场合"                               ? 0xff000000u
                              : name == "超级按钮EX_确定" || name == "超级按钮EX_浏览文件夹" ? 0xffffffffu
                              : name == "超级按钮EX_壁纸" || name == "超级按钮EX_设置"     ? 0xff3c4652u
                                                                                        : 0xfe000000u;
    EXPECT_EQ(static_cast<uint32_t>(Attribute(name, button_attribute::kCaptionColour)), expected) << name;
    const bool header = name == "超级按钮EX_壁纸" || name == "超级按钮EX_设置";
    EXPECT_EQ(Attribute(name, button_attribute::kHandCursor), header ? 1 : 0) << name;
    EXPECT_EQ(Control(name).BytesAt(control_property::OfAttribute(button_attribute::kIcon)).empty(), !header) << name;
    const bool skinned = name == "超级按钮EX_关闭" || name == "超级按钮EX_最小化";
    const auto skin = ReadBytesList(Control(name).BytesAt(control_property::OfAttribute(button_attribute::kSkin)).bytes());
    EXPECT_EQ(skin.size(), skinned ? 3u : 0u) << name;
  }
}

QImage Picture(const ByteBuffer& bytes) {
  QImage image;
  image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
  return image;
}

TEST_F(MainWindowLayout, ProgramPicturesHaveTheirSizes) {
  const QImage overlay = Picture(LoadResourceData(501));
  EXPECT_EQ(overlay.size(), QSize(300, 200));
  EXPECT_TRUE(overlay.hasAlphaChannel());
  const QImage badge = Picture(LoadResourceData(503));
  EXPECT_EQ(badge.size(), QSize(18, 18));
  EXPECT_TRUE(badge.hasAlphaChannel());
  for (int32_t skin : {502, 504}) {
    const auto pictures = ReadBytesList(LoadResourceData(skin).bytes());
    ASSERT_EQ(pictures.size(), 3u) << skin;
    for (const ByteBuffer& picture : pictures) EXPECT_EQ(Picture(picture).size(), QSize(28, 28)) << skin;
  }
  // Track, fill and the failed bar, as tall as the bar.
  const auto progress = ReadBytesList(LoadResourceData(505).bytes());
  ASSERT_EQ(progress.size(), 3u);
  for (const ByteBuffer& picture : progress) EXPECT_EQ(Picture(picture).height(), 14);
  EXPECT_TRUE(LoadResourceData(506).empty());
}

}  // namespace
}  // namespace bz::kit
