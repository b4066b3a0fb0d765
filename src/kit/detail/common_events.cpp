/*
 * Watches the widgets it is installed on and raises kit events for their handles. Objects that are
 * no widget or have no handle are passed by, and every path returns false so that the widget still
 * gets the event.
 */
#include "kit/detail/common_events.h"

#include <QMouseEvent>
#include <QWidget>

#include "kit/detail/dispatch.h"
#include "kit/lookup.h"

namespace bz::kit::detail {

bool CommonEventFilter::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  const Handle control = widget ? HandleOf(widget) : 0;
  if (control == 0) return false;
  switch (event->type()) {
    case QEvent::Enter:
      RaiseControlEvent(control, kHoverEvent, 1);
      break;
    case QEvent::Leave:
      RaiseControlEvent(control, kHoverEvent, 0);
      break;
    // The second press of a quick double click comes as a double click: two
    // clicks are two clicks, however quick.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) pressed_ = watched;
      break;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Only the widget that took the last left press can complete a click.
      if (mouse->button() != Qt::LeftButton || pressed_ != watched) break;
      pressed_ = nullptr;
      // Qt sends the release to the pressed widget even when the pointer has left it, so the
      // position decides.
      if (widget->rect().contains(mouse->position().toPoint())) RaiseControlEvent(control, kClickEvent);
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace bz::kit::detail
