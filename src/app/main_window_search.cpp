// The search: one page of the service's results into the result lists, and
// one thumbnail worker per result.

#include <array>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app_globals.h"
#include "app/main_window.h"
#include "app/result_lists.h"
#include "app/search_query.h"
#include "app/thumbnail_task.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/kernel.h"
#include "kit/tasks.h"
#include "platform/message_box.h"

namespace bz {
namespace {

// Between two worker starts the UI thread handles its events for this long,
// so items appear while the search still runs and the window answers.
constexpr std::chrono::milliseconds kWorkerStartPause{10};

// A thumbnail worker only hands its index to the UI thread, where the list's
// task handler makes the item, and waits for it. It is given the list's
// handle and its task: it reads nothing of the window, which may be gone by
// the time it runs (a submission to a window that is gone answers 0 at once).
void StartThumbnailWorker(kit::Handle list, kit::TaskFunction task, int32_t index) {
  try {
    std::thread([list, task = std::move(task), index] {
      kit::ControlSubmitTask(list, kit::kWaitForTask, task, MainWindow::kThumbnailTask, index);
    }).detach();
  } catch (const std::system_error&) {
    // No thread: this result gets no item, and the search goes on.
  }
}

// The body as the JSON reader takes it: no bytes for an empty body.
bool ParseBody(JsonObject& document, const ByteBuffer& body) {
  if (body.empty()) return document.ParseJson(nullptr, 0);
  return document.ParseJson(reinterpret_cast<const char*>(body.data()), static_cast<int32_t>(body.size()));
}

}  // namespace

void MainWindow::SearchPage(const Text& page) {
  const std::optional<Text> sorting =
      SortingKeyOfEntry(kit::GetAttribute_ComboboxEx(组合框EX_分类.handle(), kit::combo_attribute::kSelection));
  if (!sorting) return;
  const Text apiKey = kit::GetAttribute_EditboxEx(编辑框EX_APIkey.handle(), kit::edit_attribute::kText);
  const std::array<kit::Handle, 3> purityButtons = {超级按钮EX_工作场合.handle(), 超级按钮EX_粗略.handle(),
                                                    超级按钮EX_非工作场合.handle()};
  const std::array<kit::Handle, 3> categoryButtons = {超级按钮EX_常规.handle(), 超级按钮EX_动画.handle(),
                                                      超级按钮EX_真人.handle()};
  const Text purity = ToggleDigits(purityButtons);
  const Text categories = ToggleDigits(categoryButtons);
  RunSearch(categories, purity, screenSizeText, *sorting, page, apiKey);
}

void MainWindow::RunSearch(const Text& categories, const Text& purity, const Text& atleast, const Text& sorting,
                           const Text& page, const Text& apiKey) {
  const ByteBuffer body = requester.Fetch(SearchUrl(serviceAddress, {categories, purity, atleast, sorting, page, apiKey}));
  JsonObject document;
  if (!ParseBody(document, body)) {
    platform::ShowMessageBox(u"解析失败！", u"提示", platform::kMessageBoxOk);
    return;
  }
  if (document.GetMemberTextW(u"error") == u"Unauthorized") {
    platform::ShowMessageBox(u"APIkey应该不对，请换一换！", u"提示！", platform::kMessageBoxOk);
    return;
  }

  const kit::Handle list = 图标列表框EX_壁纸.handle();
  if (kit::GetItemCount_IcoListboxEx(list) > 0) {
    kit::DeleteItem_IcoListboxEx(list, -1);
    ReleaseThumbnailImages();
  }
  FillResultLists(document);

  // A search started inside one of the pauses below (a page button, a sort
  // change) replaces this page; this loop then starts no more workers, and
  // the tasks of its workers that have not run yet add nothing. A pause that
  // ends early means the window was closed in it: nothing is left to fill.
  const uint64_t search = ++*shownSearch_;
  const kit::TaskFunction task = ThumbnailTaskOfSearch(&MainWindow::ListTaskEntry, shownSearch_, search);
  for (size_t i = 0; i < resultUrls.size() && search == *shownSearch_; ++i) {
    StartThumbnailWorker(list, task, static_cast<int32_t>(i));
    if (!kit::PumpEventsFor(kWorkerStartPause)) return;
  }
}

}  // namespace bz
