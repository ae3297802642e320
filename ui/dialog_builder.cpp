#include "ui/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "ui/app_icons.h"
#include "ui/form_fonts.h"
#include "ui/group_box_title_style.h"

namespace vordane {
namespace {

// Dialog-unit scale of a font: the average width of the Latin letters and the character height. The
// height is the font's em size: the gothic faces the templates were drawn for have no extra line
// spacing, while the CJK faces installed here add almost half an em, which would stretch every form.
struct DialogUnits {
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    charWidth = (letters / 26 + 1) / 2;
    charHeight = QFontInfo(font).pixelSize();
  }
  int X(int units) const { return units * charWidth / 4; }
  int Y(int units) const { return units * charHeight / 8; }
  QRect Rect(const res::ControlTemplate& c) const {
    return QRect(X(c.x), Y(c.y), X(c.x + c.width) - X(c.x), Y(c.y + c.height) - Y(c.y));
  }

  int charWidth = 0;
  int charHeight = 0;
};

QWidget* MakeControl(const res::ControlTemplate& control, QWidget* parent) {
  const QString text = QString::fromUtf8(control.text);
  switch (control.kind) {
    case res::ControlKind::Static: {
      // A label may come to show outside text (a device's name, a file's path): never as markup.
      auto* label = new QLabel(text, parent);
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case res::ControlKind::GroupBox: {
      auto* box = new QGroupBox(text, parent);
      auto* style = new GroupBoxTitleStyle();
      style->setParent(box);
      box->setStyle(style);
      return box;
    }
    case res::ControlKind::Icon: {
      auto* label = new QLabel(parent);
      label->setPixmap(ApplicationIcon().pixmap(32, 32));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case res::ControlKind::PushButton:
      return new QPushButton(text, parent);
    case res::ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(true);
      return button;
    }
    case res::ControlKind::CheckBox:
      return new QCheckBox(text, parent);
    case res::ControlKind::Edit:
      return new QLineEdit(parent);
    case res::ControlKind::MultiLineEdit: {
      auto* edit = new QPlainTextEdit(parent);
      edit->setTabChangesFocus(true);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      return edit;
    }
    case res::ControlKind::DropDownCombo:
      return new QComboBox(parent);
    case res::ControlKind::ListBox: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setUniformItemSizes(true);
      return list;
    }
    case res::ControlKind::LongListBox: {
      // Uniform item sizes: the view lays out any number of rows from the first one's size alone.
      auto* list = new QListView(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      list->setUniformItemSizes(true);
      return list;
    }
  }
  return nullptr;
}

// A combo's template height is that of its opened list; the closed box is as tall as the font needs.
void PlaceCombo(QComboBox* combo, const QRect& listRect) {
  const int boxHeight = std::min(combo->sizeHint().height(), listRect.height());
  combo->setGeometry(listRect.x(), listRect.y(), listRect.width(), boxHeight);
  const int itemHeight = std::max(1, combo->fontMetrics().height());
  combo->setMaxVisibleItems(std::max(1, (listRect.height() - boxHeight) / itemHeight));
}

// The width a label or a check box needs for its text; 0 for the other controls, which keep their
// rectangle's width. A one-line plain-text label's size hint is its text's bounding box, which the label
// measures once for its hint and twice more for its minimum size; one measurement does here.
int TextWidth(const QWidget& widget, res::ControlKind kind) {
  if (kind == res::ControlKind::CheckBox) return widget.sizeHint().width();
  if (kind != res::ControlKind::Static) return 0;
  const auto& label = static_cast<const QLabel&>(widget);
  if (Qt::mightBeRichText(label.text())) return label.sizeHint().width();
  constexpr int kUnbounded = 2000;
  const int flags = int(label.alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
  return label.fontMetrics().boundingRect(0, 0, kUnbounded, kUnbounded, flags, label.text()).width();
}

// Texts and boxes keep their place but never clip their own line: a control grows to the height its
// text needs, centred on its rectangle, and a check box or a label to the width of its text. A static text of
// several lines wraps as it does in a dialog.
void PlaceSingleLine(QWidget* widget, const QRect& rect, res::ControlKind kind) {
  const int lineHeight = widget->fontMetrics().height();
  auto* label = qobject_cast<QLabel*>(widget);
  if (label && rect.height() >= 2 * lineHeight) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget->setGeometry(rect);
    return;
  }
  // An edit or a check box keeps its rectangle's height: its neighbours stand right above and below it,
  // and what it would grow by is the CJK faces' line spacing, not ink.
  const bool keepsItsHeight = kind == res::ControlKind::Edit || kind == res::ControlKind::CheckBox;
  const int height = keepsItsHeight ? rect.height() : std::max(rect.height(), lineHeight);
  const int width = std::max(rect.width(), TextWidth(*widget, kind));
  widget->setGeometry(rect.x(), rect.y() + (rect.height() - height) / 2, width, height);
}

}  // namespace

void SetLabelText(QLabel& label, const QString& text) {
  label.setText(text);
  if (!label.wordWrap()) label.resize(std::max(label.width(), label.sizeHint().width()), label.height());
}

DialogControls BuildDialogControls(const res::DialogTemplate& dialog, QWidget* parent) {
  const QFont font = TemplateFont(dialog);
  parent->setFont(font);
  const DialogUnits units(font);

  DialogControls controls;
  for (const res::ControlTemplate& control : dialog.controls) {
    QWidget* widget = MakeControl(control, parent);
    controls.widgets_.append(widget);
    const QRect rect = units.Rect(control);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      PlaceCombo(combo, rect);
    } else if (control.kind == res::ControlKind::ListBox || control.kind == res::ControlKind::LongListBox ||
               control.kind == res::ControlKind::GroupBox || control.kind == res::ControlKind::Icon) {
      widget->setGeometry(rect);
    } else {
      PlaceSingleLine(widget, rect, control.kind);
    }
    if (control.id != res::kNoId) {
      widget->setObjectName(QString::number(control.id));
      controls.byId_.insert(control.id, widget);
    } else {
      widget->setFocusPolicy(Qt::NoFocus);
    }
    // Frames sit beneath the controls they frame and, like labels, let clicks through to them.
    if (control.kind == res::ControlKind::GroupBox) widget->lower();
    if (control.kind == res::ControlKind::GroupBox || control.kind == res::ControlKind::Static) {
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
  }
  // Template order is the tab order.
  QWidget* previous = nullptr;
  for (const res::ControlTemplate& control : dialog.controls) {
    QWidget* widget = controls.byId_.value(control.id);
    if (!widget) continue;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  controls.size_ = QSize(units.X(dialog.width), units.Y(dialog.height));
  return controls;
}

}  // namespace vordane
