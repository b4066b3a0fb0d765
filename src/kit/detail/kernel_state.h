#pragma once
// The kernel's state on the UI thread: the toolkit application, every live
// window and control by handle, the images, the loops the kit runs, and the
// exception a handler threw while the kit ends its loops.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <map>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kit/bindings.h"
#include "kit/detail/common_events.h"
#include "kit/images.h"
#include "kit/kit_types.h"

class QApplication;
class QEventLoop;

namespace bz::kit::detail {

using BoxOwner = std::unique_ptr<QWidget>;

struct ControlRecord {
  QPointer<QWidget> widget;
  ControlEx* binding = nullptr;
  int32_t kind = 0;
  Handle window = 0;
};

struct WindowRecord {
  BoxOwner box;
  std::vector<Handle> controls;  // the box first
  size_t loopsBefore = 0;        // how many kit loops ran when the window was built
  bool created = false;
  bool destroying = false;
};

class Kernel {
  // First, so that it goes last: every widget and object here needs it.
  std::unique_ptr<QApplication> ownApplication_;

 public:
  static Kernel* Get();
  static bool Load();
  static void Unload();

  Kernel();  // through Load
  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;
  ~Kernel();

  // Windows and controls.
  Handle AddWindow(BoxOwner box);
  Handle AddControl(Handle window, QWidget* widget, int32_t kind);
  void SetBinding(Handle control, ControlEx* binding);
  void ForgetBinding(Handle control, const ControlEx* binding);
  ControlRecord* Find(Handle control);
  WindowRecord* FindWindow(Handle window);
  template <class W>
  W* WidgetAs(Handle control) {
    ControlRecord* record = Find(control);
    return record ? dynamic_cast<W*>(record->widget.data()) : nullptr;
  }
  // With sendDestroy the window box's destroy message comes first, while
  // every control still answers. The window's controls are gone for every
  // call at once, and every kit loop that began while it lived ends (its own
  // loop, the pauses, boxes and pickers run inside it). Its widgets stay,
  // hidden and deaf to events, until DeleteClosedWindows: the take-down may
  // come from a handler that runs inside a pause, nested in the delivery of
  // another event to the same window, and the toolkit goes on with that
  // delivery once the pause returns.
  bool TakeDownWindow(Handle window, bool sendDestroy);
  void MarkCreated(Handle window);
  // Frees the widgets of windows taken down, once nothing can be delivering
  // an event into them: no kit loop runs and no program code is under way.
  // Elsewhere it leaves them for a later call.
  void DeleteClosedWindows();

  // Loops and exceptions. RunLoop answers false, without running the loop,
  // while the kit is ending loops (after a take-down or an exception).
  bool RunLoop(QEventLoop& loop);
  bool endingLoops() const { return unwinding_ || loops_.size() > endingFrom_; }
  void Capture(std::exception_ptr exception);
  bool unwinding() const { return unwinding_; }
  // Takes every window down without messages and throws the captured
  // exception, if there is one.
  void RethrowPending();
  static void FlushDeletes();

  // Kept by the kit around every call into the program.
  class ProgramCall {
   public:
    explicit ProgramCall(Kernel& kernel) : kernel_(kernel) { ++kernel_.programCalls_; }
    ~ProgramCall() { --kernel_.programCalls_; }
    ProgramCall(const ProgramCall&) = delete;
    ProgramCall& operator=(const ProgramCall&) = delete;

   private:
    Kernel& kernel_;
  };

  CommonEventFilter commonEvents;
  ElementCallback defaultElementCallback = nullptr;
  QPointer<QWidget> tip;  // closes, and deletes itself, when its time is up

  // Images.
  ImageHandle AddImage(QImage image);
  const QImage* FindImage(ImageHandle image) const;
  bool RemoveImage(ImageHandle image);
  ImageCounts imageCounts() const;

 private:
  QObject taskWaker_;
  std::map<Handle, ControlRecord> controls_;
  void EndLoopsFrom(size_t depth);

  std::map<Handle, WindowRecord> windows_;
  std::vector<BoxOwner> closedBoxes_;
  std::vector<QEventLoop*> loops_;
  static constexpr size_t kNoLoopEnding = std::numeric_limits<size_t>::max();
  // The loops from this depth on are ending.
  size_t endingFrom_ = kNoLoopEnding;
  int programCalls_ = 0;
  std::exception_ptr pending_;
  bool unwinding_ = false;
  std::unordered_map<uint64_t, QImage> images_;
  uint64_t lastImage_ = 0;
  int64_t releasedImages_ = 0;
  int64_t refusedImages_ = 0;
};

}  // namespace bz::kit::detail
