/*
 * The widgets a window is built from. The box is the frameless top-level window: it stretches its
 * body over itself and reports its size to the program. The body paints the title and border, and
 * turns mouse presses into moving or maximising the window. The tab widget keeps its pages stacked
 * at full size and shows one at a time.
 */
#include "kit/detail/window_widgets.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QWindow>

#include "kit/detail/dispatch.h"
#include "kit/lookup.h"
#include "kit/window_box.h"

namespace bz::kit::detail {
namespace {

constexpr int kTitleIndent = 8;
constexpr int kGripSize = 14;
constexpr uintptr_t kSizeRestored = 0;
constexpr uintptr_t kSizeMinimised = 1;
constexpr uintptr_t kSizeMaximised = 2;

}  // namespace

BoxWidget::BoxWidget() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

void BoxWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (BodyWidget* body : findChildren<BodyWidget*>(Qt::FindDirectChildrenOnly)) body->setGeometry(rect());
  const Handle box = HandleOf(this);
  const WindowRecord* record = Kernel::Get() ? Kernel::Get()->FindWindow(box) : nullptr;
  // No size message goes out while the window is still being built or already being taken down;
  // the body above is fitted in any case.
  if (record == nullptr || !record->created || record->destroying) return;
  const uintptr_t kind = isMinimized() ? kSizeMinimised : isMaximized() ? kSizeMaximised : kSizeRestored;
  // Height in the high 16 bits, width in the low 16: 800 by 600 gives 600 * 65536 + 800 =
  // 39322400.
  const intptr_t size = (static_cast<intptr_t>(height() & 0xffff) << 16) | (width() & 0xffff);
  RaiseControlEvent(box, static_cast<int32_t>(kSizeMessage), static_cast<intptr_t>(kind), size);
}

void BoxWidget::closeEvent(QCloseEvent* event) {
  // Closed from outside (the window manager): the same road as the close
  // button, with the destroy message.
  event->ignore();
  Destroy_WindowBoxEx(HandleOf(this));
}

BodyWidget::BodyWidget(BodyLook look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), grip_(new QSizeGrip(this)) {
  grip_->resize(kGripSize, kGripSize);
}

void BodyWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), look_.background);
  painter.setPen(look_.background.darker(115));
  // One pixel less each way, since drawRect with a thin pen reaches one pixel past the rectangle's
  // width and height.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setFont(look_.titleFont);
  painter.setPen(look_.titleColour);
  painter.drawText(QRect(kTitleIndent, 0, width() - 2 * kTitleIndent, look_.titleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, look_.title);
}

void BodyWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  grip_->move(width() - kGripSize, height() - kGripSize);
  // Keeps the grip above sibling widgets that would otherwise cover the corner.
  grip_->raise();
}

void BodyWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  QWindow* handle = window()->windowHandle();
  if (handle && handle->startSystemMove()) return;
  // No window manager to move it: the window follows the pointer itself.
  dragging_ = true;
  // The pointer's distance from the window's corner, kept through the drag: pressed at (500, 300)
  // with the window at (450, 280) it is (50, 20), so a pointer at (520, 310) puts the window at
  // (470, 290).
  dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void BodyWidget::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) window()->move(event->globalPosition().toPoint() - dragOffset_);
  QWidget::mouseMoveEvent(event);
}

void BodyWidget::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void BodyWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  // Ends any drag the first press began, so that moving before the button is released does not
  // shift the window.
  dragging_ = false;
  if (window()->isMaximized())
    window()->showNormal();
  else
    window()->showMaximized();
}

TabWidget::TabWidget(const std::vector<QString>& pageTitles, QColor background, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, background);
  setPalette(palette);
  for (const QString& title : pageTitles) {
    auto* page = new QWidget(this);
    page->setObjectName(title);
    page->hide();
    pages_.push_back(page);
  }
  // With no pages this fails and current_ stays -1.
  SetCurrentPage(0);
}

QWidget* TabWidget::Page(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(pages_.size()) ? pages_[static_cast<size_t>(index)] : nullptr;
}

// An index without a page answers false and leaves the shown page as it is.
bool TabWidget::SetCurrentPage(int32_t index) {
  QWidget* page = Page(index);
  if (page == nullptr) return false;
  for (QWidget* other : pages_) other->setVisible(other == page);
  current_ = index;
  return true;
}

// An ignored press would pass on to the parent, where a body would start a move.
void TabWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TabWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Hidden pages are resized too, so a switch only has to change visibility.
  for (QWidget* page : pages_) page->setGeometry(rect());
}

}  // namespace bz::kit::detail
