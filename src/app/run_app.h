#pragma once
// The start guard and the framework's start and exit path.

#include <cstdint>
#include <functional>

#include "core/program_error.h"
#include "core/text.h"

namespace bz {

inline constexpr char16_t kGuardCaption[] = u"运行时异常";
inline constexpr char16_t kUnmanagedExceptionText[] = u"程序在运行时抛出了未被管理的异常";

// "俘获到异常,代码值为: <code>, 描述为: <description>"
Text GuardText(const ProgramError& error);

// Runs `start` and answers its result. When armed, an exception leaving it
// is shown in an error box captioned "运行时异常" and the process then exits
// with -1 (status 255); unarmed, the exception passes on.
int32_t RunGuarded(bool armed, const std::function<int32_t()>& start);

// Message boxes are shown by the kit from here on.
void UseKitMessageBoxes();

// Runs the application object's Start inside the guard, armed when no
// debugger is attached.
int32_t RunApp();

class WallpaperApp;

// The framework: creates the application object and runs RunApp, then
// takes everything down in order. Answers the process's exit code.
// `prepare` sees the application object before it starts (tests give its
// window a settings folder and a service of their own).
int RunApplication(const std::function<void(WallpaperApp&)>& prepare = {});

}  // namespace bz
