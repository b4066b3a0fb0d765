// The items' download and set-as-wallpaper buttons and the download
// workers.

#include <filesystem>
#include <system_error>
#include <thread>

#include "app/app_globals.h"
#include "app/item_progress.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "app/picture_download.h"
#include "app/picture_file_name.h"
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
constexpr int32_t kOutcomeTask = 3;
constexpr int32_t kBadgeValue = 2;

// What a worker is given when it starts: it reads nothing of the window
// itself, which may be gone while the worker still runs. Its visits to the
// controls are tasks on the UI thread, which answer 0 without running once
// the window is gone. The item is named by its key: a newer page puts other
// items under the same indexes, and nothing of this download may show on
// them.
struct DownloadJob {
  kit::Handle list = 0;
  kit::Handle folderBox = 0;
  kit::ItemKey item = kit::kNoItemKey;
  int32_t mode = kDownloadOnly;
};

struct PictureSource {
  Text url;
  Text folder;
};

// What the item shows once its download has ended.
enum class Outcome {
  kNothing,  // the file was there before: the item stays as it is
  kSaved,    // the badge
  kKept,     // a file came under the name meanwhile: no badge
  kFailed,   // the failed bar, until the next try
};

void ShowBadge(kit::Handle list, int32_t index) {
  kit::ControlSetElemData_Imsge(list, index, ListItemTemplate::downloadedBadgeElement, true,
                                downloadedBadgeImage.bytes(), kBadgeValue);
}

// A try starts afresh: the mark of an earlier failure goes.
PictureSource ReadPictureSource(const DownloadJob& job) {
  PictureSource source;
  kit::ControlSubmitTask(
      job.list, kit::kWaitForTask,
      [&](kit::Handle list, int32_t, int32_t, int32_t) {
        const int32_t index = kit::FindItem_IcoListboxEx(list, job.item);
        if (index < 0) return 0;
        source.url = kit::ControlGetElemData_Text(list, index, ListItemTemplate::imageUrlElement);
        source.folder = kit::GetAttribute_EditboxEx(job.folderBox, kit::edit_attribute::kText);
        if (ItemShowsFailure(list, index)) HideItemProgress(list, index);
        return 0;
      },
      kReadPictureTask, 0);
  return source;
}

void ShowOutcome(const DownloadJob& job, Outcome outcome) {
  if (outcome == Outcome::kNothing) return;
  kit::ControlSubmitTask(
      job.list, kit::kWaitForTask,
      [&](kit::Handle list, int32_t, int32_t, int32_t) {
        const int32_t index = kit::FindItem_IcoListboxEx(list, job.item);
        if (index < 0) return 0;
        if (outcome == Outcome::kFailed) {
          ShowItemProgress(list, index, kit::kProgressFailed);
          return 0;
        }
        HideItemProgress(list, index);
        if (outcome == Outcome::kSaved) ShowBadge(list, index);
        return 0;
      },
      kOutcomeTask, 0);
}

// A typed folder without a final "/" still holds the picture, rather than
// a file named after folder and picture together beside it. No folder
// names no path.
Text PathInFolder(Text folder, const Text& name) {
  if (folder.empty()) return {};
  if (!folder.ends_with(u'/')) folder += u'/';
  return folder + name;
}

void SetAsWallpaper(const Text& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(Utf16ToUtf8(path), error);
  if (!error) platform::SetDesktopWallpaper(absolute.string());
}

Outcome SavePicture(const DownloadJob& job, const PictureSource& source) {
  // A URL without a name the picture can be saved under is refused.
  const Text name = FileNameFromUrl(source.url);
  if (name.empty()) return Outcome::kFailed;
  if (!platform::PathExists(source.folder) && !platform::CreateFolderTree(source.folder)) return Outcome::kFailed;
  const Text path = PathInFolder(source.folder, name);
  if (platform::PathExists(path)) {
    if (job.mode == kAlsoSetAsWallpaper) SetAsWallpaper(path);
    return Outcome::kNothing;
  }

  // A file put under the name while the picture was on its way is kept,
  // as if it had been there before: the picture is dropped, the item gets
  // no badge, and the wallpaper button still makes that file the wallpaper.
  ItemProgress progress(job.list, job.item);
  const platform::SaveOutcome saved = FetchAndSavePicture(
      source.url, path, [&progress](int64_t total, int64_t received) { progress.Report(total, received); });
  if (saved == platform::SaveOutcome::kFailed) return Outcome::kFailed;
  if (job.mode == kAlsoSetAsWallpaper) SetAsWallpaper(path);
  return saved == platform::SaveOutcome::kSaved ? Outcome::kSaved : Outcome::kKept;
}

void DownloadImage(const DownloadJob& job) {
  const PictureSource source = ReadPictureSource(job);
  // The item is gone, or has no picture.
  if (source.url.empty()) return;
  ShowOutcome(job, SavePicture(job, source));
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
      if (isWallpaperButton)
        ShowTip(u"设置为壁纸");
      else
        ShowTip(ItemShowsFailure(图标列表框EX_壁纸.handle(), item) ? u"下载失败，点击重试" : u"下载图片");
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
  const kit::Handle list = 图标列表框EX_壁纸.handle();
  const DownloadJob job{.list = list,
                        .folderBox = 编辑框EX_保存地址.handle(),
                        .item = kit::GetItemKey_IcoListboxEx(list, item),
                        .mode = mode};
  // No such item: there is nothing to download.
  if (job.item == kit::kNoItemKey) return;
  try {
    std::thread(DownloadWorker, job).detach();
  } catch (const std::system_error&) {
    // No thread: the click is dropped without a message.
  }
}

void MainWindow::ShowBadgeIfSaved(int32_t item) {
  const kit::Handle list = 图标列表框EX_壁纸.handle();
  const Text name = FileNameFromUrl(kit::ControlGetElemData_Text(list, item, ListItemTemplate::imageUrlElement));
  if (name.empty()) return;
  const Text path =
      PathInFolder(kit::GetAttribute_EditboxEx(编辑框EX_保存地址.handle(), kit::edit_attribute::kText), name);
  if (platform::IsFile(path)) ShowBadge(list, item);
}

}  // namespace bz
