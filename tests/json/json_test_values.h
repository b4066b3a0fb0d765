#pragma once
// Test holders built from JSON text of any root, scalars included.

#include <json/reader.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "json/cjson_object.h"
#include "json/json_text.h"

namespace Json {
// Failure messages show values as their JSON text.
inline void PrintTo(const Value& value, std::ostream* os) { *os << bz::ToCompactJsonText(value); }
}  // namespace Json

namespace bz::test {

inline Json::Value ValueOf(const std::string& json) {
  const Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  if (!reader->parse(json.data(), json.data() + json.size(), &value, nullptr))
    throw std::invalid_argument("bad test JSON: " + json);
  return value;
}

// jsoncpp stores an array that grew by index access sparsely, and its
// operator== tells that apart from the same array parsed; holders that may
// have grown are compared by their compact text.
inline std::string Compact(const std::string& json) { return ToCompactJsonText(ValueOf(json)); }

inline CJsonObject HolderOf(const std::string& json) {
  CJsonObject holder;
  holder.value = ValueOf(json);
  return holder;
}

// Table rows print as their label in test names and messages.
template <class Case>
  requires requires(const Case& c) { c.label; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.label;
}

}  // namespace bz::test
