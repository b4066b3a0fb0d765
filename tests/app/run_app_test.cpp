// The start guard and the framework's roads through start-up and shut-down,
// run in child processes where the process's exit is what is checked.

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/app_globals.h"
#include "app/run_app.h"
#include "app/wallpaper_app.h"
#include "platform/message_box.h"
#include "support/temporary_files.h"
#include "support/test_server.h"
#include "window_fixture.h"

namespace bz {
namespace {

using testing::FindControl;

// Where a window run in a child process lives: a settings folder of its own
// and a service whose every search finds an empty page, so that no message
// box comes up.
struct QuietPlace {
  QuietPlace() {
    service.server().Get("/api/v1/search", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("{\"data\":[]}", "application/json");
    });
    service.Start();
  }
  void Take(MainWindow& window) const {
    window.programFolder = folder.path().string() + "/";
    window.serviceAddress = Utf8ToUtf16(service.BaseUrl());
  }
  test::TestServer service;
  test::TemporaryFolder folder;
};

class RunAppTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RunAppTest, TheGuardsTextNamesTheCodeAndTheDescription) {
  EXPECT_EQ(GuardText(ProgramError(-1, u"载入运行时所需要的外部动态链接库文件\"libx.so\"失败!")),
            u"俘获到异常,代码值为: -1, 描述为: 载入运行时所需要的外部动态链接库文件\"libx.so\"失败!");
  EXPECT_EQ(GuardText(ProgramError(7, u"")), u"俘获到异常,代码值为: 7, 描述为: ");
}

TEST_F(RunAppTest, UnarmedTheGuardLetsEverythingThrough) {
  EXPECT_EQ(RunGuarded(false, [] { return 3; }), 3);
  EXPECT_THROW(RunGuarded(false, []() -> int32_t { throw ProgramError(-1, u"x"); }), ProgramError);
  EXPECT_EQ(RunGuarded(true, [] { return 4; }), 4);
}

TEST_F(RunAppTest, AProgramErrorIsShownWithItsCodeAndDescriptionAndTheProcessExitsWithMinusOne) {
  EXPECT_EXIT(RunGuarded(true, []() -> int32_t {
                throw ProgramError(-1, u"在外部动态链接库\"libbzwinhttp.so\"中未找到所需要的输出函数\"WinHttpSetOption\"!");
              }),
              ::testing::ExitedWithCode(255),
              "运行时异常: 俘获到异常,代码值为: -1, 描述为: 在外部动态链接库\"libbzwinhttp.so\"中未找到所需要的输出函数"
              "\"WinHttpSetOption\"!");
}

TEST_F(RunAppTest, AnyOtherExceptionIsShownAsUnmanaged) {
  EXPECT_EXIT(RunGuarded(true, []() -> int32_t { throw std::runtime_error("x"); }), ::testing::ExitedWithCode(255),
              "运行时异常: 程序在运行时抛出了未被管理的异常");
  EXPECT_EXIT(RunGuarded(true, []() -> int32_t { throw 42; }), ::testing::ExitedWithCode(255),
              "运行时异常: 程序在运行时抛出了未被管理的异常");
}

class ThrowingWindow : public MainWindow {
 public:
  int32_t OnButtonClick(const kit::ControlEx& sender) override {
    if (&sender == &超级按钮EX_查询) throw std::runtime_error("a handler failed");
    return MainWindow::OnButtonClick(sender);
  }
};

TEST_F(RunAppTest, AnExceptionThrownByAHandlerInsideTheLoopReachesTheGuard) {
  EXPECT_EXIT(
      {
        testing::UseOffscreenKit();
        const QuietPlace place;
        QTimer::singleShot(0, [] { QTest::mouseClick(FindControl("超级按钮EX_查询"), Qt::LeftButton); });
        RunGuarded(true, [&] {
          ThrowingWindow window;
          place.Take(window);
          RunMainWindow(window);
          return 0;
        });
      },
      ::testing::ExitedWithCode(255), "运行时异常: 程序在运行时抛出了未被管理的异常");
}

TEST_F(RunAppTest, ClosingTheWindowEndsTheProgramWithZeroAndShowsNoBox) {
  EXPECT_EXIT(
      {
        testing::UseOffscreenKit();
        const QuietPlace place;
        QTimer::singleShot(0, [] {
          // The application object exists while its window runs.
          if (appInstance == nullptr || appInstance->mainWindow.Exui主窗口.handle() == 0) std::_Exit(3);
          // Any message box from here on fails the test.
          platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest&) -> int32_t { std::_Exit(5); });
          QTest::mouseClick(FindControl("超级按钮EX_关闭"), Qt::LeftButton);
        });
        const int code = RunApplication([&](WallpaperApp& application) { place.Take(application.mainWindow); });
        const bool saved = std::filesystem::exists(place.folder.path() / "bz.ini");
        std::filesystem::remove_all(place.folder.path());  // std::exit skips the folder's own clean-up
        if (!saved) std::_Exit(6);
        std::exit(appInstance == nullptr ? code : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace bz
