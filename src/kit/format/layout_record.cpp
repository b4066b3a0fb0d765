/*
 * Turns a tree of layout records into bytes and back. Writing recurses from the outermost record
 * down, building each child's bytes before the entry that holds them. Reading moves a
 * bounds-checked cursor over the input and gives each child a span of its own, so a child cannot
 * read into its sibling. A failure at any level passes up and the whole result is dropped. The
 * list functions at the end reuse the same record form with properties alone.
 */
#include "kit/format/layout_record.h"

namespace bz::kit {
namespace {

constexpr int32_t kRecordMagic = 999999999;
constexpr int32_t kRecordVersion = 12;
constexpr size_t kPropertyHeader = 16;   // type + 12 zero bytes
// A flag is the smallest property: 16 header bytes and one value byte, 17 in all. A new type with
// a shorter value would have to lower this, or valid counts would be refused.
constexpr size_t kSmallestProperty = kPropertyHeader + 1;
constexpr size_t kRecordHeader = 16;
constexpr size_t kChildEntryHeader = 20;
// The outermost record has depth 0, so 32 levels of children below it are read and a 33rd is
// refused. Writing has no such limit.
constexpr int kDeepestNesting = 32;

// The shift runs on the unsigned value, lowest byte first, so the result does not depend on the
// machine's byte order: 12 becomes 0c 00 00 00 and -1 becomes ff ff ff ff.
void Put32(ByteBuffer& out, int32_t value) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  out.Append(b, 4);
}

// A cursor over bytes it does not own. at_ never passes the end, so left() cannot wrap, and a read
// that fails leaves the cursor where it was.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t left() const { return bytes_.size() - at_; }
  bool Get32(int32_t& value) {
    if (left() < 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    value = static_cast<int32_t>(v);
    return true;
  }
  bool Take(size_t size, std::span<const uint8_t>& out) {
    // Comparing with what is left, rather than adding size to at_, keeps a huge size from
    // overflowing the sum.
    if (left() < size) return false;
    out = bytes_.subspan(at_, size);
    at_ += size;
    return true;
  }
  bool Skip(size_t size) {
    std::span<const uint8_t> ignored;
    return Take(size, ignored);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

bool ReadLength(Reader& in, size_t& length) {
  int32_t raw = 0;
  // left() is measured after the four length bytes are consumed, so it counts only what may belong
  // to the value. A length with its top bit set reads as negative and is refused.
  if (!in.Get32(raw) || raw < 0 || static_cast<size_t>(raw) > in.left()) return false;
  length = static_cast<size_t>(raw);
  return true;
}

// On success the cursor stands just behind the value, where the next property starts. The 12
// header bytes are skipped without a look at their content.
bool ReadProperty(Reader& in, LayoutValue& value) {
  int32_t type = 0;
  if (!in.Get32(type) || !in.Skip(kPropertyHeader - 4)) return false;
  switch (static_cast<PropertyType>(type)) {
    case PropertyType::Number: {
      int32_t n = 0;
      if (!in.Get32(n)) return false;
      value = n;
      return true;
    }
    case PropertyType::Flag: {
      std::span<const uint8_t> b;
      if (!in.Take(1, b)) return false;
      // Any nonzero byte counts as true, while the writer puts out 1.
      value = b[0] != 0;
      return true;
    }
    case PropertyType::Text: {
      size_t length = 0;
      std::span<const uint8_t> b;
      // The length counts bytes and includes the terminator, so an empty text has length 2 and an
      // odd length is refused.
      if (!ReadLength(in, length) || length < 2 || length % 2 != 0 || !in.Take(length, b)) return false;
      Text text;
      // Stops before the last unit, the terminator's place: length 6 gives at most two characters,
      // from i = 0 and 2. An earlier zero ends the text too, but all bytes are already taken, so
      // the cursor is right for the next property.
      for (size_t i = 0; i + 2 < length; i += 2) {
        const auto c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
        if (c == u'\0') break;
        text.push_back(c);
      }
      value = std::move(text);
      return true;
    }
    case PropertyType::Bytes: {
      size_t length = 0;
      std::span<const uint8_t> b;
      if (!ReadLength(in, length) || !in.Take(length, b)) return false;
      value = ByteBuffer(b);
      return true;
    }
  }
  // The size of an unknown type's value is not known, so it cannot be skipped and the record
  // fails.
  return false;
}

// Declared ahead because ReadRecordBody and ReadRecord call each other, once per nesting level.
std::optional<LayoutRecord> ReadRecord(std::span<const uint8_t> bytes, int depth);

bool ReadRecordBody(Reader& in, int depth, LayoutRecord& record) {
  int32_t magic = 0, version = 0, propertyCount = 0, childCount = 0;
  if (!in.Get32(magic) || !in.Get32(version) || !in.Get32(propertyCount) || !in.Get32(childCount))
    return false;
  if (magic != kRecordMagic || version != kRecordVersion || propertyCount < 0 || childCount < 0)
    return false;
  // Checked before the resize, so a false count cannot ask for memory out of proportion to the
  // input: with 50 bytes left, 50 / 17 allows 2 properties and a count of 3 fails.
  if (static_cast<size_t>(propertyCount) > in.left() / kSmallestProperty) return false;
  record.properties.resize(static_cast<size_t>(propertyCount));
  for (LayoutValue& value : record.properties)
    if (!ReadProperty(in, value)) return false;
  // A child needs at least its 20-byte entry and a 16-byte record without content, so 72 bytes
  // left allow two children.
  if (static_cast<size_t>(childCount) > in.left() / (kChildEntryHeader + kRecordHeader)) return false;
  record.children.reserve(static_cast<size_t>(childCount));
  for (int32_t i = 0; i < childCount; ++i) {
    int32_t twelve = 0, childProperties = 0, childChildren = 0, zero = 0;
    size_t length = 0;
    std::span<const uint8_t> body;
    if (!in.Get32(twelve) || !in.Get32(childProperties) || !in.Get32(childChildren) || !in.Get32(zero) ||
        !ReadLength(in, length) || !in.Take(length, body) || twelve != kRecordVersion || zero != 0)
      return false;
    auto child = ReadRecord(body, depth + 1);
    // The entry repeats the two counts from the child's own header, and both must agree. A
    // negative count becomes a huge size_t and so matches nothing.
    if (!child || child->properties.size() != static_cast<size_t>(childProperties) ||
        child->children.size() != static_cast<size_t>(childChildren))
      return false;
    record.children.push_back(std::move(*child));
  }
  return true;
}

std::optional<LayoutRecord> ReadRecord(std::span<const uint8_t> bytes, int depth) {
  if (depth > kDeepestNesting) return std::nullopt;
  Reader in(bytes);
  LayoutRecord record;
  // Bytes left over after the last child make the record invalid. This holds for children too,
  // whose stated length must fit exactly.
  if (!ReadRecordBody(in, depth, record) || in.left() != 0) return std::nullopt;
  return record;
}

// std::visit picks the overload by the value's type. A new alternative in LayoutValue needs an
// overload here and a case in ReadProperty.
void WriteProperty(ByteBuffer& out, const LayoutValue& value) {
  struct Writer {
    ByteBuffer& out;
    void Header(PropertyType type) {
      Put32(out, static_cast<int32_t>(type));
      for (int i = 0; i < 3; ++i) Put32(out, 0);
    }
    void operator()(int32_t n) {
      Header(PropertyType::Number);
      Put32(out, n);
    }
    void operator()(bool flag) {
      Header(PropertyType::Flag);
      const uint8_t b = flag ? 1 : 0;
      out.Append(&b, 1);
    }
    void operator()(const Text& text) {
      Header(PropertyType::Text);
      // Bytes, not characters, with the terminator counted: two characters give (2 + 1) * 2 = 6.
      Put32(out, static_cast<int32_t>((text.size() + 1) * 2));
      for (char16_t c : text) {
        const uint8_t b[2] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
        out.Append(b, 2);
      }
      const uint8_t zero[2] = {0, 0};
      out.Append(zero, 2);
    }
    void operator()(const ByteBuffer& bytes) {
      Header(PropertyType::Bytes);
      Put32(out, static_cast<int32_t>(bytes.size()));
      out.Append(bytes.bytes());
    }
  };
  std::visit(Writer{out}, value);
}

template <class T>
const T* ValueAt(const std::vector<LayoutValue>& properties, size_t index) {
  // An index past the end and a value of another type both give null, so the getters answer their
  // fallback for either. Nothing is converted: a flag asked for as a number yields the fallback.
  return index < properties.size() ? std::get_if<T>(&properties[index]) : nullptr;
}

}  // namespace

int32_t LayoutRecord::Number(size_t index, int32_t fallback) const {
  const auto* v = ValueAt<int32_t>(properties, index);
  return v ? *v : fallback;
}

bool LayoutRecord::Flag(size_t index, bool fallback) const {
  const auto* v = ValueAt<bool>(properties, index);
  return v ? *v : fallback;
}

Text LayoutRecord::TextAt(size_t index) const {
  const auto* v = ValueAt<Text>(properties, index);
  return v ? *v : Text();
}

ByteBuffer LayoutRecord::BytesAt(size_t index) const {
  const auto* v = ValueAt<ByteBuffer>(properties, index);
  return v ? *v : ByteBuffer();
}

ByteBuffer WriteLayoutRecord(const LayoutRecord& record) {
  ByteBuffer out;
  Put32(out, kRecordMagic);
  Put32(out, kRecordVersion);
  Put32(out, static_cast<int32_t>(record.properties.size()));
  Put32(out, static_cast<int32_t>(record.children.size()));
  for (const LayoutValue& value : record.properties) WriteProperty(out, value);
  for (const LayoutRecord& child : record.children) {
    // The child's length precedes its bytes, so the child is written to a buffer of its own first.
    const ByteBuffer body = WriteLayoutRecord(child);
    Put32(out, kRecordVersion);
    Put32(out, static_cast<int32_t>(child.properties.size()));
    Put32(out, static_cast<int32_t>(child.children.size()));
    Put32(out, 0);
    Put32(out, static_cast<int32_t>(body.size()));
    out.Append(body.bytes());
  }
  return out;
}

std::optional<LayoutRecord> ReadLayoutRecord(std::span<const uint8_t> bytes) { return ReadRecord(bytes, 0); }

namespace {

template <class Item>
ByteBuffer WriteList(std::span<const Item> items) {
  LayoutRecord record;
  for (const Item& item : items) record.properties.emplace_back(item);
  return WriteLayoutRecord(record);
}

// The properties of the wanted type, in order; nothing for bytes that are
// no record.
template <class Item>
std::vector<Item> ReadList(std::span<const uint8_t> bytes) {
  std::vector<Item> items;
  // Bytes that fail to decode and an empty list give the same empty vector. Properties of other
  // types are left out, so later items move up: text, number, text gives texts at 0 and 1.
  if (auto record = ReadLayoutRecord(bytes))
    for (const LayoutValue& value : record->properties)
      if (const auto* item = std::get_if<Item>(&value)) items.push_back(*item);
  return items;
}

}  // namespace

ByteBuffer WriteBytesList(std::span<const ByteBuffer> items) { return WriteList(items); }
std::vector<ByteBuffer> ReadBytesList(std::span<const uint8_t> bytes) { return ReadList<ByteBuffer>(bytes); }
ByteBuffer WriteTextList(std::span<const Text> items) { return WriteList(items); }
std::vector<Text> ReadTextList(std::span<const uint8_t> bytes) { return ReadList<Text>(bytes); }

}  // namespace bz::kit
