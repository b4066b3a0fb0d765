/*
 * Builds the Qt widgets of a window from its layout records. CreateWindowBox makes the top-level
 * box from the root record. CreateControlWidget finds a record's kind, lets the Make function of
 * that kind read the attributes, and then applies what all kinds share: name, place, visibility
 * and enabled state. ContainerFor gives the widget that the controls of a tab page belong under.
 * The caller owns the box through BoxOwner, while each control belongs to its Qt parent.
 */
#include "kit/detail/control_factory.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "kit/detail/button_widget.h"
#include "kit/detail/icon_list_widget.h"
#include "kit/detail/qt_convert.h"
#include "kit/detail/record_reader.h"
#include "kit/detail/small_widgets.h"
#include "kit/detail/window_widgets.h"
#include "kit/format/layout_schema.h"

namespace bz::kit::detail {
namespace {

// HexArgb writes #AARRGGBB, so a translucent colour keeps its alpha in the style sheets; the
// default form of name() would drop it.
QString ColourName(int32_t argb) { return Colour(argb).name(QColor::HexArgb); }

// Each Make function opens only the attribute namespace of its own kind. Names such as kBackground
// and kText recur between kinds, and opening two namespaces at once would make them ambiguous.
QWidget* MakeWindowBody(const RecordReader& in, QWidget* parent) {
  using namespace window_attribute;
  BodyLook look{ToQString(in.TextOf(kTitle)), FontFrom(in.Bytes(kTitleFont).bytes(), QApplication::font()),
                Colour(in.Number(kTitleColour)), Colour(in.Number(kBackground)), in.Number(kTitleHeight)};
  return new BodyWidget(std::move(look), parent);
}

QWidget* MakeTab(const RecordReader& in, QWidget* parent) {
  using namespace tab_attribute;
  std::vector<QString> titles;
  for (const Text& title : ReadTextList(in.Bytes(kPageTitles).bytes())) titles.push_back(ToQString(title));
  auto* tab = new TabWidget(titles, Colour(in.Number(kBackground)), parent);
  // The result is not used: a page the tab refuses does not stop the window from being built.
  tab->SetCurrentPage(in.Number(kPage));
  return tab;
}

QWidget* MakeIconList(const RecordReader& in, QWidget* parent) {
  using namespace list_attribute;
  const ListLook look{QSize(in.Number(kItemWidth), in.Number(kItemHeight)), QSize(in.Number(kGapX), in.Number(kGapY)),
                      Colour(in.Number(kBackground)), Colour(in.Number(kItemBackground))};
  return new IconListWidget(look, parent);
}

QWidget* MakeButton(const RecordReader& in, QWidget* parent) {
  using namespace button_attribute;
  ButtonLook look;
  look.caption = ToQString(in.TextOf(kCaption));
  look.captionColour = Colour(in.Number(kCaptionColour));
  look.captionFont = FontFrom(in.Bytes(kCaptionFont).bytes(), QApplication::font());
  look.icon = PixmapFrom(in.Bytes(kIcon).bytes());
  // With at least one skin picture paintEvent ignores the background and border colours read
  // below; with none it draws from them.
  look.skin = SkinFrom(in.Bytes(kSkin).bytes());
  look.background = Colour(in.Number(kBackground));
  look.selectedBackground = Colour(in.Number(kSelectedBackground));
  look.hoverBackground = Colour(in.Number(kHoverBackground));
  look.pressedBackground = Colour(in.Number(kPressedBackground));
  look.border = Colour(in.Number(kBorderColour));
  look.cornerRadius = in.Number(kCornerRadius);
  auto* button = new ButtonWidget(std::move(look), in.Number(kSelected), parent);
  // Without the flag no cursor is set, and the button shows the one of its parent.
  if (in.Number(kHandCursor) != 0) button->setCursor(Qt::PointingHandCursor);
  return button;
}

QWidget* MakeCombo(const RecordReader& in, QWidget* parent) {
  using namespace combo_attribute;
  auto* combo = new ComboWidget(parent);
  // The text attribute serves as placeholder, which Qt shows only while no entry is selected
  // (index -1).
  combo->setPlaceholderText(ToQString(in.TextOf(kText)));
  combo->setFont(FontFrom(in.Bytes(kFont).bytes(), QApplication::font()));
  combo->setStyleSheet(QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3;"
                                      " border-radius: 4px; padding: 0 6px; }"
                                      " QComboBox::drop-down { border: none; width: 16px; }")
                           .arg(ColourName(in.Number(kTextColour)), ColourName(in.Number(kBackground)),
                                ColourName(in.Number(kBorderColour))));
  // No entries are added here; they come through InsertItem_DownlistEx_ComboboxEx, so the effect
  // of a stored selection at this point rests with Select.
  combo->Select(in.Number(kSelection));
  return combo;
}

QWidget* MakeLabel(const RecordReader& in, QWidget* parent) {
  using namespace label_attribute;
  auto* label = new QLabel(ToQString(in.TextOf(kText)), parent);
  label->setFont(FontFrom(in.Bytes(kFont).bytes(), QApplication::font()));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Colour(in.Number(kTextColour)));
  const QColor background = Colour(in.Number(kBackground));
  // A label does not fill its own area, so the Window colour shows only with autoFillBackground
  // on. At alpha 0 both are left alone and the parent shows through.
  if (background.alpha() > 0) {
    palette.setColor(QPalette::Window, background);
    label->setAutoFillBackground(true);
  }
  label->setPalette(palette);
  return label;
}

QWidget* MakeEdit(const RecordReader& in, QWidget* parent) {
  using namespace edit_attribute;
  auto* edit = new QLineEdit(ToQString(in.TextOf(kText)), parent);
  edit->setFont(FontFrom(in.Bytes(kFont).bytes(), QApplication::font()));
  // The call with four strings fills %1 to %4 in one pass. The radius is a number and needs the
  // integer form of arg, which then fills the lowest marker left, %5.
  edit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3;"
                                     " border-radius: %5px; padding: 0 4px; }"
                                     " QLineEdit:focus { border-color: %4; }")
                          .arg(ColourName(in.Number(kTextColour)), ColourName(in.Number(kBackground)),
                               ColourName(in.Number(kBorderColour)), ColourName(in.Number(kFocusBorderColour)))
                          .arg(in.Number(kCornerRadius)));
  edit->setCursorPosition(0);
  return edit;
}

// The stored place, moved just enough to bring the window onto the screen.
QPoint OnScreen(QPoint stored, QSize size) {
  // Only the primary screen counts: a place stored on another monitor is pulled back onto this
  // one.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return stored;
  const QRect area = screen->availableGeometry();
  // QRect::right() is left + width - 1, hence the + 1. On an area 1920 wide starting at 0, a
  // window 800 wide may start at 1120 at most, so a stored 1500 becomes 1120 and -50 becomes 0.
  // std::clamp requires its upper bound not to lie below the lower; std::max sees to that, and a
  // window larger than the area starts at its left or top edge.
  return {std::clamp(stored.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
          std::clamp(stored.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

}  // namespace

BoxOwner CreateWindowBox(const LayoutRecord& root) {
  namespace p = window_box_property;
  BoxOwner box(new BoxWidget());
  box->setObjectName(ToQString(root.TextAt(p::kName)));
  box->setWindowTitle(ToQString(root.TextAt(p::kTitle)));
  // A null pixmap is not set, which leaves the window with the application's icon.
  if (const QPixmap icon = PixmapFrom(root.BytesAt(p::kIcon).bytes()); !icon.isNull()) box->setWindowIcon(icon);
  const QSize size(root.Number(p::kWidth), root.Number(p::kHeight));
  box->setMinimumSize(root.Number(p::kMinimumWidth), root.Number(p::kMinimumHeight));
  // Qt holds resize to the minimum set above: a stored width of 300 under a minimum of 400 opens
  // at 400.
  box->resize(size);
  box->move(OnScreen({root.Number(p::kLeft), root.Number(p::kTop)}, size));
  box->setEnabled(!root.Flag(p::kDisabled));
  return box;
}

// Gives null for a kind FindKind does not know or the switch does not build, so callers must test
// the result. The parent must not be null, since a window body reads its rectangle.
QWidget* CreateControlWidget(const LayoutRecord& record, QWidget* parent) {
  namespace p = control_property;
  const KindInfo* kind = FindKind(record.Number(p::kKind));
  if (kind == nullptr) return nullptr;
  const RecordReader in(record, *kind);
  QWidget* widget = nullptr;
  switch (kind->code) {
    case kWindowKind: widget = MakeWindowBody(in, parent); break;
    case kTabKind: widget = MakeTab(in, parent); break;
    case kIconListKind: widget = MakeIconList(in, parent); break;
    case kButtonKind: widget = MakeButton(in, parent); break;
    case kComboKind: widget = MakeCombo(in, parent); break;
    case kLabelKind: widget = MakeLabel(in, parent); break;
    case kEditKind: widget = MakeEdit(in, parent); break;
    default: return nullptr;
  }
  widget->setObjectName(ToQString(record.TextAt(p::kName)));
  // The window body fills its parent and ignores its stored place. It takes the size the parent
  // has at this moment, so the box must be sized first, as CreateWindowBox does.
  if (kind->code == kWindowKind)
    widget->setGeometry(parent->rect());
  else
    widget->setGeometry(record.Number(p::kLeft), record.Number(p::kTop), record.Number(p::kWidth),
                        record.Number(p::kHeight));
  // Set explicitly because Qt keeps a child hidden when it is added to a parent already on show.
  widget->setVisible(record.Flag(p::kVisible, true));
  widget->setEnabled(!record.Flag(p::kDisabled));
  return widget;
}

// Page numbers count from 1 here and from 0 in TabWidget::Page, so page 3 asks for Page(2). Page 0
// or below, a parent that is no tab, and a page the tab does not have all give the parent itself.
QWidget* ContainerFor(QWidget* parent, int32_t page) {
  if (auto* tab = dynamic_cast<TabWidget*>(parent); tab && page > 0)
    if (QWidget* container = tab->Page(page - 1)) return container;
  return parent;
}

}  // namespace bz::kit::detail
