/*
 * Checks that the tracer's process id is read from status text, with 0 for a missing or unreadable
 * number, and that a message box goes to stderr and takes its answer from the presenter.
 */
#include <gtest/gtest.h>

#include "platform/debugger.h"
#include "platform/message_box.h"

namespace bz::platform {
namespace {

TEST(Debugger, TheTracerPidLineDecides) {
  const std::pair<const char*, long> cases[] = {
      {"Name:\tbz\nTracerPid:\t0\nUid:\t0\n", 0},
      {"Name:\tbz\nTracerPid:\t4711\nUid:\t0\n", 4711},
      {"TracerPid:  12", 12},
      {"Name:\tbz\n", 0},
      {"TracerPid:\tx\n", 0},
      {"", 0},
  };
  for (const auto& [status, pid] : cases) EXPECT_EQ(TracerPidFromStatus(status), pid) << status;
  // The tests run without a debugger.
  EXPECT_FALSE(IsDebuggerPresent());
}

TEST(MessageBox, GoesToStderrAndToThePresenter) {
  std::vector<MessageBoxRequest> seen;
  auto previous = SetMessageBoxPresenter([&](const MessageBoxRequest& box) {
    seen.push_back(box);
    // This 1 is what ShowMessageBox has to hand back below.
    return 1;
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(u"解析失败！", u"提示", kMessageBoxOk), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "提示: 解析失败！\n");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, u"解析失败！");
  EXPECT_EQ(seen[0].caption, u"提示");
  EXPECT_EQ(seen[0].style, kMessageBoxOk);
  // The lambda refers to the local vector, so it must be replaced before the test returns. With
  // the earlier presenter back, the answer is 0 and stderr still gets the line.
  SetMessageBoxPresenter(std::move(previous));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(u"t", u"c", kMessageBoxIconError), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "c: t\n");
}

}  // namespace
}  // namespace bz::platform
