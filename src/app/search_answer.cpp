#include "app/search_answer.h"

#include "json/json_value.h"

namespace bz {
namespace {

// The body as the JSON reader takes it: no bytes for an empty body.
bool ParseBody(JsonObject& document, const ByteBuffer& body) {
  if (body.empty()) return document.ParseJson(nullptr, 0);
  return document.ParseJson(reinterpret_cast<const char*>(body.data()), static_cast<int32_t>(body.size()));
}

}  // namespace

SearchAnswer ReadSearchAnswer(const ByteBuffer& body) {
  JsonObject document;
  if (!ParseBody(document, body)) return {};
  if (document.GetMemberTextW(u"error") == u"Unauthorized") return {.kind = SearchAnswer::Kind::kWrongKey, .page = {}};
  return {.kind = SearchAnswer::Kind::kPage, .page = ReadResultPage(document)};
}

}  // namespace bz
