/*
 * Exercises the application object's lifetime, comparison, copying and stream form. The lifetime
 * test works on the global object that ApplicationObject() holds, which the fixture deletes after
 * each test; the others use local WallpaperApp objects and in-memory streams.
 */
#include <gtest/gtest.h>

#include "app/app_globals.h"
#include "app/wallpaper_app.h"
#include "core/stream.h"
#include "kit_test_support.h"

namespace bz {
namespace {

class WallpaperAppTest : public testing::KitTest {
 protected:
  void TearDown() override {
    // Runs even when an assertion ended the test early, so the next test still finds appInstance
    // null.
    ApplicationObject().reset();
    KitTest::TearDown();
  }
};

TEST_F(WallpaperAppTest, CreationNamesTheOneApplicationObjectUntilItIsDeleted) {
  ASSERT_EQ(appInstance, nullptr);
  WallpaperApp& app = WallpaperApp::CreateInstance();
  EXPECT_EQ(appInstance, &app);
  EXPECT_EQ(ApplicationObject().get(), &app);
  // Clone and Reset make and use other objects; appInstance stays.
  const auto clone = app.Clone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(appInstance, &app);
  app.Reset();
  EXPECT_EQ(appInstance, &app);
  ApplicationObject().reset();
  EXPECT_EQ(appInstance, nullptr);
}

TEST_F(WallpaperAppTest, EqualsOnlyItselfAndCopiesItsWindow) {
  WallpaperApp a;
  WallpaperApp b;
  EXPECT_TRUE(a.IsEqual(a));
  EXPECT_FALSE(a.IsEqual(b));
  a.mainWindow.layoutId = 9;
  a.mainWindow.超级按钮EX_关闭.SetHandle(1234);
  EXPECT_EQ(b.CopyFrom(a), 1);
  EXPECT_EQ(b.mainWindow.layoutId, 9);
  EXPECT_EQ(b.mainWindow.超级按钮EX_关闭.handle(), 1234u);
  EXPECT_NE(b.mainWindow.ownerCell, a.mainWindow.ownerCell);
  EXPECT_EQ(b.CopyFrom(a.mainWindow), 0);
}

TEST_F(WallpaperAppTest, ItsStreamFormIsItsWindowsLayoutId) {
  WallpaperApp app;
  MemoryStream out;
  app.SaveToStream(out);
  // The length 4 is explicit because the literal holds zero bytes; read low byte first, they give
  // 0xF4 + 1 * 256 = 500.
  EXPECT_EQ(out.contents(), ByteBuffer(std::string_view("\xF4\x01\x00\x00", 4)));
  MemoryStream in(ByteBuffer(std::string_view("\x07\x00\x00\x00", 4)));
  app.LoadFromStream(in);
  EXPECT_EQ(app.mainWindow.layoutId, 7);
  // A stream already in error must receive no bytes from the save.
  MemoryStream broken;
  broken.SetError(Stream::kWriteFailed);
  app.SaveToStream(broken);
  EXPECT_TRUE(broken.contents().empty());
}

}  // namespace
}  // namespace bz
