// Closing the window at any moment, against a slow service: while a search
// started from each control that starts one fills its page, during the
// first search of the window's creation, in each phase of a page (its
// request, its thumbnails on their way, its items being made), while a
// search's message box or the folder picker is up, and with downloads under
// way. Each time the window's loop ends, bz.ini is written once, nothing
// more is done for the gone window, and nothing more is asked for it.

#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "app/wallpaper_app.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/folder_picker.h"
#include "kit/kernel.h"
#include "kit/lookup.h"
#include "kit/message_box.h"
#include "kit/tasks.h"
#include "service_window.h"

namespace bz {
namespace {

using std::chrono::milliseconds;
using testing::ClickOn;
using testing::FindControl;
using testing::LocalService;
using testing::RecordingWindow;
using testing::SearchAnswer;
using testing::ServiceWindowTest;
using testing::When;

constexpr int kResults = 4;
constexpr milliseconds kServiceDelay{100};

class ClosingTest : public ServiceWindowTest {
 protected:
  ClosingTest() {
    service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "p", kResults));
    service.DelayAnswers(kServiceDelay);
  }

  size_t Searches() const { return service.SearchTargets().size(); }
  size_t ThumbnailsAsked() const { return service.ArrivedFor("/thumb/"); }
  size_t ItemsMade() const {
    return static_cast<size_t>(std::count_if(window_->calls.begin(), window_->calls.end(), [](const std::string& call) {
      return call.starts_with("FillListItem(图标列表框EX_壁纸, 1,");
    }));
  }
  bool FirstPageShown(int results = kResults) const {
    return Searches() == 1 && ItemCount(*window_) == results && !window_->IsPageLoading();
  }
  // The second search has answered and its thumbnails are on their way.
  bool InsideSecondSearch() const { return Searches() == 2 && ThumbnailsAsked() > kResults; }

  void ClickClose() { ClickOn(window_->超级按钮EX_关闭); }

  // Runs the window in its own loop, as the program does; returns once the
  // window is gone.
  void Run() { RunMainWindow(*window_); }

  // The checks every close must pass.
  void ExpectClosedCleanly() {
    const std::vector<std::string>& calls = window_->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SaveSettings(Exui主窗口)"), 1);
    const auto saved = std::find(calls.begin(), calls.end(), "SaveSettings(Exui主窗口)");
    EXPECT_TRUE(std::none_of(saved, calls.end(), [](const std::string& call) {
      return call.starts_with("FillListItem") || call.starts_with("OnCreate");
    })) << "a handler ran for the gone window";
    const std::string settings = ReadSettings();
    EXPECT_NE(settings.find("APIkey="), std::string::npos) << settings;
    EXPECT_NE(settings.find("保存地址="), std::string::npos) << settings;
    EXPECT_EQ(kit::WidgetOf(window_->Exui主窗口.handle()), nullptr);
    // A worker that submits now is answered at once, without its task.
    EXPECT_EQ(kit::ControlSubmitTask(window_->图标列表框EX_壁纸.handle(), kit::kWaitForTask,
                                     &MainWindow::ListTaskEntry, MainWindow::kThumbnailTask, 0),
              0);
    EXPECT_TRUE(boxes.boxes().empty());
    // What was on its way at the close was ended there: nothing more comes
    // in for the gone window (a request sent just before the close may
    // reach the service a moment later).
    kit::PumpEventsFor(kServiceDelay);
    const size_t asked = service.ArrivedFor("/");
    kit::PumpEventsFor(kServiceDelay * 3);
    EXPECT_EQ(service.ArrivedFor("/"), asked);
  }

  std::unique_ptr<RecordingWindow> window_ = MakeWindow<RecordingWindow>();
};

// A control that starts a search, and how a person makes it do so.
struct SearchControl {
  const char* name;
  void (*start)(RecordingWindow& window);
};

const SearchControl kSearchControls[] = {
    {"Next", [](RecordingWindow& w) { ClickOn(w.超级按钮EX_下一页); }},
    {"Previous",
     [](RecordingWindow& w) {
       kit::SetAttribute_EditboxEx(w.编辑框EX_页数.handle(), kit::edit_attribute::kText, u"3");
       ClickOn(w.超级按钮EX_上一页);
     }},
    {"Query", [](RecordingWindow& w) { ClickOn(w.超级按钮EX_查询); }},
    {"Ok",
     [](RecordingWindow& w) {
       ClickOn(w.超级按钮EX_设置);
       ClickOn(w.超级按钮EX_确定);
     }},
    {"SortBox",
     [](RecordingWindow& w) { qobject_cast<QComboBox*>(kit::WidgetOf(w.组合框EX_分类.handle()))->setCurrentIndex(0); }},
};

void PrintTo(const SearchControl& control, std::ostream* out) { *out << control.name; }

class ClosingInsideASearch : public ClosingTest, public ::testing::WithParamInterface<SearchControl> {};

TEST_P(ClosingInsideASearch, EndsTheLoopSavesOnceAndStopsTheSearch) {
  When([&] { return FirstPageShown(); },
       [&] {
         When([&] { return InsideSecondSearch(); }, [&] { ClickClose(); });
         GetParam().start(*window_);
       });
  Run();
  ExpectClosedCleanly();
  EXPECT_EQ(Searches(), 2u);
  // The search stopped: page 2 did not get all its items.
  EXPECT_LT(ItemsMade(), 2u * kResults);
}

INSTANTIATE_TEST_SUITE_P(FromEachControl, ClosingInsideASearch, ::testing::ValuesIn(kSearchControls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosingTest, DuringTheFirstSearchOfTheWindowsCreation) {
  When([&] { return ThumbnailsAsked() >= 1; }, [&] { ClickClose(); });
  Run();
  ExpectClosedCleanly();
  EXPECT_EQ(Searches(), 1u);
  EXPECT_LT(ItemsMade(), static_cast<size_t>(kResults));
}

// A page of 24 fills in four rounds of six thumbnails: each phase of page
// 2 lasts at least one of the service's delays.
constexpr int kLongPage = 24;

struct PagePhase {
  const char* name;
  bool (*reached)(const LocalService& service, const RecordingWindow& window);
};

int32_t Items(const RecordingWindow& window) { return kit::GetItemCount_IcoListboxEx(window.图标列表框EX_壁纸.handle()); }

const PagePhase kPagePhases[] = {
    {"SearchRequest",
     [](const LocalService& service, const RecordingWindow&) {
       return service.ArrivedFor("/api/v1/search") == 2 && service.SearchTargets().size() == 1;
     }},
    {"ThumbnailsOnTheirWay",
     [](const LocalService& service, const RecordingWindow&) {
       return service.SearchTargets().size() == 2 && service.ArrivedFor("/thumb/") > kLongPage &&
              service.RequestsFor("/thumb/") == kLongPage;
     }},
    {"ItemsBeingMade",
     [](const LocalService& service, const RecordingWindow& window) {
       return service.SearchTargets().size() == 2 && Items(window) > 0 && Items(window) < kLongPage;
     }},
};

void PrintTo(const PagePhase& phase, std::ostream* out) { *out << phase.name; }

class ClosingInAPhaseOfAPage : public ClosingTest, public ::testing::WithParamInterface<PagePhase> {};

TEST_P(ClosingInAPhaseOfAPage, EndsTheLoopAndNothingOfThePageComesAfter) {
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "p", kLongPage));
  bool closed = false;
  When([&] { return FirstPageShown(kLongPage); },
       [&] {
         When([&] { return GetParam().reached(service, *window_); },
              [&] {
                closed = true;
                ClickClose();
              });
         ClickOn(window_->超级按钮EX_下一页);
       });
  Run();
  EXPECT_TRUE(closed);
  ExpectClosedCleanly();
  EXPECT_LT(ItemsMade(), 2u * kLongPage);
}

INSTANTIATE_TEST_SUITE_P(Phases, ClosingInAPhaseOfAPage, ::testing::ValuesIn(kPagePhases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosingTest, WhileTheMessageBoxOfAFailedSearchIsUp) {
  // The box a person sees, not the recorded one.
  const platform::MessageBoxPresenter recorded = platform::SetMessageBoxPresenter(
      [](const platform::MessageBoxRequest& box) { return kit::PresentMessageBox(box.text, box.caption, box.style); });
  bool boxWasUp = false;
  When([&] { return FirstPageShown(); },
       [&] {
         service.AnswerSearch(200, "not JSON");
         When([&] { return FindControl<QMessageBox>("messageBox") != nullptr; },
              [&] {
                boxWasUp = true;
                ClickClose();
              });
         ClickOn(window_->超级按钮EX_下一页);
       });
  Run();
  platform::SetMessageBoxPresenter(recorded);
  EXPECT_TRUE(boxWasUp);
  EXPECT_EQ(FindControl("messageBox"), nullptr);
  ExpectClosedCleanly();
}

TEST_F(ClosingTest, WhileTwoFolderPickersAreOpen) {
  const std::string folderBefore = "/picked/before/";
  WriteSettings("[配置]\n保存地址=" + folderBefore + "\n");
  window_ = MakeWindow<RecordingWindow>();
  int pickersOpened = 0;
  int pickersOpen = 0;
  // A picker that stays open, its own loop running, until it is closed; the
  // window stays usable meanwhile.
  const kit::FolderPicker previous = kit::SetFolderPicker([&](const Text&) {
    ++pickersOpened;
    ++pickersOpen;
    kit::PumpEventsFor(std::chrono::hours(1));
    --pickersOpen;
    return Text(u"/picked/too/late");
  });
  When([&] { return FirstPageShown(); },
       [&] {
         When([&] { return pickersOpen == 1; },
              [&] {
                When([&] { return pickersOpen == 2; }, [&] { ClickClose(); });
                ClickOn(window_->超级按钮EX_浏览文件夹);
              });
         ClickOn(window_->超级按钮EX_设置);
         ClickOn(window_->超级按钮EX_浏览文件夹);
       });
  Run();
  kit::SetFolderPicker(previous);
  EXPECT_EQ(pickersOpened, 2);
  EXPECT_EQ(pickersOpen, 0);
  ExpectClosedCleanly();
  // What the pickers answered after the close reached nothing.
  EXPECT_NE(ReadSettings().find("保存地址=" + folderBefore + "\n"), std::string::npos) << ReadSettings();
}

TEST_F(ClosingTest, WithDownloadsUnderWay) {
  const test::TemporaryFolder pictures;
  WriteSettings("[配置]\n保存地址=" + pictures.path().string() + "/\n");
  window_ = MakeWindow<RecordingWindow>();
  When([&] { return FirstPageShown(); },
       [&] {
         When([&] { return service.RequestsFor("/full/") >= 1; }, [&] { ClickClose(); });
         ClickOn(window_->超级按钮EX_下载全部);
       });
  Run();
  ExpectClosedCleanly();
}

}  // namespace
}  // namespace bz
