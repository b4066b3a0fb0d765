// The walk of a "//" path. It reads the holder through const access only, so
// it never changes the holder, and copies nothing but the value it reaches.

#include "json/cjson_object.h"
#include "json/json_names.h"

namespace bz {
namespace {

// Where one segment leads from current; null when the walk fails there.
const Json::Value* Step(const Json::Value& current, std::string_view segment) {
  const Json::Value& null = Json::Value::nullSingleton();
  if (segment.find('[') == std::string_view::npos) {
    if (current.isNull()) return &null;
    if (!current.isObject()) return nullptr;
    const Json::Value* member = current.find(segment.data(), segment.data() + segment.size());
    return member != nullptr ? member : &null;
  }
  // A name with an index after it is no form of segment: it fails rather than
  // reading some element the name never chose.
  if (segment.front() != '[') return nullptr;
  const size_t close = segment.find(']');
  if (close == std::string_view::npos) return nullptr;
  const int32_t index = ReadIndex(segment.substr(1, close - 1));
  if (index < 0) return nullptr;
  if (current.isNull()) return &null;
  if (!current.isArray()) return nullptr;
  return &current[static_cast<Json::ArrayIndex>(index)];
}

}  // namespace

const Json::Value* CJsonObject::Reach(std::string_view path) const {
  path = UpToNul(path);
  const Json::Value* current = &value;
  while (current != nullptr && !path.empty()) {
    const size_t dot = path.find('.');
    const std::string_view segment = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    current = Step(*current, segment);
  }
  return current;
}

bool CJsonObject::WalkPath(std::string_view path, Json::Value& out) const {
  const Json::Value* reached = Reach(path);
  if (reached == nullptr) return false;
  out = *reached;
  return true;
}

}  // namespace bz
