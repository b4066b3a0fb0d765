// The list's task handler: one item per search result, with its thumbnail.

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "kit/icon_list.h"
#include "kit/images.h"

namespace bz {
namespace {

constexpr int32_t kThumbnailWidth = 300;
constexpr int32_t kThumbnailHeight = 200;
// The values the item's elements carry: the thumbnail's, and every text's.
constexpr int32_t kThumbnailValue = 2;
constexpr int32_t kTextValue = 0;

}  // namespace

int32_t MainWindow::FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value) {
  if (&sender != &图标列表框EX_壁纸 || taskCode != kThumbnailTask) return 0;
  // A task of a page that a newer search has replaced may name no result.
  if (value < 0 || static_cast<size_t>(value) >= resultThumbUrls.size()) return 0;
  const auto index = static_cast<size_t>(value);

  const ByteBuffer thumbnail = requester.Fetch(resultThumbUrls[index]);
  // Bytes that are no picture (a failed fetch among them) give an empty
  // image: the item still comes, without a thumbnail.
  const kit::ImageHandle image = kit::LoadImageEx(thumbnail.bytes(), kThumbnailWidth, kThumbnailHeight);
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
