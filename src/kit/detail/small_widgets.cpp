/*
 * Two widgets. The combo box raises its selection event for any change made outside AddEntry and
 * Select: both set a flag around their edits, which the handler connected in the constructor
 * checks. The tip sizes itself around one line of text, places itself near the pointer within the
 * screen's free area, and may close itself on a timer.
 */
#include "kit/detail/small_widgets.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "kit/detail/dispatch.h"
#include "kit/detail/qt_convert.h"
#include "kit/lookup.h"

namespace bz::kit::detail {
namespace {

// Below and to the right of the pointer's tip, clear of the cursor.
constexpr QPoint kTipOffset(12, 18);

}  // namespace

ComboWidget::ComboWidget(QWidget* parent) : QComboBox(parent) {
  // The styled delegate honours each entry's own height.
  setItemDelegate(new QStyledItemDelegate(this));
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!changingFromCode_) RaiseControlEvent(HandleOf(this), kSelectionChangedEvent, index);
  });
}

// An index outside 0 to count() appends: with 3 entries, -1 and 7 both give 3, the position
// returned. The flag is needed because inserting into an empty box, or above the selected entry,
// changes the current index.
int32_t ComboWidget::AddEntry(int32_t index, const QString& text, QColor colour, int height) {
  const int at = index < 0 || index > count() ? count() : index;
  changingFromCode_ = true;
  insertItem(at, text);
  setItemData(at, colour, Qt::ForegroundRole);
  if (height > 0) setItemData(at, QSize(0, height), Qt::SizeHintRole);
  changingFromCode_ = false;
  return at;
}

void ComboWidget::Select(int32_t index) {
  changingFromCode_ = true;
  // An index that names no entry clears the selection.
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
  changingFromCode_ = false;
}

void ComboWidget::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::Text));
  pen.setWidthF(1.4);
  painter.setPen(pen);
  const QPointF centre(width() - 10.0, height() / 2.0);
  painter.drawPolyline(QPolygonF({centre + QPointF(-3.5, -1.75), centre + QPointF(0, 1.75), centre + QPointF(3.5, -1.75)}));
}

TipWidget::TipWidget(const TipBox& tip)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      tip_(tip),
      text_(ToQString(tip.text)) {
  // Closing deletes the tip, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowOpacity(std::clamp(tip.opacity, 0, 255) / 255.0);
  const int inset = tip.padding + tip.borderWidth;
  resize(fontMetrics().size(Qt::TextSingleLine, text_) + QSize(2 * inset, 2 * inset));
  QPoint at = QCursor::pos() + kTipOffset;
  if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
    const QRect area = screen->availableGeometry();
    // The inner max keeps the upper bound from falling below the lower one when the tip is wider
    // than the screen, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
  }
  move(at);
  if (tip.closeAfterMs > 0) QTimer::singleShot(tip.closeAfterMs, this, &QWidget::close);
}

void TipWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Colour(tip_.background));
  if (tip_.borderWidth > 0) {
    QPen pen(Colour(tip_.border));
    pen.setWidth(tip_.borderWidth);
    painter.setPen(pen);
    // The pen straddles the rectangle's edge, so the rectangle moves in by half the border; an odd
    // width takes one pixel more at the right and bottom, as with width 3: 1 and -2.
    const int half = tip_.borderWidth / 2;
    painter.drawRect(rect().adjusted(half, half, -half - (tip_.borderWidth % 2 == 0 ? 0 : 1),
                                     -half - (tip_.borderWidth % 2 == 0 ? 0 : 1)));
  }
  painter.setPen(Colour(tip_.textColour));
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace bz::kit::detail
