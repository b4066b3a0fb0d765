#include "app/picture_download.h"

#include "core/object.h"
#include "core/owner_cell.h"
#include "http/http_client.h"

namespace bz {
namespace {

// The client's progress event reaches an object; this one hands the
// download counts on.
class ProgressListener : public Protocol<ProgressListener> {
 public:
  static constexpr const char* kClassName = "ProgressListener";

  explicit ProgressListener(const TransferProgress& progress) : progress_(progress) {}

  static int32_t OnProgress(Object& target, HttpClient&, int32_t, int64_t dltotal, int64_t dlnow, int64_t, int64_t) {
    static_cast<ProgressListener&>(target).progress_(dltotal, dlnow);
    return 0;
  }

 private:
  const TransferProgress& progress_;
};

bool IsPicture(const HttpResponse& response) {
  return response.TransferComplete() && response.responseCode >= 200 && response.responseCode <= 299;
}

}  // namespace

platform::SaveOutcome FetchAndSavePicture(const Text& url, const Text& path, const TransferProgress& progress) {
  // The listener outlives the client, whose event names it.
  ProgressListener listener(progress);
  const OwnerRef cell = OwnerCell::Create(&listener);
  HttpClient client;
  if (progress) client.progressEvent().Store(&ProgressListener::OnProgress, cell);
  // An empty accept-encoding offers every encoding the client decodes.
  const HttpResponse response = client.Request(url, std::nullopt, {}, u"", Text(), u"", u"", u"");
  if (!IsPicture(response)) return platform::SaveOutcome::kFailed;
  return platform::SaveBytesToFile(response.body.bytes(), path);
}

}  // namespace bz
