#pragma once
// What each property of a layout record means, per control kind. The layout
// writer fills records from this table and the kit reads them back with it,
// so the two never disagree about a property's place, format or default.
//
// A control record starts with nine common properties (name, page, kind
// code, left, top, width, height, visible, disabled); its property 7 + n
// holds the kit attribute n of its class (attributes 0 and 1 are visible and
// disabled). The window box's record has a layout of its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace bz::kit {

constexpr int32_t Argb(uint32_t colour) { return static_cast<int32_t>(colour); }

// Kind codes of the eight control kinds.
inline constexpr int32_t kWindowBoxKind = 100;
inline constexpr int32_t kWindowKind = 1000;
inline constexpr int32_t kTabKind = 1300;
inline constexpr int32_t kLabelKind = 1500;
inline constexpr int32_t kButtonKind = 1800;
inline constexpr int32_t kEditKind = 2500;
inline constexpr int32_t kComboKind = 2600;
inline constexpr int32_t kIconListKind = 2900;

namespace control_property {
inline constexpr size_t kName = 0;
inline constexpr size_t kPage = 1;  // 0 not on a tab page, n + 1 on page n
inline constexpr size_t kKind = 2;
inline constexpr size_t kLeft = 3;
inline constexpr size_t kTop = 4;
inline constexpr size_t kWidth = 5;
inline constexpr size_t kHeight = 6;
inline constexpr size_t kVisible = 7;
inline constexpr size_t kDisabled = 8;
inline constexpr size_t kCount = 9;
constexpr size_t OfAttribute(int32_t attribute) { return 7 + static_cast<size_t>(attribute); }
}  // namespace control_property

namespace window_box_property {
inline constexpr size_t kName = 0;
inline constexpr size_t kKind = 2;
inline constexpr size_t kLeft = 6;
inline constexpr size_t kTop = 7;
inline constexpr size_t kWidth = 8;
inline constexpr size_t kHeight = 9;
inline constexpr size_t kVisible = 10;
inline constexpr size_t kDisabled = 11;
inline constexpr size_t kTitle = 12;
inline constexpr size_t kClassName = 13;
inline constexpr size_t kStyle = 16;
inline constexpr size_t kExtendedStyle = 17;
inline constexpr size_t kIcon = 18;
inline constexpr size_t kMinimumWidth = 19;
inline constexpr size_t kMinimumHeight = 20;
}  // namespace window_box_property

namespace window_attribute {
inline constexpr int32_t kTitle = 2;
inline constexpr int32_t kTitleFont = 3;
inline constexpr int32_t kTitleColour = 4;
inline constexpr int32_t kBackground = 5;
inline constexpr int32_t kTitleHeight = 6;
}  // namespace window_attribute

namespace tab_attribute {
inline constexpr int32_t kPageTitles = 2;
inline constexpr int32_t kBackground = 3;
inline constexpr int32_t kPage = 8;
}  // namespace tab_attribute

namespace list_attribute {
inline constexpr int32_t kItemWidth = 2;
inline constexpr int32_t kItemHeight = 3;
inline constexpr int32_t kGapX = 4;
inline constexpr int32_t kGapY = 5;
inline constexpr int32_t kBackground = 6;
inline constexpr int32_t kItemBackground = 7;
inline constexpr int32_t kCurrentItem = 8;
}  // namespace list_attribute

namespace button_attribute {
inline constexpr int32_t kCaption = 2;
inline constexpr int32_t kCaptionColour = 3;
inline constexpr int32_t kIcon = 4;
inline constexpr int32_t kSkin = 5;
inline constexpr int32_t kHandCursor = 6;
inline constexpr int32_t kBackground = 7;
inline constexpr int32_t kSelected = 8;
inline constexpr int32_t kSelectedBackground = 9;
inline constexpr int32_t kHoverBackground = 10;
inline constexpr int32_t kCornerRadius = 11;
inline constexpr int32_t kBorderColour = 12;
inline constexpr int32_t kPressedBackground = 13;
inline constexpr int32_t kCaptionFont = 14;
}  // namespace button_attribute

namespace combo_attribute {
inline constexpr int32_t kText = 2;
inline constexpr int32_t kTextColour = 3;
inline constexpr int32_t kBackground = 4;
inline constexpr int32_t kBorderColour = 5;
inline constexpr int32_t kFont = 6;
inline constexpr int32_t kSelection = 29;
}  // namespace combo_attribute

namespace label_attribute {
inline constexpr int32_t kText = 2;
inline constexpr int32_t kTextColour = 3;
inline constexpr int32_t kFont = 4;
inline constexpr int32_t kBackground = 5;
}  // namespace label_attribute

namespace edit_attribute {
inline constexpr int32_t kTextColour = 2;
inline constexpr int32_t kBackground = 3;
inline constexpr int32_t kBorderColour = 4;
inline constexpr int32_t kFocusBorderColour = 5;
inline constexpr int32_t kCornerRadius = 6;
inline constexpr int32_t kFont = 7;
inline constexpr int32_t kText = 8;
}  // namespace edit_attribute

enum class AttributeFormat {
  Number,    // signed 32-bit (colours are ARGB)
  Text,
  Font,      // a FontDescriptor
  Picture,   // PNG bytes
  Skin,      // a bytes list of pictures: normal, hover, pressed
  TextList,  // a text list
  Fixed,     // a place with a fixed value and no meaning to the kit
};

struct AttributeInfo {
  size_t property;
  std::string_view key;  // its name in the readable description
  AttributeFormat format;
  int32_t defaultNumber = 0;
  std::u16string_view fixedText = {};  // a Fixed text place holds this
  bool fixedIsText = false;
};

struct KindInfo {
  int32_t code;
  std::string_view className;
  std::string_view key;  // its name in the readable description
  // Every property after the common ones, in property order, without gaps.
  std::span<const AttributeInfo> attributes;
  size_t firstAttributeProperty;
};

const KindInfo* FindKind(int32_t code);
const KindInfo* FindKindByKey(std::string_view key);
const AttributeInfo* FindAttributeByKey(const KindInfo& kind, std::string_view key);
// The default of a Number place, 0 for places the table does not list.
int32_t DefaultNumber(const KindInfo& kind, size_t property);

}  // namespace bz::kit
