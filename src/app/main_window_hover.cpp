// The look of a result item while the pointer is over it.

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "kit/icon_list.h"

namespace bz {
namespace {

using kit::Handle;
using Elements = ListItemTemplate;

// The element values the hover look gives; the kit reads them, the program
// does not.
constexpr int32_t kOverlayValue = 2;
constexpr int32_t kTextValue = -1;
constexpr int32_t kButtonValue = 0;

// Every data call replaces all of an element's data, so a text is given
// back as it stands for only its visible flag to change.
void SetTextVisible(Handle list, int32_t item, int32_t element, bool visible) {
  const Text text = kit::ControlGetElemData_Text(list, item, element);
  kit::ControlSetElemData_Text(list, item, element, visible, text, kTextValue);
}

// The thumbnail, the picture's URL, the downloaded badge and the progress
// bar keep their state: a badge shows with or without the pointer.
void ShowHoverLook(Handle list, int32_t item, bool visible) {
  kit::ControlSetElemData_Imsge(list, item, Elements::hoverOverlayElement, visible, hoverOverlayImage.bytes(),
                                kOverlayValue);
  SetTextVisible(list, item, Elements::resolutionTextElement, visible);
  kit::ControlSetElemData_Button(list, item, Elements::downloadButtonElement, visible, u"", kButtonValue);
  SetTextVisible(list, item, Elements::categoryTextElement, visible);
  kit::ControlSetElemData_Button(list, item, Elements::wallpaperButtonElement, visible, u"", kButtonValue);
  SetTextVisible(list, item, Elements::purityTextElement, visible);
}

}  // namespace

int32_t MainWindow::OnItemEnter(const kit::ControlEx& sender, int32_t code, int32_t item) {
  if (&sender != &图标列表框EX_壁纸 || code != kit::kItemEnterEvent) return 0;
  ShowHoverLook(图标列表框EX_壁纸.handle(), item, true);
  return 0;
}

int32_t MainWindow::OnItemLeave(const kit::ControlEx& sender, int32_t code, int32_t item) {
  if (&sender != &图标列表框EX_壁纸 || code != kit::kItemLeaveEvent) return 0;
  ShowHoverLook(图标列表框EX_壁纸.handle(), item, false);
  return 0;
}

}  // namespace bz
