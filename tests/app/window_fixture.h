#pragma once
// The program's main window built by the kit from the program's layout
// (without running its loop), and a window that records every handler call.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "kit/lookup.h"
#include "kit_test_support.h"

namespace bz::testing {

extern const char16_t kRefusingServiceAddress[];

// Waits, for a while at most, until the threads of the windows' fetches that
// were let go have all ended.
void AwaitBackgroundThreads();

// Builds `window` from the program's layout, the way the start routine does.
// Unless the test chose them, the window's settings folder is a temporary
// one and its service address refuses connections.
kit::Handle BuildMainWindow(MainWindow& window, const ByteBuffer& layout = MainWindowLayout());

// Polls `ready` from whatever loop runs (a message box's or a picker's
// included) and then runs `act` once, as a person acts on what the window
// shows.
void When(std::function<bool()> ready, std::function<void()> act);

// A click of the left button on the control's widget.
void ClickOn(const kit::ControlEx& control);

// The layout name of the control a binding drives ("" when none).
std::string ControlName(const kit::ControlEx& binding);

class RecordingWindow : public MainWindow {
 public:
  std::vector<std::string> calls;

  int32_t OnCreate(const kit::ControlEx& sender) override {
    Note("OnCreate", sender);
    return MainWindow::OnCreate(sender);
  }
  int32_t OnResize(const kit::ControlEx& sender) override {
    Note("OnResize", sender);
    return MainWindow::OnResize(sender);
  }
  int32_t SaveSettings(const kit::ControlEx& sender) override {
    Note("SaveSettings", sender);
    return MainWindow::SaveSettings(sender);
  }
  int32_t FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value) override {
    Note("FillListItem", sender, {taskCode, value});
    return MainWindow::FillListItem(sender, taskCode, value);
  }
  int32_t OnItemEnter(const kit::ControlEx& sender, int32_t code, int32_t item) override {
    Note("OnItemEnter", sender, {code, item});
    return MainWindow::OnItemEnter(sender, code, item);
  }
  int32_t OnItemLeave(const kit::ControlEx& sender, int32_t code, int32_t item) override {
    Note("OnItemLeave", sender, {code, item});
    return MainWindow::OnItemLeave(sender, code, item);
  }
  int32_t OnItemElementEvent(const kit::ControlEx& sender, int32_t eventCode, int32_t item, int32_t element) override {
    Note("OnItemElementEvent", sender, {eventCode, item, element});
    return MainWindow::OnItemElementEvent(sender, eventCode, item, element);
  }
  int32_t OnButtonClick(const kit::ControlEx& sender) override {
    Note("OnButtonClick", sender);
    return MainWindow::OnButtonClick(sender);
  }
  int32_t OnSortChanged(kit::ComboboxEx& sender, int32_t userData, kit::Handle control, int32_t code, int32_t v1,
                        int32_t v2, int32_t v3, int32_t v4) override {
    Note("OnSortChanged", sender, {userData, control == sender.handle() ? 1 : 0, code, v1, v2, v3, v4});
    return MainWindow::OnSortChanged(sender, userData, control, code, v1, v2, v3, v4);
  }
  int32_t OnButtonHover(kit::SuperbuttonEx& sender, int32_t userData, kit::Handle control, int32_t code,
                        int32_t entered, int32_t v2, int32_t v3, int32_t v4) override {
    Note("OnButtonHover", sender, {userData, control == sender.handle() ? 1 : 0, code, entered, v2, v3, v4});
    return MainWindow::OnButtonHover(sender, userData, control, code, entered, v2, v3, v4);
  }

 private:
  void Note(const char* handler, const kit::ControlEx& sender, std::vector<int64_t> values = {});
};

}  // namespace bz::testing
