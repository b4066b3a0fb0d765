// The search: one page of the service's results into the result lists, its
// request and its thumbnails fetched off the window's thread.

#include <array>
#include <utility>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "app/result_lists.h"
#include "app/search_query.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/tasks.h"
#include "platform/message_box.h"

namespace bz {

// The page text goes into the request as given; everything else is read from the controls at the
// moment of the call, so a filter changed later affects only the next search.
void MainWindow::SearchPage(const Text& page) {
  const std::optional<Text> sorting =
      SortingKeyOfEntry(kit::GetAttribute_ComboboxEx(组合框EX_分类.handle(), kit::combo_attribute::kSelection));
  // A selection with no sorting key starts nothing, and a search already on its way carries on.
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
  const Text url = SearchUrl(serviceAddress, {categories, purity, atleast, sorting, page, apiKey});
  // The search on its way, if any, ends here: its answer never comes.
  pendingSearch_.reset();
  const kit::Handle list = 图标列表框EX_壁纸.handle();
  // The number travels with the answer's task. If search 1 has posted its task and search 2 then
  // starts, the task arrives with 1 while lastSearch_ is 2, and OnSearchAnswered drops it.
  const int32_t search = ++lastSearch_;
  // The callback captures the list handle and the number by value, not the window, and reports
  // whether the task could be posted.
  pendingSearch_ = std::make_unique<SearchRequest>(url, [list, search] {
    return kit::ControlSubmitTask(list, kit::kPostTask, &MainWindow::ListTaskEntry, kSearchAnsweredTask, search) != 0;
  });
}

int32_t MainWindow::OnSearchAnswered(const kit::ControlEx& sender, int32_t search) {
  // The answer of a search that a newer one replaced is dropped unseen.
  if (&sender != &图标列表框EX_壁纸 || pendingSearch_ == nullptr || search != lastSearch_) return 0;
  SearchAnswer answer = pendingSearch_->TakeAnswer();
  // Cleared before the switch, so IsPageLoading no longer counts this search while a message box
  // is open. Both error cases leave the shown page and its thumbnail fetches as they are.
  pendingSearch_.reset();
  switch (answer.kind) {
    case SearchAnswer::Kind::kUnreadable:
      platform::ShowMessageBox(u"解析失败！", u"提示", platform::kMessageBoxOk);
      break;
    case SearchAnswer::Kind::kWrongKey:
      platform::ShowMessageBox(u"APIkey应该不对，请换一换！", u"提示！", platform::kMessageBoxOk);
      break;
    case SearchAnswer::Kind::kPage:
      ShowNewPage(std::move(answer.page));
      break;
  }
  return 0;
}

void MainWindow::ShowNewPage(ResultPage page) {
  // The thumbnails of the page replaced stop coming.
  thumbnails_.reset();
  const kit::Handle list = 图标列表框EX_壁纸.handle();
  if (kit::GetItemCount_IcoListboxEx(list) > 0) {
    // The items go before the images, since an image must outlive the item showing it.
    kit::DeleteItem_IcoListboxEx(list, -1);
    ReleaseThumbnailImages();
  }
  StoreResultLists(std::move(page));
  // Counting restarts before the new fetches exist, so their arrivals begin at result 0.
  nextItem_ = 0;
  // An empty page leaves thumbnails_ null, so it doesn't count as loading.
  if (resultThumbUrls.empty()) return;
  thumbnails_ = std::make_unique<ThumbnailFetches>(
      resultThumbUrls, ListItemTemplate::kItemWidth, ListItemTemplate::kItemHeight, [list](int32_t index) {
        return kit::ControlSubmitTask(list, kit::kPostTask, &MainWindow::ListTaskEntry, kThumbnailArrivedTask,
                                      index) != 0;
      });
}

bool MainWindow::IsPageLoading() const {
  // With 24 thumbnails, nextItem_ at 23 still means loading and 24 means done, even though
  // thumbnails_ may still be set.
  return pendingSearch_ != nullptr || (thumbnails_ != nullptr && nextItem_ < resultThumbUrls.size());
}

void MainWindow::StopFetches() {
  // An answer task already posted finds pendingSearch_ null and is ignored, though lastSearch_
  // still matches.
  pendingSearch_.reset();
  thumbnails_.reset();
}

}  // namespace bz
