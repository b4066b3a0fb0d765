/*
 * Turns layout bytes into a live window. The record tree is read and checked first; then the box
 * and its controls are created depth first, and each is offered to the program's binder once it
 * has a handle. Only after that is the window shown, marked created and sent its create message.
 * Exceptions from program code come out through RethrowPending, after the building and again after
 * the loop.
 */
#include "kit/layout_loader.h"

#include <QEventLoop>

#include <cstdio>

#include "kit/detail/control_factory.h"
#include "kit/detail/control_handle.h"
#include "kit/detail/dispatch.h"
#include "kit/detail/kernel_state.h"
#include "kit/format/layout_schema.h"

namespace bz::kit {
namespace {

using detail::CallProgram;
using detail::Kernel;

struct Builder {
  Kernel& kernel;
  LayoutBinder binder;
  BindingCursor& cursor;
  Handle window = 0;

  void Bind(Handle control, QWidget* widget, int32_t kind) {
    detail::SetHandleOf(widget, control);
    BindRecord out;
    CallProgram([&] { return binder(kBinderBindControl, kind, out, cursor); });
    kernel.SetBinding(control, out.binding);
    if (out.binding) out.binding->SetHandle(control);
  }

  void Children(const LayoutRecord& parentRecord, QWidget* parent) {
    for (const LayoutRecord& record : parentRecord.children) {
      const int32_t kind = record.Number(control_property::kKind);
      QWidget* container = detail::ContainerFor(parent, record.Number(control_property::kPage));
      QWidget* widget = kind == kWindowBoxKind ? nullptr : detail::CreateControlWidget(record, container);
      // A window box nested in another is refused like a kind the factory cannot make. Skipping it
      // before AddControl and Bind means the binder is not asked about it or its children.
      if (widget == nullptr) {
        std::fprintf(stderr, "layout: a control of kind %d is left out with its children\n", kind);
        continue;
      }
      const Handle control = kernel.AddControl(window, widget, kind);
      Bind(control, widget, kind);
      // The filter goes on after Bind, so it sees no event of this widget before the binding is
      // recorded.
      widget->installEventFilter(&kernel.commonEvents);
      Children(record, widget);
    }
  }
};

}  // namespace

Handle LoadControlEx(int32_t mode, std::span<const uint8_t> layout, LayoutBinder binder, BindingCursor& cursor) {
  Kernel* kernel = Kernel::Get();
  if (kernel == nullptr || (mode != kBuildWindow && mode != kBuildAndRunWindow)) return 0;
  const auto root = ReadLayoutRecord(layout);
  if (!root || root->Number(window_box_property::kKind) != kWindowBoxKind) {
    std::fputs("layout: the bytes are no window layout; no window is built\n", stderr);
    return 0;
  }
  kernel->DeleteClosedWindows();
  BindRecord ignored;
  CallProgram([&] { return binder(kBinderBegin, 0, ignored, cursor); });

  detail::BoxOwner owner = detail::CreateWindowBox(*root);
  // The raw pointer is taken now because owner is moved into the kernel next.
  QWidget* box = owner.get();
  Builder builder{*kernel, binder, cursor};
  builder.window = kernel->AddWindow(std::move(owner));
  builder.Bind(builder.window, box, kWindowBoxKind);
  builder.Children(*root, box);
  if (root->Flag(window_box_property::kVisible, true)) box->show();
  kernel->MarkCreated(builder.window);
  detail::RaiseControlEvent(builder.window, static_cast<int32_t>(kCreateMessage));
  kernel->RethrowPending();

  if (mode == kBuildWindow) return builder.window;
  RunWindowLoop(builder.window);
  return 0;
}

// A box already taken down, for instance during its create message, is not found, so no loop
// starts that nothing would end. The cleanup runs either way, and before RethrowPending, since a
// throw would skip it.
void RunWindowLoop(Handle windowBox) {
  Kernel* kernel = Kernel::Get();
  if (kernel == nullptr) return;
  // Taking the window down ends this loop.
  if (kernel->FindWindow(windowBox) != nullptr) {
    QEventLoop loop;
    kernel->RunLoop(loop);
  }
  kernel->DeleteClosedWindows();
  Kernel::FlushDeletes();
  kernel->RethrowPending();
}

}  // namespace bz::kit
