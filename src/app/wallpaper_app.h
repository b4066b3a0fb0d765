#pragma once
// The application object: the program's one window object, started through
// the kit inside the start guard.

#include <cstdint>

#include "app/main_window.h"
#include "core/object.h"

namespace bz {

class WallpaperApp : public Protocol<WallpaperApp> {
 public:
  static constexpr const char* kClassName = "WallpaperApp";

  // Start-up's one application object: owned by ApplicationObject() and
  // named by appInstance. Clone and Reset make others, which leave
  // appInstance alone.
  static WallpaperApp& CreateInstance();

  WallpaperApp() = default;
  WallpaperApp(const WallpaperApp&) = delete;
  WallpaperApp& operator=(const WallpaperApp&) = delete;
  ~WallpaperApp() override;

  // Binds the system HTTP library, then builds the main window from its
  // layout and runs it until it is gone. Answers 0.
  int32_t Start();

  // Protocol: an application equals only itself; its copy is its window's
  // (handles shared, events not); its stream form is its window's.
  int32_t IsEqual(const Object& other) const override;
  void AssignMembers(const WallpaperApp& other);
  void LoadFromStream(Stream& stream) override;
  void SaveToStream(Stream& stream) const override;

  MainWindow mainWindow;
};

// Loads the kit, registers the element callback, loads the layout resource
// and runs `window` built from it until the window is gone. A handler's
// exception comes out of here.
void RunMainWindow(MainWindow& window);

}  // namespace bz
