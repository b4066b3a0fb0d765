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

// Deletes a widget once control is back in an event loop: a window may be
// taken down from inside one of its own widgets' event handlers.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};
using BoxOwner = std::unique_ptr<QWidget, DeleteLater>;

struct ControlRecord {
  QPointer<QWidget> widget;
  ControlEx* binding = nullptr;
  int32_t kind = 0;
  Handle window = 0;
};

struct WindowRecord {
  BoxOwner box;
  QEventLoop* loop = nullptr;
  std::vector<Handle> controls;  // the box first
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
  // every control still answers.
  bool TakeDownWindow(Handle window, bool sendDestroy);
  void MarkCreated(Handle window);

  // Loops and exceptions.
  void RunLoop(QEventLoop& loop);
  void Capture(std::exception_ptr exception);
  bool unwinding() const { return unwinding_; }
  // Takes every window down without messages and throws the captured
  // exception, if there is one.
  void RethrowPending();
  static void FlushDeletes();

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
  std::map<Handle, WindowRecord> windows_;
  std::vector<QEventLoop*> loops_;
  std::exception_ptr pending_;
  bool unwinding_ = false;
  std::unordered_map<uint64_t, QImage> images_;
  uint64_t lastImage_ = 0;
  int64_t releasedImages_ = 0;
  int64_t refusedImages_ = 0;
};

}  // namespace bz::kit::detail
