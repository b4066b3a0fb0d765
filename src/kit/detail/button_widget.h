#pragma once
// The super button: a caption with its own colour and font, an optional
// icon, a selected state with its own look, or a skin of three pictures
// (normal, pointer over it, pressed) in place of the drawn background.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace bz::kit::detail {

struct ButtonLook {
  QString caption;
  QColor captionColour;
  QFont captionFont;
  QPixmap icon;
  std::vector<QPixmap> skin;
  QColor background;
  QColor selectedBackground;
  QColor hoverBackground;
  QColor pressedBackground;
  QColor border;
  int cornerRadius = 0;
};

class ButtonWidget : public QWidget {
 public:
  ButtonWidget(ButtonLook look, int32_t selected, QWidget* parent);

  int32_t selected() const { return selected_; }
  void SetSelected(int32_t selected);
  void SetCaptionFont(const QFont& font);
  const ButtonLook& look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor BackgroundNow() const;

  ButtonLook look_;
  int32_t selected_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace bz::kit::detail
