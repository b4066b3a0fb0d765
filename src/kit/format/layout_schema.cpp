/*
 * Describes, in constant tables, what the properties of each control kind's record hold, and looks
 * the entries up. A caller finds the kind by code or key, then passes it on to find an attribute
 * or a default. Each table lists its properties in ascending order without gaps, starting at the
 * kind's firstAttributeProperty, and an edit must keep that. The tables live as long as the
 * program and do not change, so the returned pointers stay valid.
 */
#include "kit/format/layout_schema.h"

#include <array>

namespace bz::kit {
namespace {

using F = AttributeFormat;
using control_property::OfAttribute;

// Fills a place the kit gives no meaning to, so that the table has no gap. It holds the number 0
// and has an empty key, so no key lookup finds it.
constexpr AttributeInfo Reserved(int32_t attribute) { return {OfAttribute(attribute), {}, F::Fixed}; }

// These are plain record indexes, 12 to 20, not attribute numbers put through OfAttribute, because
// this record has its own layout. The class name is the one fixed place that holds text, marked by
// the final true; 14 and 15 hold fixed numbers.
constexpr std::array kWindowBoxAttributes{
    AttributeInfo{window_box_property::kTitle, "title", F::Text},
    AttributeInfo{window_box_property::kClassName, {}, F::Fixed, 0, u"WindowBoxEx", true},
    AttributeInfo{14, {}, F::Fixed, 11},
    AttributeInfo{15, {}, F::Fixed, 256},
    AttributeInfo{window_box_property::kStyle, "style", F::Number},
    AttributeInfo{window_box_property::kExtendedStyle, "extended-style", F::Number},
    AttributeInfo{window_box_property::kIcon, "icon", F::Picture},
    AttributeInfo{window_box_property::kMinimumWidth, "minimum-width", F::Number},
    AttributeInfo{window_box_property::kMinimumHeight, "minimum-height", F::Number},
};

// Attributes 2 to 6 land on properties 9 to 13. Argb keeps the bits of a colour and only changes
// the type, so the opaque white background is stored as -1.
constexpr std::array kWindowAttributes{
    AttributeInfo{OfAttribute(window_attribute::kTitle), "title", F::Text},
    AttributeInfo{OfAttribute(window_attribute::kTitleFont), "title-font", F::Font},
    AttributeInfo{OfAttribute(window_attribute::kTitleColour), "title-colour", F::Number, Argb(0xff2d2d2d)},
    AttributeInfo{OfAttribute(window_attribute::kBackground), "background", F::Number, Argb(0xffffffff)},
    AttributeInfo{OfAttribute(window_attribute::kTitleHeight), "title-height", F::Number, 34},
};

// Attributes 4 to 7 are reserved, which puts the page at attribute 8, property 15. Dropping one of
// them would leave a gap before it.
constexpr std::array kTabAttributes{
    AttributeInfo{OfAttribute(tab_attribute::kPageTitles), "pages", F::TextList},
    AttributeInfo{OfAttribute(tab_attribute::kBackground), "background", F::Number, Argb(0xfff8f9fa)},
    Reserved(4), Reserved(5), Reserved(6), Reserved(7),
    AttributeInfo{OfAttribute(tab_attribute::kPage), "page", F::Number},
};

// The current item needs its -1 spelled out, since a default left away is 0, which is a different
// number here.
constexpr std::array kListAttributes{
    AttributeInfo{OfAttribute(list_attribute::kItemWidth), "item-width", F::Number, 300},
    AttributeInfo{OfAttribute(list_attribute::kItemHeight), "item-height", F::Number, 200},
    AttributeInfo{OfAttribute(list_attribute::kGapX), "gap-x", F::Number, 10},
    AttributeInfo{OfAttribute(list_attribute::kGapY), "gap-y", F::Number, 10},
    AttributeInfo{OfAttribute(list_attribute::kBackground), "background", F::Number, Argb(0xfff1f3f5)},
    AttributeInfo{OfAttribute(list_attribute::kItemBackground), "item-background", F::Number, Argb(0xffdee2e6)},
    AttributeInfo{OfAttribute(list_attribute::kCurrentItem), "current-item", F::Number, -1},
};

// Entries without a number default to 0. For the border colour that is an ARGB value with zero
// alpha, fully transparent, and for selected and hand-cursor it is plain zero.
constexpr std::array kButtonAttributes{
    AttributeInfo{OfAttribute(button_attribute::kCaption), "caption", F::Text},
    AttributeInfo{OfAttribute(button_attribute::kCaptionColour), "caption-colour", F::Number, Argb(0xfe000000)},
    AttributeInfo{OfAttribute(button_attribute::kIcon), "icon", F::Picture},
    AttributeInfo{OfAttribute(button_attribute::kSkin), "skin", F::Skin},
    AttributeInfo{OfAttribute(button_attribute::kHandCursor), "hand-cursor", F::Number},
    AttributeInfo{OfAttribute(button_attribute::kBackground), "background", F::Number, Argb(0xffe9ecef)},
    AttributeInfo{OfAttribute(button_attribute::kSelected), "selected", F::Number},
    AttributeInfo{OfAttribute(button_attribute::kSelectedBackground), "selected-background", F::Number,
                  Argb(0xffc5f6fa)},
    AttributeInfo{OfAttribute(button_attribute::kHoverBackground), "hover-background", F::Number,
                  Argb(0xffdee2e6)},
    AttributeInfo{OfAttribute(button_attribute::kCornerRadius), "corner-radius", F::Number, 4},
    AttributeInfo{OfAttribute(button_attribute::kBorderColour), "border-colour", F::Number},
    AttributeInfo{OfAttribute(button_attribute::kPressedBackground), "pressed-background", F::Number,
                  Argb(0xffced4da)},
    AttributeInfo{OfAttribute(button_attribute::kCaptionFont), "caption-font", F::Font},
};

// The 22 reserved places cover attributes 7 to 28, properties 14 to 35, so the selection at
// attribute 29 is property 36. A new attribute in that range replaces its reserved entry instead
// of being added beside it.
constexpr std::array kComboAttributes{
    AttributeInfo{OfAttribute(combo_attribute::kText), "text", F::Text},
    AttributeInfo{OfAttribute(combo_attribute::kTextColour), "text-colour", F::Number, Argb(0xff212529)},
    AttributeInfo{OfAttribute(combo_attribute::kBackground), "background", F::Number, Argb(0xffffffff)},
    AttributeInfo{OfAttribute(combo_attribute::kBorderColour), "border-colour", F::Number, Argb(0xffced4da)},
    AttributeInfo{OfAttribute(combo_attribute::kFont), "font", F::Font},
    Reserved(7), Reserved(8), Reserved(9), Reserved(10), Reserved(11), Reserved(12), Reserved(13),
    Reserved(14), Reserved(15), Reserved(16), Reserved(17), Reserved(18), Reserved(19), Reserved(20),
    Reserved(21), Reserved(22), Reserved(23), Reserved(24), Reserved(25), Reserved(26), Reserved(27),
    Reserved(28),
    AttributeInfo{OfAttribute(combo_attribute::kSelection), "selection", F::Number},
};

// The background has no number, so it defaults to 0, a fully transparent colour, unlike the opaque
// backgrounds of the other kinds.
constexpr std::array kLabelAttributes{
    AttributeInfo{OfAttribute(label_attribute::kText), "text", F::Text},
    AttributeInfo{OfAttribute(label_attribute::kTextColour), "text-colour", F::Number, Argb(0xff495057)},
    AttributeInfo{OfAttribute(label_attribute::kFont), "font", F::Font},
    AttributeInfo{OfAttribute(label_attribute::kBackground), "background", F::Number},
};

// The same key can stand at another place in another kind: text-colour is attribute 2 here but 3
// in the combo and the label, and the text comes last, at property 15. An attribute therefore has
// to be looked up within its own kind.
constexpr std::array kEditAttributes{
    AttributeInfo{OfAttribute(edit_attribute::kTextColour), "text-colour", F::Number, Argb(0xff212529)},
    AttributeInfo{OfAttribute(edit_attribute::kBackground), "background", F::Number, Argb(0xffffffff)},
    AttributeInfo{OfAttribute(edit_attribute::kBorderColour), "border-colour", F::Number, Argb(0xffced4da)},
    AttributeInfo{OfAttribute(edit_attribute::kFocusBorderColour), "focus-border-colour", F::Number,
                  Argb(0xff0c8599)},
    AttributeInfo{OfAttribute(edit_attribute::kCornerRadius), "corner-radius", F::Number, 4},
    AttributeInfo{OfAttribute(edit_attribute::kFont), "font", F::Font},
    AttributeInfo{OfAttribute(edit_attribute::kText), "text", F::Text},
};

// Class attributes start at number 2, and 7 + 2 is 9, the count of common properties, so the first
// class property follows the common ones directly.
constexpr size_t kFirstClassProperty = control_property::kCount;

// Each entry holds only a span over its attribute table, which must therefore have static storage.
// The window box starts at its title, property 12, the others at 9. Codes and keys must be unique,
// because the lookups stop at the first match.
const std::array kKinds{
    KindInfo{kWindowBoxKind, "WindowBoxEx", "WindowBox", kWindowBoxAttributes, window_box_property::kTitle},
    KindInfo{kWindowKind, "WindowEx", "Window", kWindowAttributes, kFirstClassProperty},
    KindInfo{kTabKind, "SelectthefolderEx", "Tab", kTabAttributes, kFirstClassProperty},
    KindInfo{kIconListKind, "IcoListboxEx", "IconList", kListAttributes, kFirstClassProperty},
    KindInfo{kButtonKind, "SuperbuttonEx", "Button", kButtonAttributes, kFirstClassProperty},
    KindInfo{kComboKind, "ComboboxEx", "Combo", kComboAttributes, kFirstClassProperty},
    KindInfo{kLabelKind, "LabelEx", "Label", kLabelAttributes, kFirstClassProperty},
    KindInfo{kEditKind, "EditboxEx", "Edit", kEditAttributes, kFirstClassProperty},
};

}  // namespace

// Answers null for a code the table does not list, so callers must check before passing the kind
// on by reference.
const KindInfo* FindKind(int32_t code) {
  for (const KindInfo& kind : kKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

// Compares the key of the readable description, not the class name: "Tab" is found,
// "SelectthefolderEx" is not. The match is exact, including case.
const KindInfo* FindKindByKey(std::string_view key) {
  for (const KindInfo& kind : kKinds)
    if (kind.key == key) return &kind;
  return nullptr;
}

const AttributeInfo* FindAttributeByKey(const KindInfo& kind, std::string_view key) {
  // Fixed places have an empty key, so without this check an empty key would match the first of
  // them, such as the window box's class name.
  if (key.empty()) return nullptr;
  for (const AttributeInfo& attribute : kind.attributes)
    if (attribute.key == key) return &attribute;
  return nullptr;
}

// Takes the index in the record, not the attribute number: the window's title height is attribute
// 6, so property 13 gives 34 while 6 gives 0. The format is not looked at, so a fixed place
// answers its fixed number, such as 11 for the window box's property 14.
int32_t DefaultNumber(const KindInfo& kind, size_t property) {
  for (const AttributeInfo& attribute : kind.attributes)
    if (attribute.property == property) return attribute.defaultNumber;
  return 0;
}

}  // namespace bz::kit
