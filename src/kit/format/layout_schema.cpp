#include "kit/format/layout_schema.h"

#include <array>

namespace bz::kit {
namespace {

using F = AttributeFormat;
using control_property::OfAttribute;

constexpr AttributeSpec Reserved(int32_t attribute) { return {OfAttribute(attribute), {}, F::Fixed}; }

constexpr std::array kWindowBoxAttributes{
    AttributeSpec{window_box_property::kTitle, "title", F::Text},
    AttributeSpec{window_box_property::kClassName, {}, F::Fixed, 0, u"WindowBoxEx", true},
    AttributeSpec{14, {}, F::Fixed, 11},
    AttributeSpec{15, {}, F::Fixed, 256},
    AttributeSpec{window_box_property::kStyle, "style", F::Number},
    AttributeSpec{window_box_property::kExtendedStyle, "extended-style", F::Number},
    AttributeSpec{window_box_property::kIcon, "icon", F::Picture},
    AttributeSpec{window_box_property::kMinimumWidth, "minimum-width", F::Number},
    AttributeSpec{window_box_property::kMinimumHeight, "minimum-height", F::Number},
};

constexpr std::array kWindowAttributes{
    AttributeSpec{OfAttribute(window_attribute::kTitle), "title", F::Text},
    AttributeSpec{OfAttribute(window_attribute::kTitleFont), "title-font", F::Font},
    AttributeSpec{OfAttribute(window_attribute::kTitleColour), "title-colour", F::Number, Argb(0xff2d2d2d)},
    AttributeSpec{OfAttribute(window_attribute::kBackground), "background", F::Number, Argb(0xffffffff)},
    AttributeSpec{OfAttribute(window_attribute::kTitleHeight), "title-height", F::Number, 34},
};

constexpr std::array kTabAttributes{
    AttributeSpec{OfAttribute(tab_attribute::kPageTitles), "pages", F::TextList},
    AttributeSpec{OfAttribute(tab_attribute::kBackground), "background", F::Number, Argb(0xfff8f9fa)},
    Reserved(4), Reserved(5), Reserved(6), Reserved(7),
    AttributeSpec{OfAttribute(tab_attribute::kPage), "page", F::Number},
};

constexpr std::array kListAttributes{
    AttributeSpec{OfAttribute(list_attribute::kItemWidth), "item-width", F::Number, 300},
    AttributeSpec{OfAttribute(list_attribute::kItemHeight), "item-height", F::Number, 200},
    AttributeSpec{OfAttribute(list_attribute::kGapX), "gap-x", F::Number, 10},
    AttributeSpec{OfAttribute(list_attribute::kGapY), "gap-y", F::Number, 10},
    AttributeSpec{OfAttribute(list_attribute::kBackground), "background", F::Number, Argb(0xfff1f3f5)},
    AttributeSpec{OfAttribute(list_attribute::kItemBackground), "item-background", F::Number, Argb(0xffdee2e6)},
    AttributeSpec{OfAttribute(list_attribute::kCurrentItem), "current-item", F::Number, -1},
};

constexpr std::array kButtonAttributes{
    AttributeSpec{OfAttribute(button_attribute::kCaption), "caption", F::Text},
    AttributeSpec{OfAttribute(button_attribute::kCaptionColour), "caption-colour", F::Number, Argb(0xfe000000)},
    AttributeSpec{OfAttribute(button_attribute::kIcon), "icon", F::Picture},
    AttributeSpec{OfAttribute(button_attribute::kSkin), "skin", F::Skin},
    AttributeSpec{OfAttribute(button_attribute::kHandCursor), "hand-cursor", F::Number},
    AttributeSpec{OfAttribute(button_attribute::kBackground), "background", F::Number, Argb(0xffe9ecef)},
    AttributeSpec{OfAttribute(button_attribute::kSelected), "selected", F::Number},
    AttributeSpec{OfAttribute(button_attribute::kSelectedBackground), "selected-background", F::Number,
                  Argb(0xffc5f6fa)},
    AttributeSpec{OfAttribute(button_attribute::kHoverBackground), "hover-background", F::Number,
                  Argb(0xffdee2e6)},
    AttributeSpec{OfAttribute(button_attribute::kCornerRadius), "corner-radius", F::Number, 4},
    AttributeSpec{OfAttribute(button_attribute::kBorderColour), "border-colour", F::Number},
    AttributeSpec{OfAttribute(button_attribute::kPressedBackground), "pressed-background", F::Number,
                  Argb(0xffced4da)},
    AttributeSpec{OfAttribute(button_attribute::kCaptionFont), "caption-font", F::Font},
};

constexpr std::array kComboAttributes{
    AttributeSpec{OfAttribute(combo_attribute::kText), "text", F::Text},
    AttributeSpec{OfAttribute(combo_attribute::kTextColour), "text-colour", F::Number, Argb(0xff212529)},
    AttributeSpec{OfAttribute(combo_attribute::kBackground), "background", F::Number, Argb(0xffffffff)},
    AttributeSpec{OfAttribute(combo_attribute::kBorderColour), "border-colour", F::Number, Argb(0xffced4da)},
    AttributeSpec{OfAttribute(combo_attribute::kFont), "font", F::Font},
    Reserved(7), Reserved(8), Reserved(9), Reserved(10), Reserved(11), Reserved(12), Reserved(13),
    Reserved(14), Reserved(15), Reserved(16), Reserved(17), Reserved(18), Reserved(19), Reserved(20),
    Reserved(21), Reserved(22), Reserved(23), Reserved(24), Reserved(25), Reserved(26), Reserved(27),
    Reserved(28),
    AttributeSpec{OfAttribute(combo_attribute::kSelection), "selection", F::Number},
};

constexpr std::array kLabelAttributes{
    AttributeSpec{OfAttribute(label_attribute::kText), "text", F::Text},
    AttributeSpec{OfAttribute(label_attribute::kTextColour), "text-colour", F::Number, Argb(0xff495057)},
    AttributeSpec{OfAttribute(label_attribute::kFont), "font", F::Font},
    AttributeSpec{OfAttribute(label_attribute::kBackground), "background", F::Number},
};

constexpr std::array kEditAttributes{
    AttributeSpec{OfAttribute(edit_attribute::kTextColour), "text-colour", F::Number, Argb(0xff212529)},
    AttributeSpec{OfAttribute(edit_attribute::kBackground), "background", F::Number, Argb(0xffffffff)},
    AttributeSpec{OfAttribute(edit_attribute::kBorderColour), "border-colour", F::Number, Argb(0xffced4da)},
    AttributeSpec{OfAttribute(edit_attribute::kFocusBorderColour), "focus-border-colour", F::Number,
                  Argb(0xff0c8599)},
    AttributeSpec{OfAttribute(edit_attribute::kCornerRadius), "corner-radius", F::Number, 4},
    AttributeSpec{OfAttribute(edit_attribute::kFont), "font", F::Font},
    AttributeSpec{OfAttribute(edit_attribute::kText), "text", F::Text},
};

constexpr size_t kFirstClassProperty = control_property::kCount;

const std::array kKinds{
    KindSpec{kWindowBoxKind, "WindowBoxEx", "WindowBox", kWindowBoxAttributes, window_box_property::kTitle},
    KindSpec{kWindowKind, "WindowEx", "Window", kWindowAttributes, kFirstClassProperty},
    KindSpec{kTabKind, "SelectthefolderEx", "Tab", kTabAttributes, kFirstClassProperty},
    KindSpec{kIconListKind, "IcoListboxEx", "IconList", kListAttributes, kFirstClassProperty},
    KindSpec{kButtonKind, "SuperbuttonEx", "Button", kButtonAttributes, kFirstClassProperty},
    KindSpec{kComboKind, "ComboboxEx", "Combo", kComboAttributes, kFirstClassProperty},
    KindSpec{kLabelKind, "LabelEx", "Label", kLabelAttributes, kFirstClassProperty},
    KindSpec{kEditKind, "EditboxEx", "Edit", kEditAttributes, kFirstClassProperty},
};

}  // namespace

const KindSpec* FindKind(int32_t code) {
  for (const KindSpec& kind : kKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

const KindSpec* FindKindByKey(std::string_view key) {
  for (const KindSpec& kind : kKinds)
    if (kind.key == key) return &kind;
  return nullptr;
}

const AttributeSpec* FindAttributeByKey(const KindSpec& kind, std::string_view key) {
  if (key.empty()) return nullptr;
  for (const AttributeSpec& attribute : kind.attributes)
    if (attribute.key == key) return &attribute;
  return nullptr;
}

int32_t DefaultNumber(const KindSpec& kind, size_t property) {
  for (const AttributeSpec& attribute : kind.attributes)
    if (attribute.property == property) return attribute.defaultNumber;
  return 0;
}

}  // namespace bz::kit
