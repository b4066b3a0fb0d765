/*
 * Takes a sample response through assignment, copying, cloning, resetting, text conversion and the
 * stream form, and compares the members after each step. Filled builds the same sample on each
 * call, so a fresh one can serve as the expected value. The stream tests write to one MemoryStream
 * and read from another made from its contents, so that reading starts at the first byte.
 */
#include "http/http_response.h"

#include <gtest/gtest.h>

#include <memory>

namespace bz {
namespace {

HttpResponse Filled() {
  HttpResponse r;
  r.SetHeaderValue(5);
  // The explicit length of 8 keeps the zero byte and what follows it; without it the view would
  // end after "pic".
  r.body = ByteBuffer(std::string_view("pic\0ture", 8));
  // The empty second cookie makes sure that an element without characters survives copying and
  // streaming.
  r.cookies = {u"a=1", u""};
  r.headerLines = {u"HTTP/1.1 200 OK\r\n", u"\r\n"};
  r.location = u"/下一页";
  r.redirectCount = 2;
  r.responseCode = 200;
  // Too large for 32 bits, so a narrowed field or a short read of it would show.
  r.totalTimeUs = 1234567890123;
  r.transferResult = 18;
  return r;
}

// Leaves out `transferResult` and the header value, because a response loaded from a stream does
// not get the former back. Tests that need them check them separately.
void ExpectSameMembers(const HttpResponse& a, const HttpResponse& b) {
  EXPECT_EQ(a.body, b.body);
  EXPECT_EQ(a.cookies, b.cookies);
  EXPECT_EQ(a.headerLines, b.headerLines);
  EXPECT_EQ(a.location, b.location);
  EXPECT_EQ(a.redirectCount, b.redirectCount);
  EXPECT_EQ(a.responseCode, b.responseCode);
  EXPECT_EQ(a.totalTimeUs, b.totalTimeUs);
}

TEST(HttpResponse, StartsEmptyAndNotFilledByAnyTransfer) {
  const HttpResponse r;
  EXPECT_TRUE(r.body.empty());
  // An empty body is still a buffer, not a null one.
  EXPECT_FALSE(r.body.IsNull());
  EXPECT_TRUE(r.cookies.empty() && r.headerLines.empty() && r.location.empty());
  EXPECT_EQ(r.redirectCount + r.responseCode + r.totalTimeUs, 0);
  EXPECT_FALSE(r.TransferComplete());
}

TEST(HttpResponse, AssignCopyFromCloneAndResetCopyEverything) {
  const HttpResponse source = Filled();
  HttpResponse assigned;
  assigned.Assign(source);
  ExpectSameMembers(assigned, source);
  EXPECT_EQ(assigned.transferResult, 18);
  EXPECT_EQ(assigned.headerValue(), 5);

  const auto clone = source.Clone();
  ASSERT_NE(clone, nullptr);
  ExpectSameMembers(static_cast<HttpResponse&>(*clone), source);
  EXPECT_EQ(static_cast<HttpResponse&>(*clone).transferResult, 18);

  HttpResponse copied;
  EXPECT_EQ(copied.CopyFrom(source), 1);
  ExpectSameMembers(copied, source);

  copied.Reset();
  ExpectSameMembers(copied, HttpResponse());
  EXPECT_EQ(copied.transferResult, HttpResponse::kNoTransfer);
  EXPECT_EQ(copied.headerValue(), 0);
}

// Identity decides, not content: `b` holds the same values as `a` after Assign and still counts as
// different.
TEST(HttpResponse, IsEqualOnlyToItself) {
  const HttpResponse a;
  HttpResponse b;
  b.Assign(a);
  EXPECT_TRUE(a.IsEqual(a));
  EXPECT_FALSE(a.IsEqual(b));
}

TEST(HttpResponse, TextIsTheBodyUpToItsFirstZeroByte) {
  EXPECT_EQ(Filled().ToText(), u"pic");
  HttpResponse r;
  // The lone byte 0xFF is not valid UTF-8 and becomes the replacement character, while the text
  // before it is kept.
  r.body = ByteBuffer(std::string_view("图片 \xFF"));
  EXPECT_EQ(r.ToText(), u"图片 \uFFFD");
  EXPECT_EQ(HttpResponse().ToText(), u"");
}

TEST(HttpResponseStream, RoundTripsTheFieldsInTheirOrder) {
  MemoryStream stream;
  Filled().SaveToStream(stream);
  // The sum below is 12 + 18 + 50 + 12 + 16 = 108 bytes. Each text has a 4-byte length before its
  // two-byte units, so the 17-unit status line takes 4 + 34.
  ASSERT_TRUE(stream.ok());
  // body, two text arrays, one text, then 4 + 4 + 8 raw bytes.
  EXPECT_EQ(stream.contents().size(),
            (4 + 8) + (4 + 4 + 6 + 4 + 0) + (4 + 4 + 34 + 4 + 4) + (4 + 8) + 16);
  MemoryStream reader(stream.contents());
  HttpResponse loaded;
  loaded.LoadFromStream(reader);
  EXPECT_TRUE(reader.ok());
  ExpectSameMembers(loaded, Filled());
  // The transfer's outcome is not part of the stream form.
  EXPECT_EQ(loaded.transferResult, HttpResponse::kNoTransfer);
}

TEST(HttpResponseStream, ShortReadAndFailedWriteSetTheStreamError) {
  MemoryStream full;
  Filled().SaveToStream(full);
  const auto bytes = full.contents().bytes();
  // One byte short, the cut falls in the 8-byte time at the end, which must then stay 0 instead of
  // holding a partial value.
  MemoryStream truncated(ByteBuffer(bytes.first(bytes.size() - 1)));
  HttpResponse loaded;
  loaded.LoadFromStream(truncated);
  EXPECT_EQ(truncated.error(), Stream::kShortRead);
  EXPECT_EQ(loaded.totalTimeUs, 0);

  // Ten bytes end inside the body, which needs 4 + 8, so the first field already fails.
  MemoryStream small = MemoryStream::WithWriteLimit(10);
  Filled().SaveToStream(small);
  EXPECT_EQ(small.error(), Stream::kWriteFailed);
}

}  // namespace
}  // namespace bz
