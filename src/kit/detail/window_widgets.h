#pragma once
// The window box (the top-level window, framed by the kit itself), the
// window body with its title bar, and the tab control with its pages.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QSizeGrip;

namespace bz::kit::detail {

class BoxWidget : public QWidget {
 public:
  BoxWidget();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

struct BodyLook {
  QString title;
  QFont titleFont;
  QColor titleColour;
  QColor background;
  int titleHeight = 34;
};

// Fills the window box. Dragging its free area moves the window; a double
// click maximises or restores it; the corner grip resizes it.
class BodyWidget : public QWidget {
 public:
  BodyWidget(BodyLook look, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  BodyLook look_;
  QSizeGrip* grip_;
  bool dragging_ = false;
  QPoint dragOffset_;
};

// Pages are switched only from code; the tab control draws no headers.
class TabWidget : public QWidget {
 public:
  TabWidget(const std::vector<QString>& pageTitles, QColor background, QWidget* parent);

  QWidget* Page(int32_t index) const;
  int32_t CurrentPage() const { return current_; }
  bool SetCurrentPage(int32_t index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The page area is no handle for moving the window.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<QWidget*> pages_;
  int32_t current_ = -1;
};

}  // namespace bz::kit::detail
