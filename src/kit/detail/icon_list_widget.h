#pragma once
// The icon list box's widget: a vertically scrolling grid of items, each
// drawn from the list's element definitions and the item's element data.

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "core/text.h"
#include "kit/icon_list.h"
#include "kit/kit_types.h"

namespace bz::kit::detail {

enum class ElementKind { Picture, Text, Button, ProgressBar };

struct ElementDefinition {
  ElementKind kind = ElementKind::Picture;
  QRect rect;
  ElementCallback callback = nullptr;
  QFont font;
  std::vector<QPixmap> skin;
};

struct ElementData {
  bool visible = false;
  Text text;
  int32_t value = 0;
  ImageHandle image = ImageHandle::None;  // shown, not owned
  QImage picture;                         // owned
};

struct ListLook {
  QSize itemSize{300, 200};
  QSize gaps{10, 10};
  QColor background;
  QColor itemBackground;
};

class IconListWidget : public QAbstractScrollArea {
 public:
  IconListWidget(const ListLook& look, QWidget* parent);

  int32_t InsertItem(int32_t index);
  bool DeleteItem(int32_t index);
  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  // The key of the item at `item`, kNoItemKey for no such item; and the
  // index of the item with `key`, -1 when it is gone.
  ItemKey KeyOf(int32_t item) const;
  int32_t IndexOf(ItemKey key) const;

  void SetElementCount(int32_t count);
  bool DefineElement(int32_t element, ElementDefinition definition);
  bool SetElementData(int32_t item, int32_t element, ElementData data);
  const ElementData* DataAt(int32_t item, int32_t element) const;

  // The item's place in the viewport; empty for no such item.
  QRect ItemRect(int32_t item) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int Columns() const;
  int LeftMargin() const;
  int32_t ItemAt(QPoint viewportPoint) const;
  int32_t ElementAt(int32_t item, QPoint itemPoint) const;
  bool Exists(int32_t item, int32_t element) const;
  void UpdateScrollRange();
  // Element leave, then item leave, for the item under the pointer.
  void LeaveHoveredItem();
  // Before the items from `first` on move or go: the pointer leaves the one
  // it is over and a press on one of them is forgotten.
  void LeaveItemsFrom(int32_t first);
  // Raises the leave and enter events that a pointer at `point` (or outside
  // the list) implies, one step at a time, since handlers change the items.
  void TrackPointer(std::optional<QPoint> point);
  void ReportElement(int32_t code, int32_t item, int32_t element, QPoint itemPoint);
  void PaintItem(QPainter& painter, int32_t item, const QRect& rect);
  bool IsBusyBar(size_t element, const ElementData& data) const;
  // The busy bars' animation runs while one shows.
  void AnimateBusyBars();

  struct Item {
    ItemKey key = kNoItemKey;
    std::vector<ElementData> elements;
  };

  ListLook look_;
  std::vector<ElementDefinition> definitions_;
  std::vector<Item> items_;
  ItemKey lastKey_ = kNoItemKey;
  QTimer busyTimer_;
  int32_t hoverItem_ = -1;
  int32_t hoverElement_ = -1;
  int32_t pressItem_ = -1;
  int32_t pressElement_ = -1;
};

}  // namespace bz::kit::detail
