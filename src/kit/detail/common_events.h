#pragma once
// Raises the events every control kind has: the pointer entering and
// leaving the control (669, first value 1 or 0) and a click (660: the left
// button pressed and released over it). The control's own handling goes on
// unchanged.

#include <QObject>
#include <QPointer>

namespace bz::kit::detail {

class CommonEventFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QObject> pressed_;
};

}  // namespace bz::kit::detail
