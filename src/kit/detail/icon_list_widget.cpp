/*
 * Draws a scrolling grid of items and turns pointer movement over it into enter, leave and click
 * reports to the program. No item stores its place: ItemRect works it out from the index, the
 * viewport width and the scroll value, for painting and hit testing alike. Reports run program
 * code that may insert, delete or redefine in the middle of a method, so the hover and press
 * fields change before a report goes out and indexes are checked again after it. A timer redraws
 * the busy bars.
 */
#include "kit/detail/icon_list_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <optional>

#include "kit/detail/dispatch.h"
#include "kit/lookup.h"

namespace bz::kit::detail {
namespace {

constexpr int kScrollStep = 40;
constexpr int32_t kItemScope = 1;
constexpr int32_t kNoSubItem = -1;

// A progress bar's skin: its track, its fill, and the whole bar of a
// failure.
constexpr size_t kTrackPicture = 0;
constexpr size_t kFillPicture = 1;
constexpr size_t kFailedPicture = 2;
// Without a picture of its own, a failed bar is this red.
const QColor kFailedColour(224, 49, 49);
// The busy form: a segment a quarter of the bar wide crosses it once in
// this time, drawn afresh this often.
constexpr int kBusySweepMs = 1200;
constexpr int kBusyFrameMs = 40;

// `picture` stretched over `rect` by its middle only: its ends keep their
// shape (a bar's rounded ends stay round however long the bar).
void DrawStretched(QPainter& painter, const QRect& rect, const QPixmap& picture) {
  if (picture.isNull() || rect.isEmpty()) return;
  const int width = picture.width(), height = picture.height();
  // Leaves at least one column for the middle: a picture 21 wide has ends of 10, one 20 wide has
  // ends of 9.
  const int sourceCap = (width - 1) / 2;
  // The ends scale with the height: a 20-high picture with ends of 10 gets ends of 5 on a 10-high
  // bar. Half the rectangle is the limit, so that the two ends cannot overlap.
  const int cap = std::min(rect.width() / 2, sourceCap * rect.height() / std::max(1, height));
  if (sourceCap == 0 || cap == 0) {
    painter.drawPixmap(rect, picture);
    return;
  }
  painter.drawPixmap(QRect(rect.left(), rect.top(), cap, rect.height()), picture, QRect(0, 0, sourceCap, height));
  painter.drawPixmap(QRect(rect.left() + cap, rect.top(), rect.width() - 2 * cap, rect.height()), picture,
                     QRect(sourceCap, 0, width - 2 * sourceCap, height));
  painter.drawPixmap(QRect(rect.right() + 1 - cap, rect.top(), cap, rect.height()), picture,
                     QRect(width - sourceCap, 0, sourceCap, height));
}

// The fill over the part [from, to) of the bar at `at`, each end rounded
// as the fill's picture is; a part narrower than its two ends is cut from
// one that is not.
void DrawFill(QPainter& painter, const QRect& at, int from, int to, const QPixmap& fill) {
  from = std::max(from, 0);
  to = std::min(to, at.width());
  if (to <= from) return;
  // The width both ends need at this height: a 21 by 10 fill in a 20-high bar needs 2 * 10 * 20 /
  // 10 = 40. A 10-pixel part is then drawn 40 wide and clipped to its 10.
  const int least = fill.isNull() ? 0 : 2 * ((fill.width() - 1) / 2) * at.height() / std::max(1, fill.height());
  const int width = std::max(to - from, std::min(least, at.width()));
  // Near the right end the wider piece moves left to stay within the bar: for the part 190 to 200
  // of a 200-pixel bar it is drawn from 160.
  const int left = std::min(from, at.width() - width);
  painter.save();
  painter.setClipRect(QRect(at.left() + from, at.top(), to - from, at.height()), Qt::IntersectClip);
  DrawStretched(painter, QRect(at.left() + left, at.top(), width, at.height()), fill);
  painter.restore();
}

// Where the busy segment is now: the same place in every bar, so that
// several busy bars move together.
int BusySegmentLeft(int barWidth, int segmentWidth) {
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Runs from just out of sight on the left to the right edge: a bar of 200 with a segment of 50
  // gives -50 at 0 ms, 75 at 600 ms and 199 at 1199 ms.
  return static_cast<int>((now % kBusySweepMs) * (barWidth + segmentWidth) / kBusySweepMs) - segmentWidth;
}

void PaintProgressBar(QPainter& painter, const std::vector<QPixmap>& skin, int32_t value, const QRect& at) {
  const auto picture = [&](size_t which) { return which < skin.size() ? skin[which] : QPixmap(); };
  // Failed and busy are tested before the percentage, whose clamp would otherwise turn them into
  // an ordinary fill level.
  if (value == kProgressFailed) {
    if (skin.size() > kFailedPicture)
      DrawStretched(painter, at, skin[kFailedPicture]);
    else
      painter.fillRect(at, kFailedColour);
    return;
  }
  DrawStretched(painter, at, picture(kTrackPicture));
  if (value == kProgressBusy) {
    const int segment = std::max(1, at.width() / 4);
    const int left = BusySegmentLeft(at.width(), segment);
    DrawFill(painter, at, left, left + segment, picture(kFillPicture));
  } else {
    // Values outside 0 to 100 are clamped: 150 fills the bar, and 0 or less leaves the track
    // alone. 33 on a 200-pixel bar fills 66.
    DrawFill(painter, at, 0, at.width() * std::clamp(value, 0, 100) / 100, picture(kFillPicture));
  }
}

}  // namespace

IconListWidget::IconListWidget(const ListLook& look, QWidget* parent) : QAbstractScrollArea(parent), look_(look) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A narrow bar, so that a 300-pixel item still fits a 308-pixel list.
  verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 90); border-radius: 3px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
  viewport()->setMouseTracking(true);
  verticalScrollBar()->setSingleStep(kScrollStep);
  busyTimer_.setInterval(kBusyFrameMs);
  connect(&busyTimer_, &QTimer::timeout, this, [this] { AnimateBusyBars(); });
}

int32_t IconListWidget::InsertItem(int32_t index) {
  // An append moves nothing: the pointer keeps what it is over, and a press
  // under way still ends in a click.
  if (index >= 0 && index < ItemCount()) LeaveItemsFrom(index);
  // After the leave handlers, which may have changed the items.
  const int32_t count = ItemCount();
  if (index < 0 || index > count) index = count;
  // No earlier item of this list had the new key, so an old key cannot find a newer item. The data
  // gets one entry per definition, which PaintItem relies on when it indexes both together.
  items_.insert(items_.begin() + index, Item{++lastKey_, std::vector<ElementData>(definitions_.size())});
  UpdateScrollRange();
  viewport()->update();
  return index;
}

bool IconListWidget::DeleteItem(int32_t index) {
  if (index != -1 && (index < 0 || index >= ItemCount())) return false;
  // For -1 this covers the whole list. The handlers it runs may delete items themselves, which is
  // why the index is compared with the count again below.
  LeaveItemsFrom(std::max(index, 0));
  if (index == -1) {
    items_.clear();
  } else if (index < ItemCount()) {
    items_.erase(items_.begin() + index);
  } else {
    return false;
  }
  UpdateScrollRange();
  viewport()->update();
  return true;
}

ItemKey IconListWidget::KeyOf(int32_t item) const {
  return item >= 0 && item < ItemCount() ? items_[static_cast<size_t>(item)].key : kNoItemKey;
}

// A page holds a few dozen items: a look through them is quicker than
// keeping an index that every insert and removal would have to renumber.
int32_t IconListWidget::IndexOf(ItemKey key) const {
  if (key == kNoItemKey) return -1;
  const auto found = std::find_if(items_.begin(), items_.end(), [key](const Item& item) { return item.key == key; });
  return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

void IconListWidget::SetElementCount(int32_t count) {
  // First, while the old definitions still stand, so that the element's leave report reaches the
  // callback it was defined with.
  LeaveItemsFrom(0);
  definitions_.assign(static_cast<size_t>(std::max(0, count)), ElementDefinition{});
  for (Item& item : items_) item.elements.resize(definitions_.size());
  viewport()->update();
}

bool IconListWidget::DefineElement(int32_t element, ElementDefinition definition) {
  if (element < 0 || element >= static_cast<int32_t>(definitions_.size())) return false;
  definitions_[static_cast<size_t>(element)] = std::move(definition);
  viewport()->update();
  return true;
}

bool IconListWidget::Exists(int32_t item, int32_t element) const {
  return item >= 0 && item < ItemCount() && element >= 0 && element < static_cast<int32_t>(definitions_.size());
}

bool IconListWidget::SetElementData(int32_t item, int32_t element, ElementData data) {
  if (!Exists(item, element)) return false;
  // The element has to be defined as a progress bar before a busy value is set: the kind is looked
  // up here, and nothing else starts the timer.
  const bool busy = IsBusyBar(static_cast<size_t>(element), data);
  items_[static_cast<size_t>(item)].elements[static_cast<size_t>(element)] = std::move(data);
  viewport()->update(ItemRect(item));
  // start() on a running timer begins its interval anew, so reports arriving faster than every 40
  // ms would keep the bars from moving.
  if (busy && !busyTimer_.isActive()) busyTimer_.start();
  return true;
}

const ElementData* IconListWidget::DataAt(int32_t item, int32_t element) const {
  return Exists(item, element) ? &items_[static_cast<size_t>(item)].elements[static_cast<size_t>(element)] : nullptr;
}

bool IconListWidget::IsBusyBar(size_t element, const ElementData& data) const {
  return data.visible && data.value == kProgressBusy && element < definitions_.size() &&
         definitions_[element].kind == ElementKind::ProgressBar;
}

// Only the busy bars in view are drawn again; the animation stops once
// none is left.
void IconListWidget::AnimateBusyBars() {
  bool any = false;
  for (int32_t item = 0; item < ItemCount(); ++item) {
    const std::vector<ElementData>& elements = items_[static_cast<size_t>(item)].elements;
    for (size_t element = 0; element < elements.size(); ++element) {
      if (!IsBusyBar(element, elements[element])) continue;
      // Set before the view test: a busy bar scrolled out of sight keeps the timer running and is
      // in motion when it scrolls back.
      any = true;
      const QRect at = definitions_[element].rect.translated(ItemRect(item).topLeft());
      if (at.intersects(viewport()->rect())) viewport()->update(at);
    }
  }
  if (!any) busyTimer_.stop();
}

int IconListWidget::Columns() const {
  const int step = look_.itemSize.width() + look_.gaps.width();
  // n columns need n widths and n - 1 gaps, so one gap is added before dividing: with 300-wide
  // items and gaps of 10, 920 pixels give 930 / 310 = 3 columns and 919 give 2. A narrower list
  // still has one.
  return std::max(1, (viewport()->width() + look_.gaps.width()) / std::max(1, step));
}

int IconListWidget::LeftMargin() const {
  const int cols = Columns();
  const int used = cols * look_.itemSize.width() + (cols - 1) * look_.gaps.width();
  return std::max(0, (viewport()->width() - used) / 2);
}

QRect IconListWidget::ItemRect(int32_t item) const {
  if (item < 0 || item >= ItemCount()) return {};
  const int cols = Columns();
  const int x = LeftMargin() + (item % cols) * (look_.itemSize.width() + look_.gaps.width());
  const int y = (item / cols) * (look_.itemSize.height() + look_.gaps.height()) - verticalScrollBar()->value();
  return {QPoint(x, y), look_.itemSize};
}

int32_t IconListWidget::ItemAt(QPoint point) const {
  const int cols = Columns();
  const int x = point.x() - LeftMargin();
  const int y = point.y() + verticalScrollBar()->value();
  if (x < 0 || y < 0) return -1;
  const int column = x / (look_.itemSize.width() + look_.gaps.width());
  const int row = y / (look_.itemSize.height() + look_.gaps.height());
  if (column >= cols) return -1;
  const int32_t item = row * cols + column;
  // The cell is only a candidate. The item's rectangle decides, which rules out the gaps and the
  // cells after the last item, where ItemRect is empty.
  return ItemRect(item).contains(point) ? item : -1;
}

// Searched from the last element down because PaintItem draws in ascending order: where two
// overlap, the one on top is hit. Hidden elements let the pointer through.
int32_t IconListWidget::ElementAt(int32_t item, QPoint itemPoint) const {
  for (int32_t element = static_cast<int32_t>(definitions_.size()) - 1; element >= 0; --element) {
    const ElementData* data = DataAt(item, element);
    if (data && data->visible && definitions_[static_cast<size_t>(element)].rect.contains(itemPoint)) return element;
  }
  return -1;
}

void IconListWidget::UpdateScrollRange() {
  const int cols = Columns();
  const int rows = (ItemCount() + cols - 1) / cols;
  // No gap after the last row: 7 items in three columns make 3 rows, and with the default look 3 *
  // 210 - 10 = 620. In a viewport 400 high the scroll range is then 0 to 220.
  const int content = rows == 0 ? 0 : rows * (look_.itemSize.height() + look_.gaps.height()) - look_.gaps.height();
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void IconListWidget::LeaveHoveredItem() {
  const int32_t item = hoverItem_, element = hoverElement_;
  // Cleared before the reports, so that a handler that changes the items does not set off the same
  // leave again.
  hoverItem_ = hoverElement_ = -1;
  if (item < 0) return;
  viewport()->update();
  if (element >= 0 && Exists(item, element)) ReportElement(kElementLeave, item, element, {});
  RaiseControlEvent(HandleOf(this), kItemLeaveEvent, item);
}

void IconListWidget::LeaveItemsFrom(int32_t first) {
  // The pointer is no longer over what it pointed at; the next movement
  // finds what it points at now.
  if (pressItem_ >= first) pressItem_ = pressElement_ = -1;
  // -1, for no item, is below any `first` in use. Items before `first` keep their index, so a
  // pointer over item 2 notices nothing when item 5 goes.
  if (hoverItem_ >= first) LeaveHoveredItem();
}

void IconListWidget::ReportElement(int32_t code, int32_t item, int32_t element, QPoint itemPoint) {
  // The element must exist; the callers check. The callback is copied out because the program may
  // replace the definitions while it runs.
  const ElementCallback own = definitions_[static_cast<size_t>(element)].callback;
  const Kernel* kernel = Kernel::Get();
  const ElementCallback callback = own ? own : kernel ? kernel->defaultElementCallback : nullptr;
  if (callback == nullptr) return;
  const Handle list = HandleOf(this);
  CallProgram([&] {
    return callback(list, code, kItemScope, item, kNoSubItem, element, itemPoint.x(), itemPoint.y(), 0);
  });
}

void IconListWidget::TrackPointer(std::optional<QPoint> point) {
  const Handle list = HandleOf(this);
  const int32_t item = point ? ItemAt(*point) : -1;
  if (item != hoverItem_) {
    LeaveHoveredItem();
    if (item >= 0 && item < ItemCount()) {
      // Set before the enter event, so that a handler that deletes this item finds it hovered and
      // resets it.
      hoverItem_ = item;
      RaiseControlEvent(list, kItemEnterEvent, item);
    }
  }
  // After the item events: their handlers show and hide elements.
  if (hoverItem_ < 0 || !point) return;
  const QPoint local = *point - ItemRect(hoverItem_).topLeft();
  const int32_t element = ElementAt(hoverItem_, local);
  if (element == hoverElement_) return;
  const int32_t oldElement = hoverElement_;
  hoverElement_ = element;
  if (oldElement >= 0 && Exists(hoverItem_, oldElement)) ReportElement(kElementLeave, hoverItem_, oldElement, local);
  // The leave callback may have deleted the item: hoverItem_ is then -1, Exists fails and no enter
  // follows.
  if (element >= 0 && Exists(hoverItem_, element)) ReportElement(kElementEnter, hoverItem_, element, local);
  viewport()->update();
}

bool IconListWidget::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) TrackPointer(std::nullopt);
  return QAbstractScrollArea::viewportEvent(event);
}

void IconListWidget::mouseMoveEvent(QMouseEvent* event) {
  TrackPointer(event->position().toPoint());
  QAbstractScrollArea::mouseMoveEvent(event);
}

void IconListWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // A press can come without a movement before it, and enter handlers may show the very element
    // being pressed, so the hover state is brought up to date first.
    TrackPointer(event->position().toPoint());
    pressItem_ = hoverItem_;
    pressElement_ = hoverElement_;
    viewport()->update();
  }
  QAbstractScrollArea::mousePressEvent(event);
}

// The second press of a quick double click comes as a double click; it is
// a press all the same, so that two quick clicks are two clicks.
void IconListWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void IconListWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int32_t item = pressItem_, element = pressElement_;
    pressItem_ = pressElement_ = -1;
    TrackPointer(event->position().toPoint());
    // A click needs press and release on the same element of the same item. Off any element both
    // are -1 and would match, hence the first test. If a handler in TrackPointer deleted the item,
    // hoverItem_ no longer matches.
    if (element >= 0 && item == hoverItem_ && element == hoverElement_ && Exists(item, element))
      ReportElement(kElementClick, item, element, event->position().toPoint() - ItemRect(item).topLeft());
    viewport()->update();
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void IconListWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
}

void IconListWidget::scrollContentsBy(int, int) {
  viewport()->update();
  // Scrolling moves the items under a resting pointer without a mouse event.
  if (viewport()->underMouse()) TrackPointer(viewport()->mapFromGlobal(QCursor::pos()));
}

// Only what needs drawing again is drawn: a progress bar's report, say,
// repaints its own item and none beside it.
void IconListWidget::paintEvent(QPaintEvent* event) {
  const QRect dirty = event->rect();
  QPainter painter(viewport());
  painter.fillRect(dirty, look_.background);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int32_t item = 0; item < ItemCount(); ++item) {
    const QRect rect = ItemRect(item);
    if (rect.top() > dirty.bottom()) break;
    if (rect.intersects(dirty)) PaintItem(painter, item, rect);
  }
}

void IconListWidget::PaintItem(QPainter& painter, int32_t item, const QRect& rect) {
  painter.save();
  painter.setClipRect(rect);
  painter.fillRect(rect, look_.itemBackground);
  const Kernel* kernel = Kernel::Get();
  for (size_t element = 0; element < definitions_.size(); ++element) {
    const ElementDefinition& def = definitions_[element];
    const ElementData& data = items_[static_cast<size_t>(item)].elements[element];
    if (!data.visible) continue;
    const QRect at = def.rect.translated(rect.topLeft());
    const bool hovered = item == hoverItem_ && static_cast<int32_t>(element) == hoverElement_;
    // Dragging off a held button shows it released, and dragging back shows it pressed again, in
    // step with what a release would click.
    const bool pressed = hovered && item == pressItem_ && static_cast<int32_t>(element) == pressElement_;
    switch (def.kind) {
      case ElementKind::Picture: {
        // Looked up at each painting, so a handle whose image has been removed just falls back to
        // the item's own picture.
        const QImage* image = data.image != ImageHandle::None && kernel ? kernel->FindImage(data.image) : nullptr;
        const QImage& shown = image ? *image : data.picture;
        if (!shown.isNull()) painter.drawImage(at, shown);
        break;
      }
      case ElementKind::Text:
        painter.setFont(def.font);
        painter.setPen(QColor(0, 0, 0, 160));
        painter.drawText(at.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdU16String(data.text));
        painter.setPen(Qt::white);
        painter.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdU16String(data.text));
        break;
      case ElementKind::Button: {
        const size_t state = pressed ? 2 : hovered ? 1 : 0;
        // A short skin repeats its last picture: with two pictures a pressed button looks hovered,
        // with one it looks the same in all states.
        if (!def.skin.empty()) painter.drawPixmap(at, def.skin[std::min(state, def.skin.size() - 1)]);
        if (!data.text.empty()) {
          painter.setFont(def.font);
          painter.setPen(Qt::white);
          painter.drawText(at, Qt::AlignCenter, QString::fromStdU16String(data.text));
        }
        break;
      }
      case ElementKind::ProgressBar:
        PaintProgressBar(painter, def.skin, data.value, at);
        break;
    }
  }
  painter.restore();
}

}  // namespace bz::kit::detail
