// Outside text (a device's name, a file's path) is shown as the characters it holds: the templates'
// labels and every message box take it as plain text, never as markup.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "res/dialog_template.h"
#include "ui/dialog_builder.h"
#include "ui/prompts.h"

namespace vordane::test {
namespace {

const QString kMarkup = QStringLiteral("<h1>BIG</h1><img src=\"/etc/passwd\">");

TEST(PlainText, EveryLabelOfEveryTemplateShowsItsTextAsIs) {
  for (const res::DialogTemplate* dialog :
       {&res::AboutDialogTemplate(), &res::EditorFormTemplate(), &res::LogViewerDialogTemplate()}) {
    SCOPED_TRACE(dialog->id);
    QWidget form;
    const DialogControls controls = BuildDialogControls(*dialog, &form);
    for (QWidget* widget : controls.widgets()) {
      auto* label = qobject_cast<QLabel*>(widget);
      if (!label || !label->pixmap().isNull()) continue;
      SetLabelText(*label, kMarkup);
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
  }
}

// What the message box on screen shows, read while it is open; it is then closed.
struct Shown {
  Qt::TextFormat format = Qt::AutoText;
  QString text;
};

TEST(PlainText, MessageBoxesShowTheirTextAsIs) {
  WidgetPrompts prompts;
  const std::function<void(Prompts&)> asks[] = {
      [](Prompts& p) { p.ShowWarning(nullptr, kMarkup); },
      [](Prompts& p) { p.AskOkCancel(nullptr, kMarkup); },
      [](Prompts& p) { p.AskYesNoCancel(nullptr, kMarkup); },
      [](Prompts& p) { p.AskYesNo(nullptr, kMarkup); },
  };
  for (const auto& ask : asks) {
    Shown shown;
    QTimer::singleShot(0, [&shown] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown = {box->textFormat(), box->text()};
      box->reject();
    });
    ask(prompts);
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.text, kMarkup);
  }
}

}  // namespace
}  // namespace vordane::test
