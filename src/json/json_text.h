#pragma once
// JSON values written as text.

#include <json/value.h>

#include <string>

namespace bz {

// One line, no white space between tokens, characters beyond ASCII as UTF-8.
// Comments the reader kept are written back with their values and may bring
// line ends with them.
std::string ToCompactJsonText(const Json::Value& value);

// What a text read gives for a value: the compact JSON text of a container,
// the text of anything else (CJsonObject::ValueToText).
std::string TextForm(const Json::Value& value);

}  // namespace bz
