// The page's items: one per search result, in result order, each made as
// its thumbnail arrives.

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "kit/icon_list.h"
#include "kit/images.h"

namespace bz {
namespace {

// The values the item's elements carry: the thumbnail's, and every text's.
constexpr int32_t kThumbnailValue = 2;
constexpr int32_t kTextValue = 0;

}  // namespace

int32_t MainWindow::OnThumbnailArrived(const kit::ControlEx& sender, int32_t) {
  if (&sender != &图标列表框EX_壁纸) return 0;
  // Thumbnails arrive in any order; an item waits for the ones before it.
  // Each pass reads the page anew: an item's making may start another page.
  while (thumbnails_ != nullptr && nextItem_ < resultThumbUrls.size() && thumbnails_->Arrived(nextItem_)) {
    const auto index = static_cast<int32_t>(nextItem_++);
    FillListItem(图标列表框EX_壁纸, kThumbnailTask, index);
  }
  return 0;
}

int32_t MainWindow::FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value) {
  if (&sender != &图标列表框EX_壁纸 || taskCode != kThumbnailTask) return 0;
  if (value < 0 || static_cast<size_t>(value) >= resultThumbUrls.size()) return 0;
  const auto index = static_cast<size_t>(value);

  // A thumbnail that failed, or that is no picture, gives an empty image:
  // the item still comes, without a thumbnail.
  const kit::ImageHandle image = kit::LoadImageEx(thumbnails_ ? thumbnails_->Take(index) : kit::DecodedImage());
  const kit::Handle list = 图标列表框EX_壁纸.handle();
  const int32_t item = kit::InsertItem_IcoListboxEx(list, -1);
  kit::ControlSetElemData_Imsge(list, item, ListItemTemplate::thumbnailElement, true, image, kThumbnailValue);
  kit::ControlSetElemData_Text(list, item, ListItemTemplate::resolutionTextElement, false, resultResolutions[index],
                               kTextValue);
  kit::ControlSetElemData_Text(list, item, ListItemTemplate::imageUrlElement, false, resultPaths[index], kTextValue);
  kit::ControlSetElemData_Text(list, item, ListItemTemplate::categoryTextElement, false, resultCategoryLabels[index],
                               kTextValue);
  kit::ControlSetElemData_Text(list, item, ListItemTemplate::purityTextElement, false, resultPurityLabels[index],
                               kTextValue);
  if (image != kit::ImageHandle::None) KeepThumbnailImage(image);
  ShowBadgeIfSaved(item);
  return 0;
}

}  // namespace bz
