/*
 * Paints a button from its ButtonLook and the pointer state. The setters and event handlers only
 * change a field and call update(), which queues a repaint; paintEvent then works out colours,
 * picture and layout afresh from the fields. A new field that affects the look needs the same
 * update() call.
 */
#include "kit/detail/button_widget.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace bz::kit::detail {
namespace {

constexpr int kIconGap = 4;

}  // namespace

ButtonWidget::ButtonWidget(ButtonLook look, int32_t selected, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), selected_(selected) {
  setAttribute(Qt::WA_Hover);
}

void ButtonWidget::SetSelected(int32_t selected) {
  selected_ = selected;
  update();
}

void ButtonWidget::SetCaptionFont(const QFont& font) {
  look_.captionFont = font;
  update();
}

// A colour with alpha 0 counts as not given, and the next choice applies. Pressed wins over
// hovered, and hovered over resting. A selected button under the pointer darkens its own colour
// instead of taking the hover colour: darker(108) divides the brightness by 1.08, so 216 becomes
// 200.
QColor ButtonWidget::BackgroundNow() const {
  const QColor resting = selected_ != 0 ? look_.selectedBackground : look_.background;
  if (pressed_ && look_.pressedBackground.alpha() > 0) return look_.pressedBackground;
  if (!hovered_) return resting;
  if (selected_ != 0 && resting.alpha() > 0) return resting.darker(108);
  return look_.hoverBackground.alpha() > 0 ? look_.hoverBackground : resting;
}

void ButtonWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!look_.skin.empty()) {
    const size_t state = pressed_ ? 2 : hovered_ ? 1 : 0;
    // A skin with fewer than three pictures shows its last one for the states it lacks: with two,
    // pressed draws picture 1.
    painter.drawPixmap(rect(), look_.skin[std::min(state, look_.skin.size() - 1)]);
  } else {
    const QColor background = BackgroundNow();
    painter.setPen(look_.border.alpha() > 0 ? QPen(look_.border) : QPen(Qt::NoPen));
    painter.setBrush(background.alpha() > 0 ? QBrush(background) : QBrush(Qt::NoBrush));
    // The half-unit inset centres the one-unit outline on the pixels, which keeps it sharp under
    // antialiasing and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look_.cornerRadius, look_.cornerRadius);
  }
  const QFontMetrics metrics(look_.captionFont);
  const int textWidth = look_.caption.isEmpty() ? 0 : metrics.horizontalAdvance(look_.caption);
  const QSize iconSize = look_.icon.isNull() ? QSize() : look_.icon.deviceIndependentSize().toSize();
  // Without an icon QSize() has width -1, so the test is for more than 0.
  const int gap = textWidth > 0 && iconSize.width() > 0 ? kIconGap : 0;
  // Icon, gap and caption are centred as one group: width 100, icon 16 and text 40 give x = (100 -
  // 16 - 4 - 40) / 2 = 20, and the text starts at 40.
  int x = (width() - iconSize.width() - gap - textWidth) / 2;
  if (!look_.icon.isNull()) {
    painter.drawPixmap(QPoint(x, (height() - iconSize.height()) / 2), look_.icon);
    x += iconSize.width() + gap;
  }
  if (textWidth > 0) {
    painter.setFont(look_.captionFont);
    painter.setPen(look_.captionColour);
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, look_.caption);
  }
}

void ButtonWidget::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void ButtonWidget::leaveEvent(QEvent* event) {
  hovered_ = pressed_ = false;
  update();
  QWidget::leaveEvent(event);
}

// Pressing a button takes the pointer: its release comes back here, not to
// the window body (which would take the press for a window drag).
void ButtonWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
  }
  event->accept();
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;
  update();
  event->accept();
}

}  // namespace bz::kit::detail
