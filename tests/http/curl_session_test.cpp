/*
 * Exercises a wrapper around a libcurl easy handle from three sides: its write and header
 * callbacks called directly with raw bytes, the ownership of the handle shared between copies, and
 * transfers against a small server. The transfer tests set options on the session first and then
 * go through RunTransfer, which points the handle at the buffers of a fresh result and performs
 * it. Since copies share one handle, an option set through one session shows up in a transfer of
 * another. Progress tests also have to turn CURLOPT_NOPROGRESS off, because libcurl calls no
 * progress callback while it is on.
 */
#include "http/curl_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "raw_http_server.h"

namespace bz {
namespace {

constexpr const char* kOkReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

// Runs one transfer on the session's handle the way HttpClient does, with
// only what a test sets beforehand.
struct SessionTransfer {
  ByteBuffer body;
  TextArray headerLines;
  CURLcode result = CURLE_OK;
};

SessionTransfer RunTransfer(CurlSession& session, const std::string& url) {
  SessionTransfer t;
  CURL* const handle = session.Handle();
  // libcurl copies the URL string, but for the two data options below it keeps only the pointer.
  // So t has to stay in place until Perform returns, and each run sets both pointers anew before
  // it performs.
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &t.body);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &t.headerLines);
  t.result = session.Perform();
  return t;
}

struct ProgressTarget : Protocol<ProgressTarget> {
  static constexpr const char* kClassName = "ProgressTarget";
  int calls = 0;
  // What Handle returns: zero lets the transfer go on, 1 aborts it.
  int32_t answer = 0;
  static int32_t Handle(Object& target, CurlSession&, int32_t, int64_t, int64_t, int64_t,
                        int64_t) {
    // The event hands the target over as a plain Object. The cast holds because the tests store
    // this handler only with a cell created for a ProgressTarget.
    auto& self = static_cast<ProgressTarget&>(target);
    ++self.calls;
    return self.answer;
  }
  [[noreturn]] static int32_t Throw(Object&, CurlSession&, int32_t, int64_t, int64_t, int64_t,
                                    int64_t) {
    throw std::runtime_error("a handler that fails");
  }
};

TEST(CurlSessionCallbacks, WriteAppendsExactlyWhatItIsGiven) {
  ByteBuffer buffer;
  char one[] = {'x'};
  // libcurl takes a return value other than size times count as a failed write, so the callback
  // has to return that product: 1, then 3, then 0 for three-byte items of which there are none.
  EXPECT_EQ(CurlSession::OnCurlWrite(one, 1, 1, &buffer), 1u);
  char three[] = {'a', '\0', 'c'};
  EXPECT_EQ(CurlSession::OnCurlWrite(three, 1, 3, &buffer), 3u);
  EXPECT_EQ(CurlSession::OnCurlWrite(three, 3, 0, &buffer), 0u);
  // The length is given because the text holds a zero byte: 1 + 3 + 0 bytes make 4.
  EXPECT_EQ(buffer.AsStringView(), std::string_view("xa\0c", 4));
}

TEST(CurlSessionCallbacks, WriteIntoANullBufferStoresNothingYetAcceptsAll) {
  ByteBuffer buffer = ByteBuffer::Null();
  char bytes[] = {'a', 'b', 'c', 'd'};
  // Returns 2 * 2 = 4 though nothing is stored. A smaller number would make libcurl fail the
  // transfer with a write error, while a null buffer only means that the body is not wanted.
  EXPECT_EQ(CurlSession::OnCurlWrite(bytes, 2, 2, &buffer), 4u);
  EXPECT_TRUE(buffer.IsNull());
  EXPECT_TRUE(buffer.empty());
}

TEST(CurlSessionCallbacks, HeaderDecodesExactlyTheGivenBytes) {
  TextArray lines;
  // No zero byte follows the line: what lies beyond must not be read.
  char line[] = {'X', ':', ' ', '\xE4', '\xB8', '\xAD', '\r', '\n', 'Z', 'Z'};
  // The 8 bytes are three for "X: ", three for the UTF-8 form of 中 and two for the line ending.
  // Reading further would put the Zs into lines[0].
  EXPECT_EQ(CurlSession::OnCurlHeader(line, 1, 8, &lines), 8u);
  // A header of no bytes still adds an entry, so the array has three lines at the end.
  EXPECT_EQ(CurlSession::OnCurlHeader(line, 1, 0, &lines), 0u);
  // 0xFF cannot occur in UTF-8, so it decodes to one replacement character. The callback still
  // returns the number of bytes taken in.
  char invalid[] = {'\xFF'};
  EXPECT_EQ(CurlSession::OnCurlHeader(invalid, 1, 1, &lines), 1u);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"X: 中\r\n");
  EXPECT_EQ(lines[1], u"");
  EXPECT_EQ(lines[2], u"\uFFFD");
}

TEST(CurlSessionLifetime, TheLastCopyTearsTheHandleDown) {
  auto first = std::make_unique<CurlSession>();
  // A weak pointer watches the holder without counting as an owner, so the counts below are those
  // of the sessions alone.
  std::weak_ptr<CCurlWraper> holder = first->curlHandle();
  EXPECT_EQ(holder.use_count(), 1);
  EXPECT_NE(first->curlHandle()->easyHandle, nullptr);
  first->SetHeaders({u"A: 1", u"B: 2"});
  EXPECT_NE(first->curlHandle()->lists[0], nullptr);

  // Clone returns an owning pointer to the base class. Releasing it into a typed unique_ptr passes
  // the ownership on, so second.reset() below destroys the copy.
  auto second = std::unique_ptr<CurlSession>(static_cast<CurlSession*>(first->Clone().release()));
  EXPECT_EQ(holder.use_count(), 2);
  EXPECT_TRUE(second->IsEqual(*first));
  first.reset();
  EXPECT_FALSE(holder.expired());
  second.reset();
  EXPECT_TRUE(holder.expired());
}

TEST(CurlSessionLifetime, CopyFromSharesAndResetTakesAFreshHandle) {
  CurlSession a;
  CurlSession b;
  // A value other than the default 0, so that both the copy and the later reset can be seen.
  b.SetHeaderValue(7);
  const std::weak_ptr<CCurlWraper> aHolder = a.curlHandle();
  EXPECT_FALSE(a.IsEqual(b));
  EXPECT_EQ(a.CopyFrom(b), 1);
  // a was the only owner of its old handle, so taking over b's frees the old one at once.
  EXPECT_TRUE(aHolder.expired());
  EXPECT_EQ(a.curlHandle(), b.curlHandle());
  EXPECT_EQ(a.headerValue(), 7);
  EXPECT_TRUE(a.IsEqual(b));

  // Reset detaches only a. The count of 1 shows that its new handle is not shared, while b keeps
  // the one they had in common.
  a.Reset();
  EXPECT_NE(a.curlHandle(), b.curlHandle());
  EXPECT_EQ(a.curlHandle().use_count(), 1);
  EXPECT_NE(a.curlHandle()->easyHandle, nullptr);
  EXPECT_EQ(a.headerValue(), 0);
  EXPECT_FALSE(a.IsEqual(b));
}

TEST(CurlSessionLifetime, CopyFromAnotherClassChangesNothing) {
  CurlSession session;
  const CurlHandleRef before = session.curlHandle();
  EXPECT_EQ(session.CopyFrom(ProgressTarget()), 0);
  EXPECT_EQ(session.curlHandle(), before);
}

TEST(CurlSessionTransfer, AnOptionSetThroughOneCopyReachesATransferOfTheOther) {
  test::RawHttpServer server(kOkReply);
  CurlSession source;
  auto copy = std::unique_ptr<Object>(source.Clone());
  // Set after the copy was made, so the header can reach the copy's transfer only through the
  // handle that both share.
  source.SetHeaders({u"X-Shared: yes"});
  const SessionTransfer t = RunTransfer(static_cast<CurlSession&>(*copy), server.BaseUrl() + "/");
  EXPECT_EQ(t.result, CURLE_OK);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("X-Shared"), "yes");
}

TEST(CurlSessionTransfer, SetHeadersReplacesTheListAndAnEmptyArrayClearsIt) {
  test::RawHttpServer server(kOkReply);
  CurlSession session;
  session.SetHeaders({u"X-First: 1"});
  session.SetHeaders({u"X-Second: 2", u"X-Third: 3"});
  RunTransfer(session, server.BaseUrl() + "/");
  // An array holding one empty text differs from an empty array: the first gives a list of one
  // node with an empty string, the second gives no list at all.
  session.SetHeaders({u""});
  const curl_slist* const oneEmpty = session.curlHandle()->lists[0];
  ASSERT_NE(oneEmpty, nullptr);
  EXPECT_STREQ(oneEmpty->data, "");
  EXPECT_EQ(oneEmpty->next, nullptr);
  session.SetHeaders({});
  EXPECT_EQ(session.curlHandle()->lists[0], nullptr);
  RunTransfer(session, server.BaseUrl() + "/");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Only the second list was on the handle when the first transfer ran. Had SetHeaders appended,
  // X-First would have been sent as well.
  EXPECT_FALSE(requests[0].HasHeader("X-First"));
  EXPECT_EQ(requests[0].Header("X-Second"), "2");
  EXPECT_EQ(requests[0].Header("X-Third"), "3");
  EXPECT_FALSE(requests[1].HasHeader("X-Second"));
}

TEST(CurlSessionTransfer, AnEmptyMethodLetsLibcurlChoose) {
  test::RawHttpServer server(kOkReply);
  CurlSession session;
  session.SetMethod(u"DELETE");
  RunTransfer(session, server.BaseUrl() + "/a");
  // Options stay on an easy handle between transfers, so the empty method has to undo DELETE, or
  // the second request would start with "DELETE /b".
  session.SetMethod(u"");
  RunTransfer(session, server.BaseUrl() + "/b");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].head.substr(0, 10), "DELETE /a ");
  EXPECT_EQ(requests[1].head.substr(0, 7), "GET /b ");
}

TEST(CurlSessionTransfer, PostDataIsSentAsGivenWhetherCopiedOrNot) {
  test::RawHttpServer server(kOkReply);
  CurlSession session;
  // With 1 the data is copied: this temporary buffer is gone at the end of the statement, before
  // the transfer reads it. With 0 below, the buffer is borrowed and has to outlive the transfer,
  // which is why it is a named local.
  session.SetPostData(ByteBuffer(std::string_view("k=v&\0x", 6)), 1);
  RunTransfer(session, server.BaseUrl() + "/");
  const ByteBuffer borrowed(std::string_view("borrowed"));
  session.SetPostData(borrowed, 0);
  RunTransfer(session, server.BaseUrl() + "/");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, std::string("k=v&\0x", 6));
  EXPECT_EQ(requests[1].body, "borrowed");
}

TEST(CurlSessionProgress, AHandlerThatAnswersNonZeroAbortsTheTransfer) {
  test::RawHttpServer server(kOkReply);
  CurlSession session;
  curl_easy_setopt(session.Handle(), CURLOPT_NOPROGRESS, 0L);
  ProgressTarget target;
  target.answer = 1;
  const OwnerRef cell = OwnerCell::Create(&target);
  session.progressEvent().Store(&ProgressTarget::Handle, cell);
  const SessionTransfer t = RunTransfer(session, server.BaseUrl() + "/");
  EXPECT_EQ(t.result, CURLE_ABORTED_BY_CALLBACK);
  // How often libcurl reports progress depends on timing, so only a lower bound can be checked.
  EXPECT_GE(target.calls, 1);
}

// Nothing unwinds through libcurl: the transfer is aborted instead.
TEST(CurlSessionProgress, AHandlerThatThrowsAbortsTheTransfer) {
  test::RawHttpServer server(kOkReply);
  CurlSession session;
  curl_easy_setopt(session.Handle(), CURLOPT_NOPROGRESS, 0L);
  ProgressTarget target;
  const OwnerRef cell = OwnerCell::Create(&target);
  session.progressEvent().Store(&ProgressTarget::Throw, cell);
  // Declared outside the macro so that it can be read afterwards. Its result starts as CURLE_OK,
  // so the expected abort cannot come from the default.
  SessionTransfer t;
  EXPECT_NO_THROW(t = RunTransfer(session, server.BaseUrl() + "/"));
  EXPECT_EQ(t.result, CURLE_ABORTED_BY_CALLBACK);
}

TEST(CurlSessionProgress, NoHandlerOrAClearedOwnerLetsTheTransferGoOn) {
  test::RawHttpServer server(kOkReply);
  CurlSession session;
  curl_easy_setopt(session.Handle(), CURLOPT_NOPROGRESS, 0L);
  EXPECT_EQ(RunTransfer(session, server.BaseUrl() + "/").result, CURLE_OK);

  ProgressTarget target;
  target.answer = 1;
  const OwnerRef cell = OwnerCell::Create(&target);
  session.progressEvent().Store(&ProgressTarget::Handle, cell);
  // The handler stays stored but its cell no longer has a target. An answer of 1 would abort the
  // transfer, so CURLE_OK and a count of 0 both show that it was not called.
  cell->ClearTarget();
  const SessionTransfer t = RunTransfer(session, server.BaseUrl() + "/");
  EXPECT_EQ(t.result, CURLE_OK);
  EXPECT_EQ(t.body.AsStringView(), "ok");
  EXPECT_EQ(target.calls, 0);
}

// A copy's transfer relays progress to the copy, also after the session that
// made the shared handle is gone.
TEST(CurlSessionProgress, ACopyRelaysToItselfAfterItsSourceIsGone) {
  test::RawHttpServer server(kOkReply);
  auto source = std::make_unique<CurlSession>();
  curl_easy_setopt(source->Handle(), CURLOPT_NOPROGRESS, 0L);
  CurlSession copy;
  // CURLOPT_NOPROGRESS was set through the source, yet it holds for the copy too, as it belongs to
  // the shared handle.
  copy.CopyFrom(*source);
  source.reset();
  ProgressTarget target;
  const OwnerRef cell = OwnerCell::Create(&target);
  copy.progressEvent().Store(&ProgressTarget::Handle, cell);
  EXPECT_EQ(RunTransfer(copy, server.BaseUrl() + "/").result, CURLE_OK);
  EXPECT_GE(target.calls, 1);
}

}  // namespace
}  // namespace bz
