/*
 * Brings the program up in a fixed order: CreateInstance makes the application object, and Start
 * binds the HTTP functions before RunMainWindow loads the kit and stays in it until the window is
 * gone. Copying and streaming are passed on to the window.
 */
#include "app/wallpaper_app.h"

#include "app/app_globals.h"
#include "http/winhttp_binding.h"
#include "kit/kernel.h"
#include "kit/layout_loader.h"
#include "kit/program_resources.h"

namespace bz {

WallpaperApp& WallpaperApp::CreateInstance() {
  ApplicationObject() = std::make_unique<WallpaperApp>();
  // Set after the assignment, because replacing an earlier instance runs its destructor, which
  // nulls appInstance.
  appInstance = ApplicationObject().get();
  return *appInstance;
}

WallpaperApp::~WallpaperApp() {
  // Clones and the temporary that Reset makes are destroyed here too, and must leave the pointer
  // alone.
  if (appInstance == this) appInstance = nullptr;
}

int32_t WallpaperApp::Start() {
  // The system HTTP library first: a failure throws ProgramError, which the
  // start guard reports before any window exists.
  if (!BindDllFunctions(loadedLibraries)) return 0;
  RunMainWindow(mainWindow);
  return 0;
}

void RunMainWindow(MainWindow& window) {
  kit::LoadKernel();
  kit::CallInternalFunction_Ex(kit::kSetElementCallback, &MainWindow::ElementEventCallback);
  const ByteBuffer layout = kit::LoadResourceData(window.layoutId);
  const auto bindings = window.BindingsInOrder();
  kit::BindingCursor cursor{bindings};
  kit::LoadControlEx(kit::kBuildAndRunWindow, layout.bytes(), &MainWindow::LayoutBinder, cursor);
}

int32_t WallpaperApp::IsEqual(const Object& other) const { return &other == this; }

void WallpaperApp::AssignMembers(const WallpaperApp& other) { mainWindow.CopyFrom(other.mainWindow); }

void WallpaperApp::LoadFromStream(Stream& stream) {
  if (stream.ok()) mainWindow.LoadFromStream(stream);
}

void WallpaperApp::SaveToStream(Stream& stream) const {
  if (stream.ok()) mainWindow.SaveToStream(stream);
}

}  // namespace bz
