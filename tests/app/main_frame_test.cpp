/*
 * Checks the main window from outside: its menus, bars, tips, settings, history window and message
 * boxes. Actions are fetched by command id or, in the history test, by their visible menu text,
 * then triggered, and the effect is read from the widgets, the view or the recorded prompts.
 * Remembered choices are tested by ending app_ and starting again, so the second run can know them
 * from the stored settings alone. Those tests remove their key first, to see the default, and
 * again at the end, to leave nothing for other tests.
 */
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/about_dialog.h"
#include "app/sheet_commands.h"
#include "ui/settings_keys.h"
#include "editor/editor_view.h"
#include "history/history_window.h"
#include "archive/archive.h"
#include "tests/app/shell_fixture.h"

namespace vordane::test {
namespace {

using namespace command;

TEST_F(ShellTest, StartsUntitledInAFixedSizeWindow) {
  Start();
  ASSERT_TRUE(started_);
  EXPECT_EQ(Caption(), QString::fromUtf8("無題 - set_vordane2022"));
  // Equal minimum and maximum sizes are what fixes the window, so the maximize button has to be
  // gone while minimizing stays possible.
  EXPECT_EQ(frame().minimumSize(), frame().maximumSize());
  EXPECT_FALSE(frame().windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(frame().windowFlags() & Qt::WindowMinimizeButtonHint);
  // The status bar shows the ready text while nothing else is shown.
  const auto labels = frame().statusBar()->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](QLabel* label) { return label->text() == QString::fromUtf8("レディ"); }));
}

// Follows the choice through three runs: on by default, turned off and still off in the second,
// turned on again and on in the third. The menu's check mark and the view's own flag are both
// looked at, because the view's flag has to follow the menu.
TEST_F(ShellTest, DeviceMenuRescansAndRemembersVerifyAfterWrite) {
  ApplicationSettings().remove(kVerifyAfterWriteKey);
  Start();
  EXPECT_EQ(frame().action(kDeviceRescan)->text(), QString::fromUtf8("装置を再検索(&R)"));
  QAction* verify = frame().action(kDeviceVerifyAfterWrite);
  EXPECT_EQ(verify->text(), QString::fromUtf8("書き込み後に照合(&V)"));
  EXPECT_TRUE(verify->isChecked()) << "on unless turned off: an acknowledgement is no proof";
  EXPECT_TRUE(app_->view()->verifyAfterWrite);

  // No device to be found: the rescan says so.
  Trigger(kDeviceRescan);
  EXPECT_EQ(prompts_.warnings, QStringList{QString::fromUtf8("装置が見つかりませんでした。")});

  Trigger(kDeviceVerifyAfterWrite);
  EXPECT_FALSE(app_->view()->verifyAfterWrite);
  // The first run is ended before the next start, so that its state cannot pass for a remembered
  // one.
  app_.reset();
  Start();
  EXPECT_FALSE(frame().action(kDeviceVerifyAfterWrite)->isChecked()) << "turned off, and remembered";
  EXPECT_FALSE(app_->view()->verifyAfterWrite);
  Trigger(kDeviceVerifyAfterWrite);
  app_.reset();
  Start();
  EXPECT_TRUE(app_->view()->verifyAfterWrite);
  ApplicationSettings().remove(kVerifyAfterWriteKey);
}

// 装置 → 新しい記録だけ読む is on until the user turns it off, and the choice is remembered.
TEST_F(ShellTest, DeviceMenuRemembersReadNewRecordsOnly) {
  ApplicationSettings().remove(kReadNewRecordsOnlyKey);
  Start();
  QAction* newOnly = frame().action(kDeviceReadNewRecordsOnly);
  ASSERT_NE(newOnly, nullptr);
  EXPECT_EQ(newOnly->text(), QString::fromUtf8("新しい記録だけ読む(&N)"));
  EXPECT_TRUE(newOnly->isCheckable());
  EXPECT_TRUE(newOnly->isChecked());
  Trigger(kDeviceReadNewRecordsOnly);
  // The fallback is true, so a false here can only have come from a stored value.
  EXPECT_FALSE(ApplicationSettings().value(kReadNewRecordsOnlyKey, true).toBool());
  app_.reset();
  Start();
  EXPECT_FALSE(frame().action(kDeviceReadNewRecordsOnly)->isChecked());
  ApplicationSettings().remove(kReadNewRecordsOnlyKey);
}

// The edit actions exist and keep their places in the tool bar, but stay disabled; the file and
// about commands are enabled from the start.
TEST_F(ShellTest, EditCommandsAndTheirButtonsAreAlwaysDisabled) {
  Start();
  for (const int id : {kEditUndo, kEditCut, kEditCopy, kEditPaste}) {
    SCOPED_TRACE(id);
    ASSERT_NE(frame().action(id), nullptr);
    EXPECT_FALSE(frame().action(id)->isEnabled());
  }
  for (const int id : {kFileNew, kFileOpen, kFileSave, kFileExportSheetPdf, kAppAbout}) {
    EXPECT_TRUE(frame().action(id)->isEnabled());
  }
  // Print opens the print preview where the build can print; elsewhere its tip says to go by PDF.
  QAction* print = frame().action(kFilePrint);
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->isEnabled(), kCanPrintSheet);
  EXPECT_EQ(print->statusTip().contains(QString::fromUtf8("PDF に書き出して")), !kCanPrintSheet);
  EXPECT_TRUE(frame().fileMenu()->actions().contains(print));
  // The tool bar holds New, Open, Save, Cut, Copy, Paste, Print and About in this order.
  QList<int> order;
  for (QAction* action : frame().toolBar()->actions()) {
    // Each action carries its command id as data. Separators are left out because they stand for
    // no command.
    if (!action->isSeparator()) order.append(action->data().toInt());
  }
  EXPECT_EQ(order,
            (QList<int>{kFileNew, kFileOpen, kFileSave, kEditCut, kEditCopy, kEditPaste, kFilePrint, kAppAbout}));
}

TEST_F(ShellTest, ViewItemsToggleTheBarsAndTheirCheckMarks) {
  Start();
  frame().show();
  for (const int id : {kViewToolBar, kViewStatusBar}) {
    SCOPED_TRACE(id);
    // The two branches have different pointer types, so one is cast to QWidget* and the other
    // converts to it.
    QWidget* bar = id == kViewToolBar ? static_cast<QWidget*>(frame().toolBar()) : frame().statusBar();
    QAction* toggle = frame().action(id);
    EXPECT_TRUE(toggle->isChecked());
    // Measured afresh for each bar, as the window must shrink without the bar and come back to
    // exactly this height with it.
    const int heightWithBar = frame().height();
    toggle->trigger();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_LT(frame().height(), heightWithBar);  // the fixed-size window follows its contents
    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(frame().height(), heightWithBar);
  }
}

// 表示 → 検査履歴 opens the history window over the archive the command line named; a second time
// shows the same window with what has been stored since.
TEST_F(ShellTest, HistoryItemOfTheViewMenuOpensTheArchiveOfTheCommandLine) {
  StartOptions options;
  options.archive = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("plant.sqlite"));
  QString error;
  // The test keeps its own handle on the archive the application will open, so it can add records
  // while the window is up.
  std::unique_ptr<Archive> archive = Archive::Open(options.archive, &error);
  ASSERT_TRUE(archive) << error.toStdString();
  LogRecord record;
  record.year = 43;
  record.month = 4;
  record.day = 1;
  ASSERT_TRUE(archive->Store(QStringLiteral("LINE-1"), std::vector<LogRecord>{record}).ok);
  Start(options);
  ASSERT_TRUE(started_);
  QMenu* view = nullptr;
  // The menu and its items are found by their full text, mnemonic included, so renaming one fails
  // the ASSERT_TRUE after its loop.
  for (QAction* menu : frame().menuBar()->actions()) {
    if (menu->text() == QString::fromUtf8("表示(&V)")) view = menu->menu();
  }
  ASSERT_TRUE(view);
  QAction* history = nullptr;
  for (QAction* item : view->actions()) {
    if (item->text() == QString::fromUtf8("検査履歴(&H)...")) history = item;
  }
  ASSERT_TRUE(history);
  history->trigger();
  HistoryWindow* window = app_->historyWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  // One record stored, so one of one is shown; the rest of the line is left unchecked.
  EXPECT_TRUE(window->summary()->text().startsWith(QString::fromUtf8("1 件中 1 件を表示")))
      << window->summary()->text().toStdString();
  // Another day makes it a second record beside the first, and the counts go from 1 to 2.
  record.day = 2;
  ASSERT_TRUE(archive->Store(QStringLiteral("LINE-1"), std::vector<LogRecord>{record}).ok);
  // Hidden and not destroyed: the second trigger has to bring back the same window and read the
  // archive again, or the summary would still say 1.
  window->hide();
  history->trigger();
  EXPECT_EQ(app_->historyWindow(), window);
  EXPECT_TRUE(window->summary()->text().startsWith(QString::fromUtf8("2 件中 2 件を表示")))
      << window->summary()->text().toStdString();
  EXPECT_TRUE(prompts_.warnings.isEmpty());
  // The check of the same archive, beside it in the menu: every record read, nothing found.
  QAction* check = nullptr;
  for (QAction* item : view->actions()) {
    if (item->text() == QString::fromUtf8("検査履歴の点検(&C)...")) check = item;
  }
  ASSERT_TRUE(check);
  check->trigger();
  EXPECT_TRUE(prompts_.log.contains(QString::fromUtf8("details: 検査履歴を点検しました。問題はありません。")))
      << prompts_.log.join(QStringLiteral("; ")).toStdString();
  // The report counts the same 2 records that the window showed.
  EXPECT_TRUE(prompts_.detailTexts.value(0).startsWith(QString::fromUtf8("記録 2 件、"))) << prompts_.detailTexts.value(0).toStdString();
}

TEST_F(ShellTest, CommandsCarryTheirPromptsAndToolTips) {
  Start();
  struct Case {
    int id;
    const char* prompt;
    const char* toolTip;
  };
  const Case cases[] = {
      {kFileNew, "新規にファイルを作成", "新規ファイル"},
      {kFileSaveAs, "作業中のファイルを新しい名前で保存", "名前をつけて保存"},
      {kEditCopy, "選択範囲をコピーしてクリップボードに保存", "保存"},
      {kAppAbout, "プログラム情報、バージョン、著作権を表示します。", "バージョン情報"},
      {kViewStatusBar, "ステータス バーの 表示/非表示", "ステータス バーの表示切り替え"},
      // A backslash, not a line feed: the whole text is the prompt.
      {kAppExit, "アプリケーションを終了し、ファイルの保存を指示\\終了", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(frame().action(c.id)->statusTip(), QString::fromUtf8(c.prompt));
    // An empty text means that the tool tip is not checked. QAction makes one up from its own text
    // when none is set, so comparing with "" would fail.
    if (*c.toolTip) {
      EXPECT_EQ(frame().action(c.id)->toolTip(), QString::fromUtf8(c.toolTip));
    }
  }
  EXPECT_EQ(frame().action(kFileOpen)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  // Paste is expected to answer to two key combinations, so shortcuts() is asked and not
  // shortcut(), which gives just the first.
  EXPECT_EQ(frame().action(kEditPaste)->shortcuts().size(), 2);
}

TEST_F(ShellTest, StandardButtonsSpeakJapanese) {
  Start();
  // The box is the test's own and is given no button texts, so the Japanese has to come from Qt's
  // standard buttons as the running application has them. Only the start is compared, as a
  // mnemonic may follow the word.
  QMessageBox box(QMessageBox::Question, QStringLiteral("set_vordane2022"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QString::fromUtf8("はい")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QString::fromUtf8("いいえ")));
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QString::fromUtf8("キャンセル")));
}

TEST_F(ShellTest, AboutBoxShowsVersionAndIcon) {
  Start();
  QStringList texts;
  // Runs while the dialog is up. The label texts are copied out here, since the dialog may be gone
  // once Trigger returns.
  prompts_.onModal = [&](QDialog& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts.append(label->text());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  };
  Trigger(kAppAbout);
  EXPECT_EQ(prompts_.log, QStringList{QString::fromUtf8("modal: バージョン情報 set_vordane2022")});
  EXPECT_TRUE(texts.contains(QStringLiteral("set_vordane2022, Version 1.9.1")));
  // The version line contains 2022 through the program's name, so it is ruled out: some other
  // label has to show 2022 as well.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
    return t.contains(QStringLiteral("2022")) && t != QStringLiteral("set_vordane2022, Version 1.9.1");
  }));
}

}  // namespace
}  // namespace vordane::test
