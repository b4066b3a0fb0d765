// The controls' places after the window's size changed.

#include <initializer_list>

#include "app/main_window.h"
#include "kit/window_box.h"

namespace bz {
namespace {

// The width the layout was designed at; a narrower window keeps the last
// places, since the bottom row would no longer fit.
constexpr int32_t kNarrowestWidth = 328;
// The design's margins: at 328 x 712 these give the layout's own geometry.
constexpr int32_t kTabWidthMargin = 20;
constexpr int32_t kTabHeightMargin = 102;
constexpr int32_t kListHeightMargin = 98;
constexpr int32_t kBottomRowAboveTabBottom = 40;
constexpr int32_t kMinimiseFromRight = 93;
constexpr int32_t kCloseFromRight = 47;

}  // namespace

int32_t MainWindow::OnResize(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  const kit::Handle box = Exui主窗口.handle();
  if (kit::GetWidth_WindowBoxEx(box) < kNarrowestWidth) return 0;
  // Every size is read from the kit at the step that uses it.
  const kit::Handle tab = 选择夹EX_1.handle();
  const kit::Handle list = 图标列表框EX_壁纸.handle();
  kit::ControlSetWidth(tab, kit::GetWidth_WindowBoxEx(box) - kTabWidthMargin);
  kit::ControlSetHeight(tab, kit::GetHeight_WindowBoxEx(box) - kTabHeightMargin);
  kit::ControlSetWidth(list, kit::ControlGetWidth(tab));
  kit::ControlSetHeight(list, kit::ControlGetHeight(tab) - kListHeightMargin);
  for (const kit::ControlEx* control : std::initializer_list<const kit::ControlEx*>{
           &标签EX_1, &组合框EX_分类, &编辑框EX_页数, &超级按钮EX_查询, &超级按钮EX_上一页, &超级按钮EX_下一页,
           &超级按钮EX_下载全部})
    kit::ControlSetTop(control->handle(), kit::ControlGetHeight(tab) - kBottomRowAboveTabBottom);
  kit::ControlSetLeft(超级按钮EX_最小化.handle(), kit::GetWidth_WindowBoxEx(box) - kMinimiseFromRight);
  kit::ControlSetLeft(超级按钮EX_关闭.handle(), kit::GetWidth_WindowBoxEx(box) - kCloseFromRight);
  return 0;
}

}  // namespace bz
