/*
 * Keeps the kit's one kernel: its windows and controls by handle, its images, and the stack of
 * event loops in progress. Closing a window drops its records at once but only parks its box,
 * because the code now running may belong to it; the box can go once no loop and no program call
 * is left. An exception from the program is kept by Capture, which ends the loops, and
 * RethrowPending clears the windows and throws it on. RaiseControlEvent leads from a control's
 * handle to its binding.
 */
#include "kit/detail/kernel_state.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "kit/detail/dispatch.h"
#include "kit/detail/no_destructor.h"
#include "kit/detail/task_queue.h"

namespace bz::kit::detail {
namespace {

// Kept past static destruction: a process that exits without unloading the
// kernel (the start guard's road) leaves the toolkit to the process's end.
std::unique_ptr<Kernel>& Instance() {
  static NoDestructor<std::unique_ptr<Kernel>> instance;
  return instance.get();
}

// Handles are never reused, not even by a kernel loaded again.
std::atomic<uint64_t> lastHandle{0};

QtMessageHandler previousHandler = nullptr;

// The toolkit reports a start it cannot make (no display) as a fatal
// message and would abort; the process ends with its message and -1.
void FatalStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (previousHandler) previousHandler(type, context, message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
  // 255 is what an exit status of -1 comes to. _Exit skips static destructors and exit handlers,
  // which would run with the application half built.
  std::_Exit(255);
}

// The layout's Windows faces, mapped to faces a Linux desktop has.
void AddFaceSubstitutes() {
  QFont::insertSubstitutions(QStringLiteral(u"微软雅黑"),
                             {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                              QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
  QFont::insertSubstitutions(QStringLiteral(u"宋体"),
                             {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                              QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
}

// QApplication keeps references to the count and the arguments for as long as it lives, so they
// are statics here.
int applicationArgc = 1;
char applicationName[] = "bz";
char* applicationArgv[] = {applicationName, nullptr};

}  // namespace

Kernel::Kernel() {
  if (QApplication::instance() == nullptr) {
    previousHandler = qInstallMessageHandler(FatalStartHandler);
    ownApplication_ = std::make_unique<QApplication>(applicationArgc, applicationArgv);
    // The fatal handler is in place only while the application starts; later messages go straight
    // to the previous one.
    qInstallMessageHandler(previousHandler);
  }
  QApplication::setQuitOnLastWindowClosed(false);
  // The kit draws the same everywhere, whatever the desktop's theme.
  QApplication::setStyle(QStringLiteral("Fusion"));
  AddFaceSubstitutes();
  QFont font(QStringLiteral(u"微软雅黑"));
  font.setPixelSize(12);
  QApplication::setFont(font);
  // Queued, so the tasks run later from the event loop of the waker's thread and not inside the
  // call that wakes it.
  TaskQueue::Instance().Open([this] {
    QMetaObject::invokeMethod(
        &taskWaker_, [] { TaskQueue::Instance().RunQueued([](const auto& task) { return CallProgram(task); }); },
        Qt::QueuedConnection);
  });
}

Kernel::~Kernel() {
  TaskQueue::Instance().Shut();
  while (!windows_.empty()) TakeDownWindow(windows_.begin()->first, false);
  closedBoxes_.clear();
  if (tip) tip->close();
  FlushDeletes();
}

Kernel* Kernel::Get() { return Instance().get(); }

bool Kernel::Load() {
  if (!Instance()) Instance() = std::make_unique<Kernel>();
  return true;
}

// reset() empties the pointer before it destroys the kernel, so Get() is null during the
// destructor and CallProgram runs no program code.
void Kernel::Unload() { Instance().reset(); }

Handle Kernel::AddWindow(BoxOwner box) {
  QWidget* widget = box.get();
  const Handle handle = ++lastHandle;
  WindowRecord& window = windows_[handle];
  window.box = std::move(box);
  window.controls.push_back(handle);
  // The loops running before the window was added survive its closing: made under one loop, it
  // stores 1, and closing it ends loops_[1] and up.
  window.loopsBefore = loops_.size();
  controls_[handle] = {widget, nullptr, 100, handle};
  TaskQueue::Instance().Accept(handle);
  return handle;
}

Handle Kernel::AddControl(Handle window, QWidget* widget, int32_t kind) {
  const Handle handle = ++lastHandle;
  controls_[handle] = {widget, nullptr, kind, window};
  if (WindowRecord* record = FindWindow(window)) record->controls.push_back(handle);
  TaskQueue::Instance().Accept(handle);
  return handle;
}

void Kernel::SetBinding(Handle control, ControlEx* binding) {
  if (ControlRecord* record = Find(control)) record->binding = binding;
}

// A binding that another has since replaced leaves the newer one in place.
void Kernel::ForgetBinding(Handle control, const ControlEx* binding) {
  if (ControlRecord* record = Find(control); record && record->binding == binding) record->binding = nullptr;
}

ControlRecord* Kernel::Find(Handle control) {
  const auto it = controls_.find(control);
  return it == controls_.end() || it->second.widget.isNull() ? nullptr : &it->second;
}

WindowRecord* Kernel::FindWindow(Handle window) {
  const auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

bool Kernel::TakeDownWindow(Handle window, bool sendDestroy) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || record->destroying) return false;
  record->destroying = true;
  TaskQueue::Instance().Refuse(record->controls);
  // The controls are still registered here, so the handler can use them; if it closes the same
  // window again, `destroying` turns that away.
  if (sendDestroy && record->created) RaiseControlEvent(window, kDestroyMessage);
  if (tip) tip->close();
  for (Handle control : record->controls) controls_.erase(control);
  if (record->box) {
    record->box->hide();
    closedBoxes_.push_back(std::move(record->box));
  }
  EndLoopsFrom(record->loopsBefore);
  // Last, since `record` points into this map.
  windows_.erase(window);
  return true;
}

void Kernel::DeleteClosedWindows() {
  if (loops_.empty() && programCalls_ == 0) closedBoxes_.clear();
}

void Kernel::MarkCreated(Handle window) {
  if (WindowRecord* record = FindWindow(window)) record->created = true;
}

bool Kernel::RunLoop(QEventLoop& loop) {
  if (endingLoops()) return false;
  loops_.push_back(&loop);
  loop.exec();
  loops_.pop_back();
  // When three loops end from depth 1, the mark stays through the pop to 2 and clears at 1, once
  // the last loop to end has returned.
  if (loops_.size() <= endingFrom_) endingFrom_ = kNoLoopEnding;
  return true;
}

void Kernel::EndLoopsFrom(size_t depth) {
  // With nothing to end the mark must stay unset, since only a returning loop clears it.
  if (depth >= loops_.size()) return;
  endingFrom_ = std::min(endingFrom_, depth);
  for (size_t i = depth; i < loops_.size(); ++i) loops_[i]->exit();
}

void Kernel::Capture(std::exception_ptr exception) {
  // The first exception wins; later ones are dropped.
  if (!pending_) pending_ = std::move(exception);
  unwinding_ = true;
  EndLoopsFrom(0);
  for (auto& [handle, window] : windows_) TaskQueue::Instance().Refuse(window.controls);
}

void Kernel::RethrowPending() {
  if (!pending_) return;
  while (!windows_.empty()) TakeDownWindow(windows_.begin()->first, false);
  DeleteClosedWindows();
  FlushDeletes();
  const std::exception_ptr exception = std::exchange(pending_, nullptr);
  // Reset just before the throw: until here no program code could run, and afterwards the kernel
  // takes calls again.
  unwinding_ = false;
  std::rethrow_exception(exception);
}

// Deferred deletes otherwise wait for an event loop to handle them, and here none may be running.
void Kernel::FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

ImageHandle Kernel::AddImage(QImage image) {
  images_.emplace(++lastImage_, std::move(image));
  return static_cast<ImageHandle>(lastImage_);
}

const QImage* Kernel::FindImage(ImageHandle image) const {
  const auto it = images_.find(static_cast<uint64_t>(image));
  return it == images_.end() ? nullptr : &it->second;
}

bool Kernel::RemoveImage(ImageHandle image) {
  if (images_.erase(static_cast<uint64_t>(image)) == 0) {
    ++refusedImages_;
    return false;
  }
  ++releasedImages_;
  return true;
}

ImageCounts Kernel::imageCounts() const {
  return {static_cast<int64_t>(images_.size()), releasedImages_, refusedImages_};
}

int32_t RaiseControlEvent(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) noexcept {
  Kernel* kernel = Kernel::Get();
  ControlRecord* record = kernel ? kernel->Find(control) : nullptr;
  if (record == nullptr || record->binding == nullptr) return 0;
  // Copied out, since the handler may close the window and with it erase `record`.
  ControlEx* binding = record->binding;
  return CallProgram([&] { return binding->Dispatch(control, code, a, b, c, d); });
}

}  // namespace bz::kit::detail
