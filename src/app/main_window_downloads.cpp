// The items' download and set-as-wallpaper buttons and the download
// workers.

#include <filesystem>
#include <system_error>
#include <thread>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "app/picture_file_name.h"
#include "http/http_client.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/tasks.h"
#include "kit/tip_box.h"
#include "platform/desktop_wallpaper.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace bz {
namespace {

constexpr int32_t kDownloadOnly = 0;
constexpr int32_t kAlsoSetAsWallpaper = 1;
// Codes of the worker's two tasks on the UI thread; the thumbnail task is 1.
constexpr int32_t kReadPictureTask = 2;
constexpr int32_t kBadgeTask = 3;
constexpr int32_t kBadgeValue = 2;

// What a worker is given when it starts: it reads nothing of the window
// itself, which may be gone while the worker still runs. Its two visits to
// the controls are tasks on the UI thread, which answer 0 without running
// once the window is gone.
struct DownloadJob {
  kit::Handle list = 0;
  kit::Handle folderBox = 0;
  int32_t item = 0;
  int32_t mode = kDownloadOnly;
};

struct PictureSource {
  Text url;
  Text folder;
};

PictureSource ReadPictureSource(const DownloadJob& job) {
  PictureSource source;
  kit::ControlSubmitTask(
      job.list, kit::kWaitForTask,
      [&](kit::Handle list, int32_t, int32_t, int32_t item) {
        source.url = kit::ControlGetElemData_Text(list, item, ListItemTemplate::imageUrlElement);
        source.folder = kit::GetAttribute_EditboxEx(job.folderBox, kit::edit_attribute::kText);
        return 0;
      },
      kReadPictureTask, job.item);
  return source;
}

void PutBadgeOn(const DownloadJob& job) {
  kit::ControlSubmitTask(
      job.list, kit::kWaitForTask,
      [](kit::Handle list, int32_t, int32_t, int32_t item) {
        kit::ControlSetElemData_Imsge(list, item, ListItemTemplate::downloadedBadgeElement, true,
                                      downloadedBadgeImage.bytes(), kBadgeValue);
        return 0;
      },
      kBadgeTask, job.item);
}

// A typed folder without a final "/" still holds the picture, rather than
// a file named after folder and picture together beside it.
Text PathInFolder(Text folder, const Text& name) {
  if (!folder.ends_with(u'/')) folder += u'/';
  return folder + name;
}

void SetAsWallpaper(const Text& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(Utf16ToUtf8(path), error);
  if (!error) platform::SetDesktopWallpaper(absolute.string());
}

// Only a transfer that ran to its end with a success status is a picture:
// an error page or a cut transfer is never saved, so a later click tries
// again.
bool IsPicture(const HttpResponse& response) {
  return response.TransferComplete() && response.responseCode >= 200 && response.responseCode <= 299;
}

// The picture's body is let go before the worker goes on to the wallpaper
// and the badge.
platform::SaveOutcome FetchAndSave(const Text& url, const Text& path) {
  HttpClient client;
  // An empty accept-encoding offers every encoding the client decodes.
  const HttpResponse response = client.Request(url, std::nullopt, {}, u"", Text(), u"", u"", u"");
  if (!IsPicture(response)) return platform::SaveOutcome::kFailed;
  return platform::SaveBytesToFile(response.body.bytes(), path);
}

void DownloadImage(const DownloadJob& job) {
  const PictureSource source = ReadPictureSource(job);
  if (source.url.empty()) return;
  const Text name = FileNameFromUrl(source.url);
  if (name.empty()) return;
  if (!platform::PathExists(source.folder) && !platform::CreateFolderTree(source.folder)) return;
  const Text path = PathInFolder(source.folder, name);
  if (platform::PathExists(path)) {
    if (job.mode == kAlsoSetAsWallpaper) SetAsWallpaper(path);
    return;
  }

  // A file put under the name while the picture was on its way is kept,
  // as if it had been there before: the picture is dropped, the item gets
  // no badge, and the wallpaper button still makes that file the wallpaper.
  const platform::SaveOutcome saved = FetchAndSave(source.url, path);
  if (saved == platform::SaveOutcome::kFailed) return;
  if (job.mode == kAlsoSetAsWallpaper) SetAsWallpaper(path);
  if (saved == platform::SaveOutcome::kSaved) PutBadgeOn(job);
}

void DownloadWorker(DownloadJob job) { DownloadImage(job); }

}  // namespace

int32_t MainWindow::OnItemElementEvent(const kit::ControlEx& sender, int32_t eventCode, int32_t item,
                                       int32_t element) {
  if (&sender != &图标列表框EX_壁纸) return 0;
  const bool isDownloadButton = element == ListItemTemplate::downloadButtonElement;
  const bool isWallpaperButton = element == ListItemTemplate::wallpaperButtonElement;
  if (!isDownloadButton && !isWallpaperButton) return 0;

  switch (eventCode) {
    case kit::kElementClick: {
      const int32_t mode = isDownloadButton ? kDownloadOnly : kAlsoSetAsWallpaper;
      setAsWallpaper = mode;
      const Text folder = kit::GetAttribute_EditboxEx(编辑框EX_保存地址.handle(), kit::edit_attribute::kText);
      if (platform::PathExists(folder)) {
        StartDownloadWorker(item, mode);
      } else {
        platform::ShowMessageBox(u"请设置下载目录", u"提示！", platform::kMessageBoxOk);
      }
      break;
    }
    case kit::kElementEnter:
      ShowTip(isDownloadButton ? u"下载图片" : u"设置为壁纸");
      break;
    case kit::kElementLeave:
      kit::CloseTipBoxEx();
      break;
    default:
      break;
  }
  return 0;
}

void MainWindow::StartDownloadWorker(int32_t item, int32_t mode) {
  const DownloadJob job{.list = 图标列表框EX_壁纸.handle(),
                        .folderBox = 编辑框EX_保存地址.handle(),
                        .item = item,
                        .mode = mode};
  try {
    std::thread(DownloadWorker, job).detach();
  } catch (const std::system_error&) {
    // No thread: the click is dropped without a message.
  }
}

}  // namespace bz
