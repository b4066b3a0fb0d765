/*
 * Translates a text description of a window into a tree of layout records. The text is first cut
 * into control blocks with their settings; then each control in turn gets its kind, its parent and
 * its list of properties, and finally the records are moved into one another. Controls refer to
 * each other by index into one vector, and a parent comes before its children, so whatever a
 * control needs from its parent is ready when it is built. Any helper can give up by throwing
 * Failure, which the entry point turns into a message.
 */
#include "layout_description.h"

#include <charconv>
#include <limits>
#include <vector>

#include "kit/format/font_descriptor.h"
#include "kit/format/layout_schema.h"

namespace bz::tools {
namespace {

using kit::AttributeFormat;
using kit::AttributeInfo;
using kit::KindInfo;
using kit::LayoutRecord;
using kit::LayoutValue;

// Thrown by Fail and caught in TranslateLayoutDescription. It does not derive from std::exception,
// so a handler for that type would miss it.
struct Failure {
  std::string message;
};

struct Entry {
  std::string key;
  std::string value;
  int line = 0;
};

// Filled in stages: SplitControls sets name, line and entries, TranslateLayoutDescription the
// kind, BuildRecord the parent and the record's properties, and AssembleTree the record's
// children. The parent is an index into the same vector and stays -1 for the window box.
struct Control {
  std::string name;
  int line = 0;
  std::vector<Entry> entries;
  const KindInfo* kind = nullptr;
  int parent = -1;
  int32_t page = 0;
  LayoutRecord record;
};

// Drops the carriage return as well, so lines ending in CR LF read the same. The result is a view
// into the argument.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Being noreturn, it lets callers go on without a return or an else after a failed check.
[[noreturn]] void Fail(int line, const std::string& message) {
  throw Failure{"line " + std::to_string(line) + ": " + message};
}

// The flag tells "12" in quotes, a text, from a bare 12, a number, once the quotes are gone.
struct Item {
  std::string text;
  bool quoted = false;
};

// Comma-separated items; a quoted item may hold commas and \" or \\.
std::vector<Item> SplitItems(std::string_view value, int line) {
  // There is one item more than there are separating commas: an empty value gives one empty bare
  // item, and "a," gives two. The value "Arial, x", 12, bold with its quotes gives three, since
  // the first comma is inside them.
  std::vector<Item> items;
  size_t i = 0;
  while (true) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    Item item;
    if (i < value.size() && value[i] == '"') {
      item.quoted = true;
      ++i;
      while (true) {
        if (i >= value.size()) Fail(line, "unterminated text");
        const char c = value[i++];
        if (c == '"') break;
        if (c == '\\') {
          // Only a quote or a backslash may follow a backslash, so a path in quotes needs its
          // backslashes doubled.
          if (i >= value.size() || (value[i] != '"' && value[i] != '\\')) Fail(line, "bad escape in text");
          item.text.push_back(value[i++]);
        } else {
          item.text.push_back(c);
        }
      }
      while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    } else {
      // A bare item runs to the next comma or the end; a quote in its middle is an ordinary
      // character.
      const size_t end = value.find(',', i);
      item.text = std::string(Trim(value.substr(i, end == std::string_view::npos ? end : end - i)));
      i = end == std::string_view::npos ? value.size() : end;
    }
    items.push_back(std::move(item));
    if (i >= value.size()) break;
    // Can only fail after a quoted item, because a bare one stops at a comma or at the end.
    if (value[i] != ',') Fail(line, "expected a comma after a text");
    ++i;
  }
  return items;
}

// Accepts decimal or 0x hexadecimal with an optional minus sign in front. The value is read into
// 64 bits so that the whole unsigned 32-bit range fits before the range check.
int32_t ParseNumber(const Item& item, int line) {
  std::string_view s = item.text;
  if (item.quoted || s.empty()) Fail(line, "expected a number");
  bool negative = false;
  if (s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.starts_with("0x") || s.starts_with("0X")) {
    base = 16;
    s.remove_prefix(2);
  }
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) Fail(line, "not a number: " + item.text);
  if (negative) v = -v;
  // Colours are written as unsigned hex; they keep their 32 bits.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max())
    Fail(line, "number out of range: " + item.text);
  // The step through uint32_t keeps the bit pattern: 0xFFFFFFFF is 4294967295 and becomes -1, the
  // same result as writing -1.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// The exact count lets callers index the items without checking again.
std::vector<Item> Expect(std::string_view value, int line, size_t count) {
  auto items = SplitItems(value, line);
  if (items.size() != count) Fail(line, "expected " + std::to_string(count) + " values");
  return items;
}

Text ParseText(std::string_view value, int line) {
  const auto items = Expect(value, line, 1);
  if (!items[0].quoted) Fail(line, "a text must be in double quotes");
  return Utf8ToUtf16(items[0].text);
}

bool ParseFlag(std::string_view value, int line) {
  const int32_t n = ParseNumber(Expect(value, line, 1)[0], line);
  if (n != 0 && n != 1) Fail(line, "expected 0 or 1");
  return n == 1;
}

// The path may be bare or quoted; one that holds a comma needs the quotes, or it would be split in
// two.
ByteBuffer ReadPicture(const Item& item, int line, const PictureReader& readPicture) {
  if (item.text.empty()) Fail(line, "expected a picture path");
  auto bytes = readPicture(item.text);
  if (!bytes) Fail(line, "cannot read picture " + item.text);
  return std::move(*bytes);
}

// The attribute's format decides both the syntax and the type stored: a number, a text, or bytes
// for fonts, pictures, skins and text lists.
LayoutValue ParseAttribute(const AttributeInfo& attribute, std::string_view value, int line,
                           const PictureReader& readPicture) {
  switch (attribute.format) {
    case AttributeFormat::Number:
      return ParseNumber(Expect(value, line, 1)[0], line);
    case AttributeFormat::Text:
      return ParseText(value, line);
    case AttributeFormat::Font: {
      const auto items = Expect(value, line, 3);
      if (!items[0].quoted) Fail(line, "a font face must be in double quotes");
      if (items[2].text != "regular" && items[2].text != "bold") Fail(line, "a font style is regular or bold");
      kit::FontDescriptor font{Utf8ToUtf16(items[0].text), ParseNumber(items[1], line),
                               items[2].text == "bold" ? kit::FontDescriptor::kBold : kit::FontDescriptor::kRegular};
      // Measured after the conversion, so the limit does not count UTF-8 bytes.
      if (font.face.size() > kit::FontDescriptor::kMaxFaceLength) Fail(line, "a font face has at most 32 characters");
      return font.ToBytes();
    }
    case AttributeFormat::Picture:
      return ReadPicture(Expect(value, line, 1)[0], line, readPicture);
    case AttributeFormat::Skin: {
      std::vector<ByteBuffer> pictures;
      // The three pictures are stored in the order written, and one that cannot be read fails the
      // whole setting.
      for (const Item& item : Expect(value, line, 3)) pictures.push_back(ReadPicture(item, line, readPicture));
      return kit::WriteBytesList(pictures);
    }
    case AttributeFormat::TextList: {
      std::vector<Text> texts;
      for (const Item& item : SplitItems(value, line)) {
        if (!item.quoted) Fail(line, "a text must be in double quotes");
        texts.push_back(Utf8ToUtf16(item.text));
      }
      return kit::WriteTextList(texts);
    }
    case AttributeFormat::Fixed:
      // Leaves the switch for the Fail below: a fixed place is known by key but takes its value
      // from DefaultValue alone.
      break;
  }
  Fail(line, "this place cannot be set");
}

// Used for attributes the block does not set. A fixed number sits in defaultNumber too; fonts,
// pictures, skins and text lists become empty bytes.
LayoutValue DefaultValue(const AttributeInfo& attribute) {
  switch (attribute.format) {
    case AttributeFormat::Number:
      return attribute.defaultNumber;
    case AttributeFormat::Text:
      return Text();
    case AttributeFormat::Fixed:
      if (attribute.fixedIsText) return Text(attribute.fixedText);
      return attribute.defaultNumber;
    default:
      return ByteBuffer();
  }
}

// Knows only lines, blocks and keys; whether a key or value makes sense is left to BuildRecord.
// Blank lines and comments are counted too, so the numbers in messages match the text.
std::vector<Control> SplitControls(std::string_view description) {
  std::vector<Control> controls;
  int lineNumber = 0;
  while (!description.empty()) {
    ++lineNumber;
    const size_t end = description.find('\n');
    const std::string_view line = Trim(description.substr(0, end));
    description = end == std::string_view::npos ? std::string_view() : description.substr(end + 1);
    // A # starts a comment only at the beginning of a line; after a value it is part of that
    // value.
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) Fail(lineNumber, "a control block starts with [name]");
      Control control;
      control.name = std::string(Trim(line.substr(1, line.size() - 2)));
      control.line = lineNumber;
      controls.push_back(std::move(control));
      continue;
    }
    // Splits at the first equals sign, so a value may contain more of them.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) Fail(lineNumber, "expected key = value");
    if (controls.empty()) Fail(lineNumber, "a setting outside a control block");
    controls.back().entries.push_back(
        {std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1))), lineNumber});
  }
  if (controls.empty()) Fail(lineNumber, "the description names no control");
  return controls;
}

// Looks only at controls before the given index. That serves both uses: a parent has to come
// earlier, and a repeated name is reported at its second use.
int FindControl(const std::vector<Control>& controls, int before, const std::string& name) {
  for (int i = 0; i < before; ++i)
    if (controls[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

// Places the control in the tree and checks that its parent is the control
// before it or one of that control's ancestors.
void ResolveParent(std::vector<Control>& controls, int index, const std::string& parentName, int line) {
  Control& control = controls[static_cast<size_t>(index)];
  control.parent = FindControl(controls, index, parentName);
  if (control.parent < 0) Fail(line, "unknown parent " + parentName + " (a parent comes before its children)");
  // Climbs from the previous control to the root. If 1 and 3 are children of 0, and 2 is a child
  // of 1, then 4 may belong to 3 or 0 but no longer to 1, since the climb goes 3, 0. This keeps
  // the text in the depth-first order of the tree.
  for (int at = index - 1; at >= 0; at = controls[static_cast<size_t>(at)].parent)
    if (at == control.parent) return;
  Fail(line, "a control must follow its parent's earlier children");
}

// Needs control.kind set and all earlier controls built, since it follows their parent links and
// may read the parent's finished properties.
void BuildRecord(std::vector<Control>& controls, int index, const PictureReader& readPicture) {
  Control& control = controls[static_cast<size_t>(index)];
  const bool isWindowBox = index == 0;
  const KindInfo& kind = *control.kind;
  // Runs parallel to kind.attributes, so values land in the kind's order whatever order the block
  // uses.
  std::vector<LayoutValue> attributes(kind.attributes.size());
  std::vector<bool> given(kind.attributes.size(), false);
  int32_t geometry[4] = {0, 0, 0, 0};
  bool visible = true, disabled = false;
  std::string parentName;
  int pageLine = 0;
  int32_t tabPage = -1;

  for (const Entry& e : control.entries) {
    // Already handled by the caller, which needs the kind before any attribute can be looked up.
    if (e.key == "kind") continue;
    if (e.key == "parent") {
      parentName = e.value;
    } else if (e.key == "geometry") {
      const auto items = Expect(e.value, e.line, 4);
      for (size_t i = 0; i < 4; ++i) geometry[i] = ParseNumber(items[i], e.line);
    } else if (e.key == "visible") {
      visible = ParseFlag(e.value, e.line);
    } else if (e.key == "disabled") {
      disabled = ParseFlag(e.value, e.line);
    } else if (e.key == "tab-page") {
      tabPage = ParseNumber(Expect(e.value, e.line, 1)[0], e.line);
      pageLine = e.line;
    } else if (const AttributeInfo* attribute = kit::FindAttributeByKey(kind, e.key)) {
      // The lookup returns a pointer into kind.attributes, so the distance from its start is the
      // attribute's index.
      const size_t at = static_cast<size_t>(attribute - kind.attributes.data());
      if (given[at]) Fail(e.line, e.key + " is given twice");
      attributes[at] = ParseAttribute(*attribute, e.value, e.line, readPicture);
      given[at] = true;
    } else {
      Fail(e.line, "a " + std::string(kind.key) + " has no setting " + e.key);
    }
  }
  for (size_t i = 0; i < attributes.size(); ++i)
    if (!given[i]) attributes[i] = DefaultValue(kind.attributes[i]);

  if (isWindowBox) {
    if (!parentName.empty()) Fail(control.line, "the window box has no parent");
    if (tabPage >= 0) Fail(pageLine, "the window box is on no tab page");
  } else {
    if (parentName.empty()) Fail(control.line, control.name + " needs a parent");
    // Has to come before the tab page check, which reads control.parent.
    ResolveParent(controls, index, parentName, control.line);
    if (tabPage >= 0) {
      const Control& parent = controls[static_cast<size_t>(control.parent)];
      if (parent.kind->code != kit::kTabKind) Fail(pageLine, "tab-page needs a tab control as parent");
      // The page titles in the parent's record tell how many pages it has. Pages count from 0
      // here, so three titles allow 0 to 2.
      const auto pages = kit::ReadTextList(
          parent.record.BytesAt(kit::control_property::OfAttribute(kit::tab_attribute::kPageTitles)).bytes());
      if (static_cast<size_t>(tabPage) >= pages.size()) Fail(pageLine, "the parent has no such page");
    }
  }

  auto& p = control.record.properties;
  const Text name = Utf8ToUtf16(control.name);
  if (isWindowBox) {
    // Properties are told apart by position, so the order and number of these values matter. The
    // window box has twelve before its attributes, other controls nine.
    p = {name, 0, kind.code, 0, 1, Text(), geometry[0], geometry[1], geometry[2], geometry[3], visible, disabled};
  } else {
    // The page is stored counting from 1: with no tab-page the -1 becomes 0, and page 0 becomes 1.
    p = {name, tabPage + 1, kind.code, geometry[0], geometry[1], geometry[2], geometry[3], visible, disabled};
  }
  p.insert(p.end(), attributes.begin(), attributes.end());
}

LayoutRecord AssembleTree(std::vector<Control>& controls) {
  // Children are attached from the last control back, so that each child is
  // complete when it moves into its parent; the order is then restored.
  for (size_t i = controls.size(); i-- > 1;) {
    // A parent's index is lower than its child's, so by the time a record is moved it already
    // holds all its own children.
    Control& parent = controls[static_cast<size_t>(controls[i].parent)];
    // Inserting at the front undoes the backward walk: with children 2 and 3, first 3 goes in and
    // then 2 before it.
    parent.record.children.insert(parent.record.children.begin(), std::move(controls[i].record));
  }
  return std::move(controls[0].record);
}

}  // namespace

// Goes through the controls once, in order, setting the kind before BuildRecord uses it. Only
// Failure becomes a message; other exceptions, such as one thrown by readPicture, pass on to the
// caller.
DescriptionResult TranslateLayoutDescription(std::string_view description, const PictureReader& readPicture) {
  try {
    std::vector<Control> controls = SplitControls(description);
    for (size_t i = 0; i < controls.size(); ++i) {
      Control& control = controls[i];
      // Without a kind setting, the message points at the block's first line.
      int kindLine = control.line;
      std::string kindKey;
      for (const Entry& e : control.entries)
        if (e.key == "kind") {
          kindKey = e.value;
          kindLine = e.line;
        }
      control.kind = kit::FindKindByKey(kindKey);
      if (control.kind == nullptr) Fail(kindLine, control.name + ": unknown or missing kind '" + kindKey + "'");
      // One comparison covers both faults: a first control that is not the window box, and a later
      // one that is.
      if ((i == 0) != (control.kind->code == kit::kWindowBoxKind))
        Fail(kindLine, "the first control, and only it, is the WindowBox");
      // Names have to be unique because children refer to their parent by name.
      if (FindControl(controls, static_cast<int>(i), control.name) >= 0)
        Fail(control.line, "the name " + control.name + " is used twice");
      BuildRecord(controls, static_cast<int>(i), readPicture);
    }
    return {AssembleTree(controls), {}};
  } catch (const Failure& failure) {
    return {std::nullopt, failure.message};
  }
}

}  // namespace bz::tools
