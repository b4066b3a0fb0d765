#pragma once
// The program's one window object. It holds one binding per control of the
// window layout, in the layout's order (the layout binder hands the kit's
// controls to them purely by order), wires every event it handles into
// their slots when it is made, and keeps the thumbnail images the result
// list shows.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/search_request.h"
#include "app/thumbnail_fetches.h"
#include "core/owner_cell.h"
#include "core/stream.h"
#include "http/winhttp_requester.h"
#include "kit/bindings.h"
#include "kit/exui_program.h"
#include "kit/kit_types.h"
#include "kit/layout_loader.h"

namespace bz {

class MainWindow : public Protocol<MainWindow, kit::ExuiProgram> {
 public:
  static constexpr const char* kClassName = "MainWindow";
  static constexpr int32_t kLayoutId = 500;
  static constexpr size_t kControlCount = 28;
  // Codes of the tasks that reach the window through the list's task entry:
  // the thumbnail task makes the item of one result (FillListItem); the
  // other two tell that a search's answer, or a thumbnail, has arrived from
  // the threads that fetch them. (The downloads' own tasks are 2, 3 and 6.)
  static constexpr int32_t kThumbnailTask = 1;
  static constexpr int32_t kSearchAnsweredTask = 4;
  static constexpr int32_t kThumbnailArrivedTask = 5;

  MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  // Protocol: a window equals only itself; copies take the layout id and
  // every binding's header words and control handle (not the event slots,
  // so a copy drives the same controls but receives no events); the stream
  // form is the layout id, 4 bytes.
  int32_t IsEqual(const Object& other) const override;
  void AssignMembers(const MainWindow& other);
  void LoadFromStream(Stream& stream) override;
  void SaveToStream(Stream& stream) const override;

  std::array<kit::ControlEx*, kControlCount> BindingsInOrder();

  // Given to the kit with a cursor on the first binding: request 1 answers
  // -1; request 2 hands out the binding under the cursor and moves it on.
  static int32_t LayoutBinder(int32_t request, int32_t kindCode, kit::BindRecord& out, kit::BindingCursor& cursor);
  // The entry of item element events: raises the list binding's ElementEvent.
  static int32_t ElementEventCallback(kit::Handle list, int32_t code, int32_t scope, int32_t item, int32_t subItem,
                                      int32_t element, int32_t x, int32_t y, int32_t reserved);
  // The list's task entry for ControlSubmitTask: raises its TaskEvent and
  // answers the handler's result.
  static int32_t ListTaskEntry(kit::Handle list, int32_t mode, int32_t code, int32_t value);

  // Each thumbnail image lives as long as an item shows it: the window keeps
  // it from its making and releases it once.
  void KeepThumbnailImage(kit::ImageHandle image);
  void ReleaseThumbnailImages();
  size_t LiveThumbnailImageCount() const { return liveThumbnailImages_.size(); }

  // The window's one tip, at the pointer, gone after 3000 ms or on request.
  void ShowTip(const Text& text);

  // The search (virtual so that tests can watch who asks for one):
  // SearchPage reads the filters, the sort order and the key from the
  // controls and runs RunSearch, which starts the page's request on a thread
  // of its own and returns. A newer search replaces one still on its way.
  // Once the answer has arrived (OnSearchAnswered), it refills the result
  // lists and the page's thumbnails are fetched; each item is made as its
  // thumbnail arrives, in result order.
  virtual void SearchPage(const Text& page);
  void RunSearch(const Text& categories, const Text& purity, const Text& atleast, const Text& sorting,
                 const Text& page, const Text& apiKey);
  // True while a search waits for its answer or the page shown still waits
  // for thumbnails.
  bool IsPageLoading() const;
  // Ends the search and the thumbnail fetches under way; nothing of them
  // reaches the window any more. The window's take-down does it first.
  void StopFetches();

  // Starts a detached download worker for one list item; mode 0 saves the
  // picture, mode 1 also makes it the wallpaper.
  virtual void StartDownloadWorker(int32_t item, int32_t mode);
  // A new item whose picture stands in the download folder under its name
  // shows the downloaded badge from the start.
  void ShowBadgeIfSaved(int32_t item);

  // Handlers of the wired events. Each first checks that the sender is a
  // control it serves and answers 0 in every case.
  virtual int32_t OnCreate(const kit::ControlEx& sender);
  virtual int32_t OnResize(const kit::ControlEx& sender);
  virtual int32_t SaveSettings(const kit::ControlEx& sender);
  virtual int32_t FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value);
  virtual int32_t OnSearchAnswered(const kit::ControlEx& sender, int32_t search);
  virtual int32_t OnThumbnailArrived(const kit::ControlEx& sender, int32_t index);
  virtual int32_t OnItemEnter(const kit::ControlEx& sender, int32_t code, int32_t item);
  virtual int32_t OnItemLeave(const kit::ControlEx& sender, int32_t code, int32_t item);
  virtual int32_t OnItemElementEvent(const kit::ControlEx& sender, int32_t eventCode, int32_t item, int32_t element);
  virtual int32_t OnButtonClick(const kit::ControlEx& sender);
  // These two take the kit's whole argument list; for a hover, the first
  // value is 1 when the pointer entered and 0 when it left.
  virtual int32_t OnSortChanged(kit::ComboboxEx& sender, int32_t userData, kit::Handle control, int32_t code,
                                int32_t v1, int32_t v2, int32_t v3, int32_t v4);
  virtual int32_t OnButtonHover(kit::SuperbuttonEx& sender, int32_t userData, kit::Handle control, int32_t code,
                                int32_t entered, int32_t v2, int32_t v3, int32_t v4);

  int32_t layoutId = 0;
  // The controls, in layout order.
  kit::WindowBoxEx Exui主窗口;
  kit::WindowEx 窗口EX_1;
  kit::SelectthefolderEx 选择夹EX_1;
  kit::IcoListboxEx 图标列表框EX_壁纸;
  kit::SuperbuttonEx 超级按钮EX_常规;
  kit::SuperbuttonEx 超级按钮EX_动画;
  kit::SuperbuttonEx 超级按钮EX_真人;
  kit::SuperbuttonEx 超级按钮EX_查询;
  kit::SuperbuttonEx 超级按钮EX_上一页;
  kit::ComboboxEx 组合框EX_分类;
  kit::LabelEx 标签EX_1;
  kit::SuperbuttonEx 超级按钮EX_工作场合;
  kit::SuperbuttonEx 超级按钮EX_粗略;
  kit::SuperbuttonEx 超级按钮EX_非工作场合;
  kit::EditboxEx 编辑框EX_APIkey;
  kit::LabelEx 标签EX_2;
  kit::EditboxEx 编辑框EX_保存地址;
  kit::LabelEx 标签EX_3;
  kit::LabelEx 标签EX_4;
  kit::EditboxEx 编辑框EX_页数;
  kit::SuperbuttonEx 超级按钮EX_下一页;
  kit::SuperbuttonEx 超级按钮EX_下载全部;
  kit::SuperbuttonEx 超级按钮EX_确定;
  kit::SuperbuttonEx 超级按钮EX_浏览文件夹;
  kit::SuperbuttonEx 超级按钮EX_壁纸;
  kit::SuperbuttonEx 超级按钮EX_设置;
  kit::SuperbuttonEx 超级按钮EX_关闭;
  kit::SuperbuttonEx 超级按钮EX_最小化;
  WinHttpRequester requester;
  OwnerRef ownerCell;
  // The program's folder, ending in "/", which tells where bz.ini and the
  // default download folder are (platform/program_places.h); a test may
  // give another before the window is built.
  std::string programFolder;
  // The search service's scheme and host, without a trailing "/".
  Text serviceAddress;

 private:
  void BindEvents();
  void BindHoverHandler(kit::SuperbuttonEx& button);
  void InitListTemplate();
  void ShowNewPage(ResultPage page);

  // The search on its way, told from those it replaced by its number.
  std::unique_ptr<SearchRequest> pendingSearch_;
  int32_t lastSearch_ = 0;
  // The thumbnails of the page shown, and the next result to get its item.
  std::unique_ptr<ThumbnailFetches> thumbnails_;
  size_t nextItem_ = 0;

  std::vector<kit::ImageHandle> liveThumbnailImages_;
};

}  // namespace bz
