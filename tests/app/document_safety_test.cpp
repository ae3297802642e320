// What the user typed reaches the file through every command that saves or leaves the document, a
// refused character stops those commands, and the Edit menu takes edits back and does them again.

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include "editor/editor_view.h"
#include "specset/spec_file.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/typing.h"

namespace vordane::test {
namespace {

using namespace command;

class DocumentSafetyTest : public ShellTest {
 protected:
  // Finds a control of the form by its numeric id. The callers cast the result statically, so the
  // id has to belong to a control of the type they name.
  QWidget* Control(int id) { return app_->view()->controls().widget(id); }
  QPlainTextEdit* Comment() { return static_cast<QPlainTextEdit*>(Control(1078)); }

  // Typing goes to the end of the text already there, so " typed" turns the example file's "x"
  // into "x typed".
  void TypeComment(const QString& text) {
    Comment()->setFocus();
    Comment()->moveCursor(QTextCursor::End);
    TypeText(Comment(), text);
  }

  // The comment of the first model as the file at `path` holds it.
  std::string StoredComment(const QString& path) {
    SpecSet set;
    // This is EXPECT because a fatal assertion cannot be used in a function that returns a value.
    // Comparing with Ok also rejects CommentsUnread, which would otherwise pass as an empty
    // comment.
    EXPECT_EQ(LoadSpecFile(ReadFile(path), set), SpecLoadResult::Ok);
    return set.models[0].comment;
  }

  // The File menu's recent-file entry `index`, as the user picks it.
  void PickRecentFile(int index) {
    QList<QAction*> entries;
    for (QAction* action : frame().fileMenu()->actions()) {
      // The entries are told from the menu's other actions by their status tip, and hidden ones
      // are skipped, so `index` counts what the user sees.
      if (action->isVisible() && action->statusTip() == QString::fromUtf8("指定のファイルを開く"))
        entries.append(action);
    }
    // Guards the indexing below. A failure ends only this helper, not the test that called it.
    ASSERT_LT(index, entries.size());
    entries[index]->trigger();
  }

  void Drop(const QString& path) {
    frame().show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // A drop is preceded by a drag-enter event, so both are sent in that order. sendEvent returns
    // after the event is handled, so `data` on the stack lives long enough for both.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &drop);
  }

  // Starts on `first` after opening `other`, so that `other` is the second recent file.
  void StartOn(const QString& first, const QString& other) {
    Start();
    for (const QString& path : {other, first}) {
      // The answer is queued before the command runs, because the file prompt takes it while
      // Trigger is still at work.
      prompts_.openFileAnswers.push_back(path);
      Trigger(kFileOpen);
    }
    ASSERT_EQ(app_->document().pathName(), first);
  }
};

// Runs each command on a fresh program with a comment that was typed but not otherwise confirmed,
// then reads the first file back from disk.
TEST_F(DocumentSafetyTest, ATypedCommentReachesTheFileThroughEveryCommand) {
  struct Case {
    const char* what;
    bool asks;  // the save question comes first
    std::function<void(const QString& other)> command;
  };
  // Each command gets the path of the second file; those that need no path ignore it. The
  // recent-file case picks entry 1, where StartOn has put that same file.
  const Case cases[] = {
      {"save", false, [this](const QString&) { Trigger(kFileSave); }},
      {"new", true, [this](const QString&) { Trigger(kFileNew); }},
      {"open", true,
       [this](const QString& other) {
         prompts_.openFileAnswers.push_back(other);
         Trigger(kFileOpen);
       }},
      {"recent file", true, [this](const QString&) { PickRecentFile(1); }},
      {"drop", true, [this](const QString& other) { Drop(other); }},
      {"exit", true, [this](const QString&) { Trigger(kAppExit); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The program of the case before is closed first, then prompts and files are renewed. Without
    // that, a saved comment or an unused answer would carry over into the next case.
    app_.reset();
    prompts_ = FakePrompts();
    const QString first = WriteFile(QStringLiteral("first.vrx2022"), WorkedExampleBytes());
    const QString other = WriteFile(QStringLiteral("other.vrx2022"), WorkedExampleBytes());
    // A fatal failure inside StartOn returns only from StartOn, so it is checked here to end the
    // test.
    ASSERT_NO_FATAL_FAILURE(StartOn(first, other));

    TypeComment(QStringLiteral(" typed"));
    // The modified mark has to appear from the typing alone, before a command is given.
    EXPECT_EQ(Caption(), QString::fromUtf8("first.vrx2022* - set_vordane2022"));
    if (c.asks) prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::Yes);
    c.command(other);

    // The first file is the one to check even when the command has moved on to another document,
    // since the edit belongs there.
    EXPECT_EQ(StoredComment(first), "x typed");
    // Leaving the document asks exactly once, and a plain save asks nothing.
    EXPECT_EQ(prompts_.log.filter(QStringLiteral("yesnocancel")).size(), c.asks ? 1 : 0);
    EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QLatin1Char('|')).toStdString();
  }
}

// Values typed into a step field and the name, without 更新: every command that saves or leaves the
// document asks about them first. はい takes them in (and the document is then saved or asked about),
// いいえ drops them, キャンセル stops the command with the typed values still there.
TEST_F(DocumentSafetyTest, TypedValuesAreTakenInOrDroppedOnlyAfterTheQuestion) {
  const QString typedQuestion = QString::fromUtf8("yesnocancel: 更新されていない変更があります。更新しますか?");
  const QString saveQuestion = QString::fromUtf8("yesnocancel: first.vrx2022 への変更を保存しますか?");
  struct Command {
    const char* what;
    bool leaves;  // the document is left: the save question follows a take-in
    std::function<void(const QString& other)> run;
  };
  // Declared outside the loop because the "save as" command captures it by reference.
  const QString savedAs = dir_.filePath(QStringLiteral("saved-as.vrx2022"));
  const Command commands[] = {
      {"save", false, [this](const QString&) { Trigger(kFileSave); }},
      {"save as", false,
       [&](const QString&) {
         prompts_.saveFileAnswers.push_back(savedAs);
         Trigger(kFileSaveAs);
       }},
      {"new", true, [this](const QString&) { Trigger(kFileNew); }},
      {"open", true,
       [this](const QString& other) {
         prompts_.openFileAnswers.push_back(other);
         Trigger(kFileOpen);
       }},
      {"recent file", true, [this](const QString&) { PickRecentFile(1); }},
      {"drop", true, [this](const QString& other) { Drop(other); }},
      {"hand-over", true,
       [this](const QString& other) {
         app_->OpenHandedOverFile(other);
         // Runs the events still pending, so that the checks see the outcome of the hand-over.
         QCoreApplication::processEvents();
       }},
      {"exit", true, [this](const QString&) { Trigger(kAppExit); }},
  };
  for (const Command& command : commands) {
    // Eight commands with three answers each make 24 rounds, each with its own program and files.
    for (const Prompts::SaveChoice answer :
         {Prompts::SaveChoice::Yes, Prompts::SaveChoice::No, Prompts::SaveChoice::Cancel}) {
      SCOPED_TRACE(std::string(command.what) + " answered " + std::to_string(static_cast<int>(answer)));
      app_.reset();
      prompts_ = FakePrompts();
      // A file left by an earlier "save as" round would break the check that Cancel writes none.
      QFile::remove(savedAs);
      const QString first = WriteFile(QStringLiteral("first.vrx2022"), WorkedExampleBytes());
      const QString other = WriteFile(QStringLiteral("other.vrx2022"), WorkedExampleBytes());
      ASSERT_NO_FATAL_FAILURE(StartOn(first, other));
      frame().show();
      auto* delay = static_cast<QLineEdit*>(Control(1031));
      auto* name = static_cast<QLineEdit*>(Control(1029));
      // Selecting everything first makes the typed text replace the old value instead of joining
      // it.
      delay->selectAll();
      TypeText(delay, QStringLiteral("777"));
      name->selectAll();
      TypeText(name, QStringLiteral("NEW"));
      // Drops what the opening of the two files logged, so that only the command's own prompts are
      // compared.
      prompts_.log.clear();
      // The second answer is for the save question. It is used only when the typed values were
      // taken in and the command leaves the document.
      prompts_.yesNoCancelAnswers = {answer, Prompts::SaveChoice::Yes};

      command.run(other);
      const bool takenIn = answer == Prompts::SaveChoice::Yes;
      QStringList questions = {typedQuestion};
      // After いいえ the document still equals its file, so there is nothing left to save and no
      // second question. The two saving commands write the file themselves and do not ask again.
      if (takenIn && command.leaves) questions.append(saveQuestion);
      EXPECT_EQ(prompts_.log.filter(QStringLiteral("yesnocancel: ")), questions);
      EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QLatin1Char('|')).toStdString();

      // Where the document went: the file it was saved to holds the typed values only after はい.
      const QString written = QString::fromUtf8(command.what) == QStringLiteral("save as") ? savedAs : first;
      // Cancel must leave everything as it was: no new file, the old bytes, the same document, the
      // typed text and the open window.
      if (answer == Prompts::SaveChoice::Cancel) {
        EXPECT_FALSE(QFile::exists(savedAs));
        EXPECT_EQ(ReadFile(first), WorkedExampleBytes());
        EXPECT_EQ(app_->document().pathName(), first);
        EXPECT_EQ(delay->text(), QStringLiteral("777")) << "the typed values stay for the user";
        EXPECT_EQ(name->text(), QStringLiteral("NEW"));
        EXPECT_TRUE(frame().isVisible());
        continue;
      }
      SpecSet stored;
      ASSERT_EQ(LoadSpecFile(ReadFile(written), stored), SpecLoadResult::Ok);
      // 500 and "AB" are the example file's own values, which must still be there after いいえ.
      EXPECT_EQ(stored.models[0].steps[0].delayMs, takenIn ? 777 : 500);
      EXPECT_EQ(stored.models[0].NameText(), takenIn ? "NEW" : "AB");
    }
  }
}

// A file without models opens as a document nothing can be typed into: it never shows the modified mark
// for edits that did not happen, and Save writes it as it is.
TEST_F(DocumentSafetyTest, ADocumentWithoutModelsStaysAsItIsAndSaves) {
  // These four bytes are a model count of zero as a little-endian int32. No model blocks or
  // comments follow, so this is a whole file, and storing it again gives the same four bytes.
  const std::vector<std::uint8_t> empty = {0, 0, 0, 0};
  const QString path = WriteFile(QStringLiteral("empty.vrx2022"), empty);
  Start(WithFile(path));
  auto* name = static_cast<QLineEdit*>(Control(1029));
  // Typing in the name, a button click and typing in the comment are tried in turn, and the
  // caption must show no mark after them.
  TypeText(name, QStringLiteral("NAME"));
  static_cast<QPushButton*>(Control(1039))->click();
  TypeComment(QStringLiteral("note"));
  EXPECT_EQ(Caption(), QString::fromUtf8("empty.vrx2022 - set_vordane2022"));
  Trigger(kFileSave);
  // An empty log means that saving brought up neither a warning nor a question.
  EXPECT_TRUE(prompts_.log.isEmpty()) << prompts_.log.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(ReadFile(path), empty);
  EXPECT_EQ(Caption(), QString::fromUtf8("empty.vrx2022 - set_vordane2022"));
}

// The comment goes straight from the edit to the new file, and the caption then carries the new
// name without the modified mark.
TEST_F(DocumentSafetyTest, SaveAsTakesTheTypedCommentToo) {
  const QString first = WriteFile(QStringLiteral("first.vrx2022"), WorkedExampleBytes());
  Start(WithFile(first));
  TypeComment(QStringLiteral("!"));
  const QString target = dir_.filePath(QStringLiteral("second.vrx2022"));
  prompts_.saveFileAnswers.push_back(target);
  Trigger(kFileSaveAs);
  EXPECT_EQ(StoredComment(target), "x!");
  EXPECT_EQ(Caption(), QString::fromUtf8("second.vrx2022 - set_vordane2022"));
}

// The euro sign has no Shift_JIS code, and comments are kept as Shift_JIS bytes. Each command must
// therefore stop with the typed text still in the edit, where the user can correct it.
TEST_F(DocumentSafetyTest, ARefusedCharacterStopsSavingAndLeaving) {
  struct Case {
    const char* what;
    int command;
  };
  for (const Case& c : {Case{"save", kFileSave}, Case{"save as", kFileSaveAs}, Case{"new", kFileNew},
                        Case{"open", kFileOpen}, Case{"exit", kAppExit}}) {
    SCOPED_TRACE(c.what);
    app_.reset();
    prompts_ = FakePrompts();
    const QString first = WriteFile(QStringLiteral("first.vrx2022"), WorkedExampleBytes());
    Start(WithFile(first));
    frame().show();
    TypeComment(QString::fromUtf8("€"));
    Trigger(c.command);
    // The whole log is compared, so the refusal has to come before a save question or a file
    // prompt. No answers are queued for this reason.
    EXPECT_EQ(prompts_.log, QStringList{QString::fromUtf8("warning: 「€」は使用できない文字です。")});
    EXPECT_EQ(ReadFile(first), WorkedExampleBytes());
    EXPECT_EQ(app_->document().pathName(), first);
    EXPECT_EQ(Comment()->toPlainText(), QString::fromUtf8("x€"));
    EXPECT_TRUE(frame().isVisible());
  }
}

TEST_F(DocumentSafetyTest, EditMenuUndoesAndRedoesAndTheCaptionFollows) {
  const QString first = WriteFile(QStringLiteral("first.vrx2022"), WorkedExampleBytes());
  Start(WithFile(first));
  QAction* undo = frame().action(kEditUndo);
  QAction* redo = frame().action(kEditRedo);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));

  auto* delay = static_cast<QLineEdit*>(Control(1031));
  // Setting the text alone changes only the field; the click on 1034 takes it into the document as
  // one edit that can be undone.
  delay->setText(QStringLiteral("750"));
  static_cast<QPushButton*>(Control(1034))->click();
  EXPECT_EQ(app_->document().models[0].steps[0].delayMs, 750);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(Caption(), QString::fromUtf8("first.vrx2022* - set_vordane2022"));

  undo->trigger();
  EXPECT_NE(app_->document().models[0].steps[0].delayMs, 750);
  // Undoing back to the state that was opened also removes the modified mark, so the mark follows
  // the position in the history and not the mere fact of an edit.
  EXPECT_EQ(Caption(), QString::fromUtf8("first.vrx2022 - set_vordane2022"));
  EXPECT_TRUE(redo->isEnabled());
  redo->trigger();
  EXPECT_EQ(app_->document().models[0].steps[0].delayMs, 750);

  // Saved here: this is the clean state, and undoing past it is a modification again.
  Trigger(kFileSave);
  EXPECT_EQ(Caption(), QString::fromUtf8("first.vrx2022 - set_vordane2022"));
  undo->trigger();
  EXPECT_EQ(Caption(), QString::fromUtf8("first.vrx2022* - set_vordane2022"));
  // Cancel ends the new-file command at the question. The single question shows that a document
  // undone past its last save counts as modified.
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::Cancel);
  Trigger(kFileNew);
  EXPECT_EQ(prompts_.log.filter(QStringLiteral("yesnocancel")).size(), 1);
}

TEST_F(DocumentSafetyTest, CtrlZInAFocusedEditUndoesTheTypingThere) {
  const QString first = WriteFile(QStringLiteral("first.vrx2022"), WorkedExampleBytes());
  Start(WithFile(first));
  frame().show();
  frame().activateWindow();
  // Key presses and shortcuts depend on the active window and its focus, so the test waits until
  // the window really is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  auto* delay = static_cast<QLineEdit*>(Control(1031));
  delay->setText(QStringLiteral("750"));
  // Puts one edit into the document's own history, which a Ctrl+Z handled by the wrong target
  // would take back.
  static_cast<QPushButton*>(Control(1034))->click();

  auto* name = static_cast<QLineEdit*>(Control(1029));
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("NEW"));
  // The keys go to the focused name edit. They must undo its typing and leave the document's 750
  // alone, although the Edit menu's undo has the same shortcut.
  QTest::keySequence(name, QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_NE(name->text(), QStringLiteral("NEW")) << "the edit's own undo";
  EXPECT_EQ(app_->document().models[0].steps[0].delayMs, 750) << "the document's edit stays";
}

}  // namespace
}  // namespace vordane::test
