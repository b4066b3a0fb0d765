#pragma once
// The combo box, which tells the user's changes of its selection from its
// own, and the tip box.

#include <QColor>
#include <QComboBox>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "kit/tip_box.h"

namespace bz::kit::detail {

class ComboWidget : public QComboBox {
 public:
  explicit ComboWidget(QWidget* parent);

  int32_t AddEntry(int32_t index, const QString& text, QColor colour, int height);
  void Select(int32_t index);

 protected:
  // The style sheet's frame leaves the drop-down arrow to the kit.
  void paintEvent(QPaintEvent* event) override;

 private:
  bool changingFromCode_ = false;
};

class TipWidget : public QWidget {
 public:
  explicit TipWidget(const TipBox& tip);
  const TipBox& tip() const { return tip_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TipBox tip_;
  QString text_;
};

}  // namespace bz::kit::detail
