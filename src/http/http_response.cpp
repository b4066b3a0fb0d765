/*
 * Copies a response, turns its body into text and moves it through a stream. Loading reads the
 * fields in exactly the order in which saving writes them, so a change to one has to be matched in
 * the other.
 */
#include "http/http_response.h"

#include <algorithm>
#include <string_view>

namespace bz {

void HttpResponse::Assign(const HttpResponse& other) {
  CopyHeader(other);
  AssignMembers(other);
}

void HttpResponse::AssignMembers(const HttpResponse& other) {
  body = other.body;
  // The old body is gone by now, so its bytes must stop counting against the budget.
  bodyShare.Release();
  cookies = other.cookies;
  headerLines = other.headerLines;
  location = other.location;
  redirectCount = other.redirectCount;
  responseCode = other.responseCode;
  totalTimeUs = other.totalTimeUs;
  transferResult = other.transferResult;
}

Text HttpResponse::ToText() const {
  const std::string_view bytes = body.AsStringView();
  // Without a zero byte find gives npos, which min turns into the full size: "ab\0cd" yields 2
  // bytes, "abc" all 3.
  return Utf8ToUtf16(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

// transferResult keeps its former value, so a fresh object still answers false to
// TransferComplete() after a load.
void HttpResponse::LoadFromStream(Stream& stream) {
  ReadBytes(stream, body);
  bodyShare.Release();
  ReadTextArray(stream, cookies);
  ReadTextArray(stream, headerLines);
  ReadText(stream, location);
  ReadNumber(stream, redirectCount);
  ReadNumber(stream, responseCode);
  ReadNumber(stream, totalTimeUs);
}

void HttpResponse::SaveToStream(Stream& stream) const {
  WriteBytes(stream, body);
  WriteTextArray(stream, cookies);
  WriteTextArray(stream, headerLines);
  WriteText(stream, location);
  WriteNumber(stream, redirectCount);
  WriteNumber(stream, responseCode);
  WriteNumber(stream, totalTimeUs);
}

}  // namespace bz
