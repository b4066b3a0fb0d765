/*
 * Connects the kit's controls to the window's handlers and looks after what the window holds. The
 * constructor stores a forwarder in each event slot together with one shared owner cell; when an
 * event is raised, the forwarder casts the cell's target back to the window and passes on just the
 * arguments its handler takes. List tasks and element events first go from the list's handle to
 * its binding, then through the same slots. The destructor cuts that cell before anything else,
 * then stops the fetches and releases the thumbnail images kept so far.
 */
#include "app/main_window.h"

#include <utility>

#include "http/winhttp_binding.h"
#include "kit/images.h"
#include "kit/lookup.h"
#include "kit/tip_box.h"

namespace bz {
namespace {

using kit::ComboboxEx;
using kit::Handle;
using kit::IcoListboxEx;
using kit::SuperbuttonEx;
using kit::WindowBoxEx;

// The cast is unchecked, so these forwarders may only be stored with a cell made for a MainWindow,
// as BindEvents does.
MainWindow& Window(Object& target) { return static_cast<MainWindow&>(target); }

// Forwarders in the slots: the kit's call becomes a call on the window with
// the arguments each handler takes.
int32_t ForwardCreate(Object& target, WindowBoxEx& sender, int32_t, Handle, uint32_t, uintptr_t, intptr_t) {
  return Window(target).OnCreate(sender);
}
int32_t ForwardResize(Object& target, WindowBoxEx& sender, int32_t, Handle, uint32_t, uintptr_t, intptr_t) {
  return Window(target).OnResize(sender);
}
// The destructor stops the fetches as well, so StopFetches has to bear a second call on the same
// window.
int32_t ForwardDestroy(Object& target, WindowBoxEx& sender, int32_t, Handle, uint32_t, uintptr_t, intptr_t) {
  MainWindow& window = Window(target);
  window.StopFetches();
  return window.SaveSettings(sender);
}
// The code decides what the value means to its handler. Codes other than the two arrivals go to
// FillListItem, so a new task needs a case of its own here or it is taken for an item to fill.
int32_t ForwardTask(Object& target, IcoListboxEx& sender, int32_t, Handle, int32_t, int32_t code, int32_t value) {
  MainWindow& window = Window(target);
  switch (code) {
    case MainWindow::kSearchAnsweredTask:
      return window.OnSearchAnswered(sender, value);
    case MainWindow::kThumbnailArrivedTask:
      return window.OnThumbnailArrived(sender, value);
    default:
      return window.FillListItem(sender, code, value);
  }
}
int32_t ForwardItemEnter(Object& target, IcoListboxEx& sender, int32_t, Handle, int32_t code, int32_t item, int32_t,
                         int32_t, int32_t) {
  return Window(target).OnItemEnter(sender, code, item);
}
int32_t ForwardItemLeave(Object& target, IcoListboxEx& sender, int32_t, Handle, int32_t code, int32_t item, int32_t,
                         int32_t, int32_t) {
  return Window(target).OnItemLeave(sender, code, item);
}
int32_t ForwardElement(Object& target, IcoListboxEx& sender, int32_t, Handle, int32_t code, int32_t, int32_t item,
                       int32_t, int32_t element, int32_t, int32_t, int32_t) {
  return Window(target).OnItemElementEvent(sender, code, item, element);
}
int32_t ForwardSortChanged(Object& target, ComboboxEx& sender, int32_t userData, Handle control, int32_t code,
                           int32_t v1, int32_t v2, int32_t v3, int32_t v4) {
  return Window(target).OnSortChanged(sender, userData, control, code, v1, v2, v3, v4);
}
int32_t ForwardClick(Object& target, SuperbuttonEx& sender, int32_t, Handle, int32_t, int32_t, int32_t, int32_t,
                     int32_t) {
  return Window(target).OnButtonClick(sender);
}
int32_t ForwardHover(Object& target, SuperbuttonEx& sender, int32_t userData, Handle control, int32_t code,
                     int32_t entered, int32_t v2, int32_t v3, int32_t v4) {
  return Window(target).OnButtonHover(sender, userData, control, code, entered, v2, v3, v4);
}

}  // namespace

// When the program's folder can't be found, programFolder is the empty text and construction goes
// on.
MainWindow::MainWindow()
    : programFolder(ProgramFolder().value_or("")), serviceAddress(Utf8ToUtf16(BZ_SERVICE_ADDRESS)) {
  BindEvents();
}

MainWindow::~MainWindow() {
  // First of all: an event raised from here on reaches no handler.
  ownerCell->ClearTarget();
  ownerCell.reset();
  // Repeated here for a window that goes without its destroy event having been raised.
  StopFetches();
  ReleaseThumbnailImages();
}

// Position is what identifies a control here: AssignMembers pairs two windows' controls by index,
// so a new control needs its place in this list and a matching kControlCount. With fewer entries
// than kControlCount the array ends in null pointers, which AssignMembers would follow.
std::array<kit::ControlEx*, MainWindow::kControlCount> MainWindow::BindingsInOrder() {
  return {&Exui主窗口,           &窗口EX_1,           &选择夹EX_1,           &图标列表框EX_壁纸,
          &超级按钮EX_常规,      &超级按钮EX_动画,    &超级按钮EX_真人,      &超级按钮EX_查询,
          &超级按钮EX_上一页,    &组合框EX_分类,      &标签EX_1,             &超级按钮EX_工作场合,
          &超级按钮EX_粗略,      &超级按钮EX_非工作场合, &编辑框EX_APIkey,   &标签EX_2,
          &编辑框EX_保存地址,    &标签EX_3,           &标签EX_4,             &编辑框EX_页数,
          &超级按钮EX_下一页,    &超级按钮EX_下载全部, &超级按钮EX_确定,     &超级按钮EX_浏览文件夹,
          &超级按钮EX_壁纸,      &超级按钮EX_设置,    &超级按钮EX_关闭,      &超级按钮EX_最小化};
}

// The cell is made first because each Store below is given it. All buttons share one click and one
// hover forwarder, so the handlers must tell them apart by the sender.
void MainWindow::BindEvents() {
  ownerCell = OwnerCell::Create(this);
  layoutId = kLayoutId;
  Exui主窗口.CreateEvent.Store(&ForwardCreate, ownerCell);
  Exui主窗口.SizeEvent.Store(&ForwardResize, ownerCell);
  Exui主窗口.DestroyEvent.Store(&ForwardDestroy, ownerCell);
  图标列表框EX_壁纸.TaskEvent.Store(&ForwardTask, ownerCell);
  图标列表框EX_壁纸.ItemEnterEvent.Store(&ForwardItemEnter, ownerCell);
  图标列表框EX_壁纸.ItemLeaveEvent.Store(&ForwardItemLeave, ownerCell);
  图标列表框EX_壁纸.ElementEvent.Store(&ForwardElement, ownerCell);
  for (SuperbuttonEx* button : {&超级按钮EX_常规, &超级按钮EX_动画, &超级按钮EX_真人, &超级按钮EX_查询, &超级按钮EX_上一页}) {
    button->ClickEvent.Store(&ForwardClick, ownerCell);
    BindHoverHandler(*button);
  }
  组合框EX_分类.SelectionChangedEvent.Store(&ForwardSortChanged, ownerCell);
  for (SuperbuttonEx* button : {&超级按钮EX_工作场合, &超级按钮EX_粗略, &超级按钮EX_非工作场合, &超级按钮EX_下一页,
                                &超级按钮EX_下载全部, &超级按钮EX_确定, &超级按钮EX_浏览文件夹, &超级按钮EX_壁纸,
                                &超级按钮EX_设置, &超级按钮EX_关闭, &超级按钮EX_最小化}) {
    button->ClickEvent.Store(&ForwardClick, ownerCell);
    BindHoverHandler(*button);
  }
}

void MainWindow::BindHoverHandler(SuperbuttonEx& button) { button.HoverEvent.Store(&ForwardHover, ownerCell); }

// Equality is identity: two windows with the same contents still differ.
int32_t MainWindow::IsEqual(const Object& other) const { return &other == this; }

// The thumbnail images stay with the other window; if both lists held the same handles, each
// destructor would release them. The owner cell isn't taken over either, as it leads to the other
// window. The const_cast is there because BindingsInOrder hands out mutable pointers.
void MainWindow::AssignMembers(const MainWindow& other) {
  layoutId = other.layoutId;
  const auto mine = BindingsInOrder();
  const auto theirs = const_cast<MainWindow&>(other).BindingsInOrder();
  for (size_t i = 0; i < kControlCount; ++i) mine[i]->CopyFrom(*theirs[i]);
  requester.CopyFrom(other.requester);
}

// The layout number is all that is streamed, so this must stay in step with SaveToStream. A stream
// already in error leaves layoutId as it was.
void MainWindow::LoadFromStream(Stream& stream) {
  if (stream.ok()) ReadNumber(stream, layoutId);
}

void MainWindow::SaveToStream(Stream& stream) const {
  if (stream.ok()) WriteNumber(stream, layoutId);
}

// The place in the list lives in the caller's cursor, so it lasts from one call to the next: with
// next at 3, a bind request gives out bindings[3] and leaves next at 4. Requests other than begin
// and bind answer 0 and leave the record alone.
int32_t MainWindow::LayoutBinder(int32_t request, int32_t, kit::BindRecord& out, kit::BindingCursor& cursor) {
  if (request == kit::kBinderBegin) return -1;
  if (request != kit::kBinderBindControl) return 0;
  // A layout with more controls than the window has bindings leaves the
  // extra controls unbound.
  out.binding = cursor.next < cursor.bindings.size() ? cursor.bindings[cursor.next++] : nullptr;
  return 0;
}

// A handle whose binding is missing or isn't an icon list answers 0, since dynamic_cast gives null
// for both and no event is raised.
int32_t MainWindow::ElementEventCallback(Handle list, int32_t code, int32_t scope, int32_t item, int32_t subItem,
                                         int32_t element, int32_t x, int32_t y, int32_t reserved) {
  auto* binding = dynamic_cast<IcoListboxEx*>(kit::BindingOf(list));
  return binding ? binding->ElementEvent.Raise(*binding, list, code, scope, item, subItem, element, x, y, reserved)
                 : 0;
}

// Leads to ForwardTask through the slot filled in BindEvents; the mode is passed along, but the
// forwarder drops it.
int32_t MainWindow::ListTaskEntry(Handle list, int32_t mode, int32_t code, int32_t value) {
  auto* binding = dynamic_cast<IcoListboxEx*>(kit::BindingOf(list));
  return binding ? binding->TaskEvent.Raise(*binding, list, mode, code, value) : 0;
}

// Takes over the duty to release the image. Handles aren't compared, so one kept twice would be
// released twice.
void MainWindow::KeepThumbnailImage(kit::ImageHandle image) { liveThumbnailImages_.push_back(image); }

void MainWindow::ReleaseThumbnailImages() {
  // Taken out of the set first: an image is released once, whatever the
  // release calls do meanwhile.
  for (const kit::ImageHandle image : std::exchange(liveThumbnailImages_, {})) kit::DestroyImageEx(image);
}

void MainWindow::ShowTip(const Text& text) {
  kit::PopUpTipBoxEx({.text = text,
                      .closeAfterMs = 3000,
                      .padding = 4,
                      .background = 0xff2b2b2b,
                      .border = 0xff3a3a3a,
                      .borderWidth = 1,
                      .textColour = 0xffd2d3d3,
                      .opacity = 255});
}

}  // namespace bz
