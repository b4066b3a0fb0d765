// Feeds ParseJson and the member reads with arbitrary bytes. An input is a
// name line followed by the document text: "name\n{...}"; without a line end
// the whole input is the document. Every read runs whatever ParseJson
// answered, on what the reader left in the value: none of them may crash or
// let an exception out.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json_names.h"
#include "json/json_text.h"
#include "json/json_value.h"

namespace {

// The reads of one search: the key check, the "data" array, and per element
// its texts and its "thumbs" object.
void ReadLikeTheSearch(const bz::JsonObject& parsed) {
  bz::JsonObject document;
  document.value = parsed.value;
  bz::JsonArray results;
  bz::JsonObject thumbs;
  document.GetMemberTextW(u"error");
  document.GetArrayMember(u"data", results);
  for (Json::ArrayIndex i = 0; i < results.value.size(); ++i) {
    if (results.value[i].isObject()) document.value = results.value[i];
    for (const char16_t* name : {u"url", u"category", u"purity", u"resolution", u"path"})
      document.GetMemberTextW(name);
    document.GetObjectMember(u"thumbs", thumbs);
    thumbs.GetMemberTextW(u"small");
  }
}

// The reads that copy come first: the reads that write may grow an array to
// a huge index, after which nothing walks the holder.
void ReadByName(bz::JsonObject& document, std::string_view name) {
  const bz::Text wide = bz::Utf8ToUtf16(name);
  bz::JsonValue out;
  document.GetObjectMember(wide, out);
  document.GetArrayMember(wide, out);
  bz::ToCompactJsonText(out.value);
  Json::Value walked;
  document.WalkPath(name, walked);
  bz::ToCompactJsonText(walked);

  document.GetMemberText(name);
  document.GetMemberTextW(wide);
  document.GetElementText(bz::ReadIndex(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  const std::string_view name = lineEnd == std::string_view::npos ? std::string_view() : input.substr(0, lineEnd);
  const std::string_view text = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);

  bz::JsonObject document;
  const bool parsed = document.ParseJson(text.data(), static_cast<int32_t>(text.size()));
  if (parsed && !document.value.isObject() && !document.value.isArray()) __builtin_trap();
  if (parsed) bz::ToCompactJsonText(document.value);

  ReadLikeTheSearch(document);
  ReadByName(document, name);
  return 0;
}
