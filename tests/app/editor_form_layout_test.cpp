#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionGroupBox>

#include "ui/form_fonts.h"
#include "editor/editor_view.h"
#include "res/dialog_template.h"
#include "tests/app/shell_fixture.h"

namespace vordane::test {
namespace {

TEST_F(ShellTest, EditorFormHasEveryControlOfItsTemplateInPlace) {
  Start();
  const DialogControls& controls = app_->view()->controls();
  const res::DialogTemplate& form = res::EditorFormTemplate();
  int numbered = 0;
  for (const res::ControlTemplate& control : form.controls) {
    if (control.id == res::kNoId) continue;
    ++numbered;
    SCOPED_TRACE(control.id);
    QWidget* widget = controls.widget(control.id);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisibleTo(app_->view()));
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(control.text));
    }
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      EXPECT_EQ(box->text(), QString::fromUtf8(control.text));
    }
  }
  EXPECT_EQ(numbered, 81);
  // Kinds the views rely on.
  EXPECT_NE(controls.get<QComboBox>(1001), nullptr);
  EXPECT_NE(controls.get<QListWidget>(1002), nullptr);
  EXPECT_NE(controls.get<QLineEdit>(1029), nullptr);
  EXPECT_EQ(controls.get<QLabel>(1000)->text(), QStringLiteral("-------------------------"));
  EXPECT_EQ(controls.get<QLabel>(1073)->text(), QString::fromUtf8("参照規格値"));

  // Dialog units keep the template's geometry: 1079 stands right of the comment box, the reference
  // step list right of the editor's, the IN check boxes one above the other.
  const auto rect = [&](int id) { return controls.widget(id)->geometry(); };
  EXPECT_GT(rect(1079).left(), rect(1078).right());
  EXPECT_GT(rect(1044).left(), rect(1002).right());
  EXPECT_EQ(rect(1044).size(), rect(1002).size());
  for (int id = 1004; id <= 1011; ++id) EXPECT_GT(rect(id).top(), rect(id - 1).top());
  EXPECT_EQ(app_->view()->size(), controls.size());
  EXPECT_GT(controls.size().width(), controls.size().height());  // 513 x 421 units
}

// Every control stands on its template rectangle, converted with the form font's dialog units (a
// quarter of the Latin letters' average width, an eighth of the font's pixel size). A one-line text is as
// tall as its line needs, centred on its rectangle; a label or a check box as wide as its own size hint
// asks, if that is wider than its rectangle.
TEST_F(ShellTest, EveryControlStandsOnItsTemplateRectangle) {
  Start();
  const DialogControls& controls = app_->view()->controls();
  const res::DialogTemplate& form = res::EditorFormTemplate();
  const QFont font = TemplateFont(form);
  const int letters =
      QFontMetrics(font).horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int charWidth = (letters / 26 + 1) / 2;
  const int charHeight = QFontInfo(font).pixelSize();
  ASSERT_GT(charWidth, 0);
  ASSERT_GT(charHeight, 0);
  const auto x = [&](int units) { return units * charWidth / 4; };
  const auto y = [&](int units) { return units * charHeight / 8; };
  EXPECT_EQ(controls.size(), QSize(x(form.width), y(form.height)));

  ASSERT_EQ(controls.widgets().size(), static_cast<qsizetype>(form.controls.size()));
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const res::ControlTemplate& control = form.controls[i];
    QWidget& widget = *controls.widgets()[static_cast<qsizetype>(i)];
    SCOPED_TRACE(testing::Message() << "control " << i << " id " << control.id << " \"" << control.text << "\"");
    const QRect cell(x(control.x), y(control.y), x(control.x + control.width) - x(control.x),
                     y(control.y + control.height) - y(control.y));
    const QRect actual = widget.geometry();
    const int lineHeight = widget.fontMetrics().height();
    const int lineTall = std::max(cell.height(), lineHeight);
    const QRect centredLine(cell.x(), cell.y() + (cell.height() - lineTall) / 2, cell.width(), lineTall);
    switch (control.kind) {
      case res::ControlKind::GroupBox:
      case res::ControlKind::Icon:
      case res::ControlKind::ListBox:
      case res::ControlKind::LongListBox:
      case res::ControlKind::Edit:
        EXPECT_EQ(actual, cell);
        break;
      case res::ControlKind::DropDownCombo:
        EXPECT_EQ(actual.topLeft(), cell.topLeft());
        EXPECT_EQ(actual.width(), cell.width());
        EXPECT_LE(actual.height(), cell.height());
        break;
      case res::ControlKind::CheckBox:
        EXPECT_EQ(actual.topLeft(), cell.topLeft());
        EXPECT_EQ(actual.height(), cell.height());
        EXPECT_EQ(actual.width(), std::max(cell.width(), widget.sizeHint().width()));
        break;
      case res::ControlKind::Static:
        if (cell.height() >= 2 * lineHeight) {
          EXPECT_EQ(actual, cell);
        } else {
          EXPECT_EQ(actual.topLeft(), centredLine.topLeft());
          EXPECT_EQ(actual.height(), centredLine.height());
          EXPECT_EQ(actual.width(), std::max(cell.width(), widget.sizeHint().width()));
        }
        break;
      case res::ControlKind::PushButton:
      case res::ControlKind::DefaultPushButton:
      case res::ControlKind::MultiLineEdit:
        EXPECT_EQ(actual, centredLine);
        break;
    }
  }
}

// Room a group box gives its title, as its style lays it out.
int TitleRoom(QGroupBox& box) {
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  option.rect = box.rect();
  return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box).width();
}

TEST_F(ShellTest, NoTextIsCutShort) {
  Start();
  QWidget& form = *app_->view();
  // Group box titles, "【注意事項】" among them, whose closing bracket has its ink far left of its advance.
  const QList<QGroupBox*> boxes = form.findChildren<QGroupBox*>();
  ASSERT_FALSE(boxes.isEmpty());
  for (QGroupBox* box : boxes) {
    SCOPED_TRACE(box->title().toStdString());
    EXPECT_GE(TitleRoom(*box), box->fontMetrics().horizontalAdvance(box->title()));
  }
  // One-line labels, also when the program sets a longer text than the template's later.
  QLabel& device = *app_->view()->controls().get<QLabel>(1000);
  const int templateWidth = device.width();
  SetLabelText(device, QString::fromUtf8("LED検査カウンタ LC-20 ver2.0 とても長い装置の名前"));
  EXPECT_GT(device.width(), templateWidth);
  SetLabelText(device, QStringLiteral("A"));
  EXPECT_GT(device.width(), templateWidth);  // widened once, it does not jump back
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label->wordWrap() || label->text().isEmpty()) continue;
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_GE(label->width(), label->sizeHint().width());
  }
}

TEST_F(ShellTest, TabOrderFollowsTheTemplate) {
  Start();
  const DialogControls& controls = app_->view()->controls();
  // The next control that Tab reaches, passing over labels and the controls' own inner widgets.
  const auto nextTabStop = [&](int id) {
    QWidget* widget = controls.widget(id)->nextInFocusChain();
    while (widget && (widget->objectName().toInt() == 0 || !(widget->focusPolicy() & Qt::TabFocus))) {
      widget = widget->nextInFocusChain();
    }
    return widget ? widget->objectName().toInt() : 0;
  };
  EXPECT_EQ(nextTabStop(1001), 1002);
  EXPECT_EQ(nextTabStop(1003), 1004);
  EXPECT_EQ(nextTabStop(1078), 1079);
}

}  // namespace
}  // namespace vordane::test
