#include "app/run_app.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/app_globals.h"
#include "app/background_thread.h"
#include "http/curl_global.h"
#include "http/winhttp_binding.h"
#include "app/wallpaper_app.h"
#include "kit/kernel.h"
#include "kit/message_box.h"
#include "platform/debugger.h"
#include "platform/message_box.h"

namespace bz {

Text GuardText(const ProgramError& error) {
  return u"俘获到异常,代码值为: " + Utf8ToUtf16(std::to_string(error.code())) + u", 描述为: " + error.description();
}

int32_t RunGuarded(bool armed, const std::function<int32_t()>& start) {
  if (!armed) return start();
  try {
    return start();
  } catch (const ProgramError& error) {
    platform::ShowMessageBox(GuardText(error), kGuardCaption, platform::kMessageBoxIconError);
  } catch (...) {
    platform::ShowMessageBox(kUnmanagedExceptionText, kGuardCaption, platform::kMessageBoxIconError);
  }
  // The ordinary exit: static destruction runs, the framework's exit path
  // does not.
  std::exit(-1);
}

int32_t RunApp() {
  return RunGuarded(!platform::IsDebuggerPresent(), [] { return appInstance ? appInstance->Start() : 0; });
}

void UseKitMessageBoxes() {
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest& box) {
    return kit::PresentMessageBox(box.text, box.caption, box.style);
  });
}

int RunApplication(const std::function<void(WallpaperApp&)>& prepare) {
  // libcurl's global state was set up during static initialisation.
  if (!CurlGlobalReady()) return -1;
  // A failed allocation ends the process at once, without a message.
  std::set_new_handler([] { std::_Exit(-1); });
  UseKitMessageBoxes();

  WallpaperApp& application = WallpaperApp::CreateInstance();
  if (prepare) prepare(application);
  RunApp();
  // Start answered 0 and the kit's window is no framework window: the start
  // reports failure and the framework goes straight to its exit.
  ApplicationObject().reset();
  if (BackgroundThreadsRunning()) {
    // A fetch that the window's end cancelled may still be on its way out
    // of the system HTTP library, or a thumbnail still being decoded. Nobody
    // waits for them: the process ends here, with the library, libcurl and
    // the toolkit left in place for the system to take down.
    kit::UnloadKernel();
    std::fflush(nullptr);
    std::_Exit(0);
  }
  ReleaseDllFunctions(loadedLibraries);
  kit::UnloadKernel();
  return 0;
}

}  // namespace bz
