/*
 * Drives the file commands (New, Open, Save, Save As, Exit, recent entries, drops and the start
 * options) against a running shell and checks documents, captions and bytes on disk. Dialogs are
 * answered by prompts_: a test queues its answers first, triggers a command, then reads the log,
 * the warnings and the file requests that were recorded. The answers must be queued before the
 * trigger, since the dialogs are answered while the command runs. Loops that start the shell
 * several times put a new FakePrompts in place first, so that nothing recorded by one pass counts
 * in the next.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <sys/stat.h>

#include "app/demo_device.h"
#include "archive/archive_url.h"
#include "logviewer/chosen_archive.h"
#include "ui/settings_keys.h"
#include "editor/editor_view.h"
#include "specset/spec_file.h"
#include "tests/app/shell_fixture.h"

namespace vordane::test {
namespace {

using namespace command;

// The warning expected for a spec file cut short, here to 50 or to 30 bytes.
const QString kUnexpectedFormat = QString::fromUtf8("予期しないファイル形式です。");

// Reads the list from the settings and not from the menu, so a test sees what the next run will
// find. Entries are numbered from File1. The loop looks two places past the ten that the list may
// hold, so a list grown to 11 or 12 shows up. Empty places are skipped, which keeps the order but
// hides gaps.
QStringList StoredRecentFiles() {
  QSettings settings = ApplicationSettings();
  settings.beginGroup(QStringLiteral("Recent File List"));
  QStringList files;
  for (int i = 1; i <= 12; ++i) {
    const QString value = settings.value(QStringLiteral("File%1").arg(i)).toString();
    if (!value.isEmpty()) files.append(value);
  }
  return files;
}

// Without a named archive a demo run goes to the demo archive. A named one wins over it, although
// options.demo is still set at the second start.
TEST_F(ShellTest, TheDemoDeviceKeepsItsRecordsToAnArchiveOfItsOwn) {
  StartOptions options;
  options.demo = true;
  Start(options);
  EXPECT_EQ(ChosenArchiveUrl(), DemoArchiveUrl());
  EXPECT_NE(ChosenArchiveUrl(), DefaultArchiveUrl());
  app_.reset();
  // The session's archive is set through a free function and not through app_, so ending the first
  // run is not relied on to clear it. It is cleared here for the second run, and at the end for
  // whatever runs next in this process.
  SetSessionArchiveUrl({});
  options.archive = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("named.sqlite"));
  Start(options);
  EXPECT_EQ(ChosenArchiveUrl(), options.archive);
  SetSessionArchiveUrl({});
}

// With a device linked, the three controls must stay enabled while New and Open replace the
// document under them.
TEST_F(ShellTest, TheDeviceGatesFollowTheLinkThroughNewAndOpen) {
  QString error;
  const std::unique_ptr<DemoDevice> demo = StartDemoDevice(&error);
  ASSERT_TRUE(demo) << error.toStdString();
  Start({}, demo->MakeFinder());
  ASSERT_TRUE(started_);
  // Gives the enabled states in the order of the ids, so a failed comparison shows which control
  // differs.
  const auto gates = [this] {
    std::vector<bool> open;
    for (const int id : {1035, 1043, 1077}) open.push_back(app_->view()->controls().widget(id)->isEnabled());
    return open;
  };
  ASSERT_EQ(gates(), (std::vector<bool>{true, true, true}));
  Trigger(kFileNew);
  EXPECT_EQ(gates(), (std::vector<bool>{true, true, true}));
  const QString example = WriteFile(QStringLiteral("example.vrx2022"), WorkedExampleBytes());
  prompts_.openFileAnswers.push_back(example);
  Trigger(kFileOpen);
  EXPECT_EQ(gates(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(app_->document().modelCount, 1);  // the file's models, not the device's
  EXPECT_EQ(app_->document().models[0].NameText(), "AB");
  EXPECT_TRUE(prompts_.warnings.isEmpty());

  // 装置と比較 reads the device and lists what differs; the document stays the file's.
  const SpecSet opened = app_->document();
  Trigger(kDeviceCompare);
  const QStringList shown = prompts_.log.filter(QStringLiteral("details: "));
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].endsWith(QString::fromUtf8("項目が違います（装置 → 編集中の内容）"))) << shown[0].toStdString();
  EXPECT_TRUE(prompts_.detailTexts.value(0).startsWith(QStringLiteral("#01 AB  "))) << prompts_.detailTexts.value(0).toStdString();
  // The cast narrows the comparison to the spec set itself, leaving out what else the document
  // carries.
  EXPECT_EQ(static_cast<const SpecSet&>(app_->document()), opened);
}

TEST_F(ShellTest, OpenThenSaveAsGivesBackTheSameBytes) {
  Start();
  const QString example = WriteFile(QStringLiteral("example.vrx2022"), WorkedExampleBytes());
  prompts_.openFileAnswers.push_back(example);
  Trigger(kFileOpen);
  EXPECT_EQ(Caption(), QString::fromUtf8("example.vrx2022 - set_vordane2022"));
  EXPECT_EQ(app_->document().modelCount, 1);

  const QString copy = dir_.filePath(QStringLiteral("copy"));  // typed without an extension
  prompts_.saveFileAnswers.push_back(copy);
  Trigger(kFileSaveAs);
  // The name was typed as "copy", so the bytes are looked for under copy.vrx2022, the default
  // suffix added.
  EXPECT_EQ(ReadFile(copy + QStringLiteral(".vrx2022")), WorkedExampleBytes());
  EXPECT_EQ(Caption(), QString::fromUtf8("copy.vrx2022 - set_vordane2022"));
  EXPECT_TRUE(prompts_.warnings.isEmpty());

  // One request for Open and one for Save As, recorded in the order in which the dialogs came up.
  ASSERT_EQ(prompts_.fileRequests.size(), 2u);
  const FileDialogRequest& open = prompts_.fileRequests[0];
  EXPECT_EQ(open.title, QString::fromUtf8("開く"));
  EXPECT_EQ(open.filters, (QStringList{QStringLiteral("set_vordane2022 Files (*.vrx2022)"),
                                       QString::fromUtf8("すべてのファイル (*.*)")}));
  const FileDialogRequest& saveAs = prompts_.fileRequests[1];
  EXPECT_EQ(saveAs.title, QString::fromUtf8("名前を付けて保存"));
  // The proposal is the path the document had when the dialog opened, so it is example and not yet
  // the copy.
  EXPECT_EQ(saveAs.proposedName, example);
  EXPECT_EQ(saveAs.defaultSuffix, QStringLiteral("vrx2022"));

  // Save As onto a file that is there replaces it only after the question.
  prompts_.log.clear();
  // After the first Save As the document belongs to copy.vrx2022, so example is now another file
  // that already exists.
  prompts_.saveFileAnswers.push_back(example);
  prompts_.yesNoAnswers.push_back(true);
  app_->document().models[0].SetNameText("ZZ");
  Trigger(kFileSaveAs);
  EXPECT_EQ(prompts_.log,
            (QStringList{QStringLiteral("save"),
                         QString::fromUtf8("yesno: example.vrx2022 は既に存在します。\n上書きしますか?")}));
  // Offset 4 holds the first byte of the first model's name: 'Z' after "ZZ" here, and 'X' or 'C'
  // in the tests below that look at the same place.
  EXPECT_EQ(ReadFile(example).at(4), 'Z');
}

// Save without a file behind the document goes through the Save As dialog, with the untitled name
// and the suffix as its proposal.
TEST_F(ShellTest, SaveOfAnUntitledDocumentAsksForAName) {
  Start();
  const QString target = dir_.filePath(QStringLiteral("fresh.vrx2022"));
  prompts_.saveFileAnswers.push_back(target);
  Trigger(kFileSave);
  ASSERT_EQ(prompts_.fileRequests.size(), 1u);
  EXPECT_EQ(prompts_.fileRequests[0].proposedName, QString::fromUtf8("無題.vrx2022"));
  // A document nobody has edited is stored byte for byte as the fixture holds it.
  EXPECT_EQ(ReadFile(target), ReadFixture("twenty_empty.vrx2022"));

  // Now the document has its file: Save writes it without a dialog.
  app_->document().models[0].SetNameText("X");
  Trigger(kFileSave);
  // The count is still the 1 of the first save, so the second one opened no dialog.
  EXPECT_EQ(prompts_.fileRequests.size(), 1u);
  EXPECT_EQ(ReadFile(target).at(4), 'X');
}

// New may discard edits only after No, or after a Yes whose save went through. A Yes followed by a
// cancelled save dialog counts as Cancel: nothing is written and the document stays modified.
TEST_F(ShellTest, ModifiedDocumentAsksBeforeItIsDropped) {
  struct Case {
    const char* what;
    Prompts::SaveChoice answer;
    QString saveAsAnswer;  // the Save As dialog of the untitled document; empty: cancelled
    bool dropped;          // New went ahead
  };
  const QString target = dir_.filePath(QStringLiteral("saved.vrx2022"));
  const Case cases[] = {
      {"cancel", Prompts::SaveChoice::Cancel, {}, false},
      {"no", Prompts::SaveChoice::No, {}, true},
      {"yes, saved", Prompts::SaveChoice::Yes, target, true},
      {"yes, save dialog cancelled", Prompts::SaveChoice::Yes, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third case writes this file. Left in place, it would make the fourth case, which expects
    // no file, fail.
    QFile::remove(target);
    prompts_ = FakePrompts();
    Start();
    app_->document().models[0].SetNameText("edited");
    // The name is changed on the document directly and not through the edit field, so the test
    // raises the flag itself.
    app_->document().setModifiedFlag();
    prompts_.yesNoCancelAnswers.push_back(c.answer);
    if (c.answer == Prompts::SaveChoice::Yes) prompts_.saveFileAnswers.push_back(c.saveAsAnswer);

    Trigger(command::kFileNew);
    EXPECT_EQ(prompts_.log.value(0), QString::fromUtf8("yesnocancel: 無題 への変更を保存しますか?"));
    EXPECT_EQ(app_->document().isModified(), !c.dropped);
    // The file exists exactly where the case had a name for the save dialog.
    EXPECT_EQ(QFile::exists(target), !c.saveAsAnswer.isEmpty());
  }

  // A document with a file is named by its file and saved to it.
  prompts_ = FakePrompts();
  Start();
  const QString example = WriteFile(QStringLiteral("example.vrx2022"), WorkedExampleBytes());
  ASSERT_TRUE(app_->commands().OpenDocumentFile(example));
  app_->document().models[0].SetNameText("CD");
  app_->document().setModifiedFlag();
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::Yes);
  Trigger(command::kFileNew);
  // The question is the whole log. A save dialog would have added a "save" entry, as it does in
  // the Save As test.
  EXPECT_EQ(prompts_.log, QStringList{QString::fromUtf8("yesnocancel: example.vrx2022 への変更を保存しますか?")});
  EXPECT_EQ(ReadFile(example).at(4), 'C');
  EXPECT_EQ(Caption(), QString::fromUtf8("無題 - set_vordane2022"));
}

TEST_F(ShellTest, UnmodifiedDocumentIsDroppedWithoutAQuestion) {
  Start();
  const QString example = WriteFile(QStringLiteral("example.vrx2022"), WorkedExampleBytes());
  prompts_.openFileAnswers.push_back(example);
  Trigger(kFileOpen);
  Trigger(kFileNew);
  // The whole log is searched, because the Open dialog may have left entries of its own.
  EXPECT_FALSE(prompts_.log.join(QLatin1Char('\n')).contains(QStringLiteral("yesnocancel")));
  // New keeps the spec set in memory and forgets only the file.
  EXPECT_EQ(app_->document().modelCount, 1);
  EXPECT_EQ(Caption(), QString::fromUtf8("無題 - set_vordane2022"));
}

// A load that fails must leave the document as it was, both the spec set and the file it is named
// after. A loader that filled the document while still reading would break the comparison with
// before.
TEST_F(ShellTest, FailedOpenReportsAndKeepsTheDocument) {
  Start();
  const QString good = WriteFile(QStringLiteral("good.vrx2022"), WorkedExampleBytes());
  auto truncated = WorkedExampleBytes();
  truncated.resize(50);
  const QString bad = WriteFile(QStringLiteral("bad.vrx2022"), truncated);
  ASSERT_TRUE(app_->commands().OpenDocumentFile(good));
  const SpecSet before = app_->document();

  prompts_.openFileAnswers.push_back(bad);
  Trigger(kFileOpen);
  EXPECT_EQ(prompts_.warnings, QStringList{kUnexpectedFormat});
  EXPECT_EQ(static_cast<const SpecSet&>(app_->document()), before);
  EXPECT_EQ(Caption(), QString::fromUtf8("good.vrx2022 - set_vordane2022"));
}

// Files f0 to f11 are opened in turn and each is put in front, so opened[0] is f11 and opened[1]
// is f10. The first ten are f11 down to f2; f0 and f1 have fallen off the end.
TEST_F(ShellTest, RecentFilesKeepTenNewestFirstAndDropFilesThatFail) {
  Start();
  QStringList opened;
  for (int i = 0; i < 12; ++i) {
    const QString path = WriteFile(QStringLiteral("f%1.vrx2022").arg(i), WorkedExampleBytes());
    ASSERT_TRUE(app_->commands().OpenDocumentFile(path));
    opened.prepend(path);
  }
  EXPECT_EQ(StoredRecentFiles(), opened.mid(0, 10));
  const auto entries = frame().fileMenu()->actions();
  // Recent entries are told from the other items by the ampersand in front of their number, so
  // another item of this menu whose text began with one would be counted too.
  const auto recent =
      std::count_if(entries.begin(), entries.end(), [](QAction* a) { return a->text().startsWith(QLatin1Char('&')); });
  EXPECT_EQ(recent, 10);

  // Entry 2 (f10) is damaged meanwhile: choosing it reports the failure and removes it from the list.
  auto truncated = WorkedExampleBytes();
  truncated.resize(30);
  WriteFile(QStringLiteral("f10.vrx2022"), truncated);
  // The index counts from 0 while the menu counts from 1, so 1 means the second entry, f10.
  EXPECT_FALSE(app_->commands().OpenRecentFile(1));
  EXPECT_EQ(prompts_.warnings, QStringList{kUnexpectedFormat});
  EXPECT_FALSE(StoredRecentFiles().contains(opened[1]));
  // Ten less the damaged one: f1, pushed out earlier, does not come back to fill the place.
  EXPECT_EQ(StoredRecentFiles().size(), 9);

  // The list survives into the next run.
  Start();
  EXPECT_EQ(StoredRecentFiles().size(), 9);
  ASSERT_TRUE(app_->commands().OpenRecentFile(0));
  EXPECT_EQ(Caption(), QString::fromUtf8("f11.vrx2022 - set_vordane2022"));
}

// The file is loaded as part of starting. One that is missing makes the start itself fail, and the
// warning gives its full path.
TEST_F(ShellTest, FileOnTheCommandLine) {
  const QString good = WriteFile(QStringLiteral("start.vrx2022"), WorkedExampleBytes());
  Start(WithFile(good));
  EXPECT_TRUE(started_);
  EXPECT_EQ(Caption(), QString::fromUtf8("start.vrx2022 - set_vordane2022"));

  prompts_ = FakePrompts();
  const QString missing = dir_.filePath(QStringLiteral("missing.vrx2022"));
  Start(WithFile(missing));
  EXPECT_FALSE(started_);  // the program ends after the message
  EXPECT_EQ(prompts_.warnings, QStringList{missing + QString::fromUtf8(" が見つかりませんでした。")});
}

// The events are sent in the order a window system delivers them: a widget gets a drop only after
// it has accepted the drag, so the enter is checked first.
TEST_F(ShellTest, DroppedFileLoadsAsOpenDoes) {
  Start();
  frame().show();
  const QString example = WriteFile(QStringLiteral("dropped.vrx2022"), WorkedExampleBytes());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(example)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame(), &drop);
  EXPECT_EQ(Caption(), QString::fromUtf8("dropped.vrx2022 - set_vordane2022"));
}

TEST_F(ShellTest, FileDroppedOnAnEditFieldOpensAndLeavesTheFieldAlone) {
  Start();
  frame().show();
  const QString example = WriteFile(QStringLiteral("dropped.vrx2022"), WorkedExampleBytes());
  auto* comment = app_->view()->controls().get<QPlainTextEdit>(1078);
  auto* name = app_->view()->controls().get<QLineEdit>(1029);
  // A QPlainTextEdit receives its drags on its viewport, a QLineEdit on itself, so each case names
  // the widget to send to and how to read its text afterwards.
  const struct {
    const char* what;
    QWidget* target;  // where the window system delivers the drag
    std::function<QString()> text;
  } cases[] = {
      {"comment", comment->viewport(), [comment] { return comment->toPlainText(); }},
      {"name", name, [name] { return name->text(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New between the cases takes the caption back to untitled. Otherwise the second case would
    // pass on the caption left by the first.
    ASSERT_TRUE(app_->commands().FileNew());
    ASSERT_EQ(Caption(), QString::fromUtf8("無題 - set_vordane2022"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(example)});
    // The drag carries the address as text too. A field that handled the drop in its own way would
    // insert it, and the check for "dropped" in the field's text would find it.
    data.setText(QUrl::fromLocalFile(example).toString());
    const QPointF at = QRectF(c.target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Edit fields judge a drag again as it moves, so accepting the enter alone would not be
    // enough.
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.target, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.target, &drop);
    EXPECT_EQ(Caption(), QString::fromUtf8("dropped.vrx2022 - set_vordane2022"));
    EXPECT_FALSE(c.text().contains(QStringLiteral("dropped"))) << c.text().toStdString();
  }
}

// An entry leaves the list when its file fails to load, and not because the user backed out of the
// save question on the way there. In the two cancelled cases the file is never reached, so it has
// to stay listed.
TEST_F(ShellTest, RecentFileStaysListedUnlessItFailsToLoad) {
  struct Case {
    const char* what;
    Prompts::SaveChoice answer;  // to the save question of the modified untitled document
    bool damaged;                // the file no longer loads
    bool listed;                 // the entry is still in the list afterwards
  };
  const Case cases[] = {
      {"save question cancelled", Prompts::SaveChoice::Cancel, false, true},
      {"save as cancelled", Prompts::SaveChoice::Yes, false, true},
      {"opened", Prompts::SaveChoice::No, false, true},
      {"damaged", Prompts::SaveChoice::No, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QSettings settings = ApplicationSettings();
    // The list outlives a run, so it is emptied for each case; then entry 1 is sure to be this
    // case's file.
    settings.remove(QStringLiteral("Recent File List"));
    prompts_ = FakePrompts();
    Start();
    const QString recent = WriteFile(QStringLiteral("recent.vrx2022"), WorkedExampleBytes());
    ASSERT_TRUE(app_->commands().OpenDocumentFile(recent));
    // Opening put the file on the list. New and the flag then give a modified untitled document,
    // so choosing the entry has to ask first.
    ASSERT_TRUE(app_->commands().FileNew());
    app_->document().setModifiedFlag();
    if (c.damaged) WriteFile(QStringLiteral("recent.vrx2022"), {1, 2, 3});
    prompts_.yesNoCancelAnswers.push_back(c.answer);  // Yes leads to Save As, which is cancelled

    // Searches the menu afresh on every call, as the entry is expected to be gone after a failed
    // load and a kept pointer could dangle.
    const auto firstEntry = [this]() -> QAction* {
      for (QAction* action : frame().fileMenu()->actions()) {
        if (action->text().startsWith(QStringLiteral("&1"))) return action;
      }
      return nullptr;
    };
    ASSERT_TRUE(firstEntry());
    firstEntry()->trigger();
    // The stored list and the menu are checked separately, since either could be updated without
    // the other.
    EXPECT_EQ(StoredRecentFiles().contains(recent), c.listed);
    EXPECT_EQ(firstEntry() != nullptr, c.listed);
  }
}

TEST_F(ShellTest, ExitAsksWhileModifiedAndCancelKeepsTheWindow) {
  Start();
  frame().show();
  app_->document().setModifiedFlag();
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::Cancel);
  Trigger(kAppExit);
  EXPECT_TRUE(frame().isVisible());
  EXPECT_EQ(prompts_.log, QStringList{QString::fromUtf8("yesnocancel: 無題 への変更を保存しますか?")});

  // Cancel left the document modified, so the second Exit asks again. No then closes the window
  // without saving.
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::No);
  Trigger(kAppExit);
  EXPECT_FALSE(frame().isVisible());
}

}  // namespace
}  // namespace vordane::test

namespace vordane::test {
namespace {

// Both paths carry the right extension, so they have to be refused for what they are. The untitled
// document stays in place.
TEST_F(ShellTest, OpenRefusesWhatIsNoRegularFileAtOnce) {
  Start();
  const QString fifo = dir_.filePath(QStringLiteral("pipe.vrx2022"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
  const QString folder = dir_.filePath(QStringLiteral("folder.vrx2022"));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.vrx2022")));
  for (const QString& path : {fifo, folder}) {
    SCOPED_TRACE(path.toStdString());
    // The expected list holds one warning, so the one from the pass before has to go.
    prompts_.warnings.clear();
    prompts_.openFileAnswers.push_back(path);
    Trigger(kFileOpen);  // a FIFO without a writer used to hold the program here for good
    EXPECT_EQ(prompts_.warnings, QStringList{path + QString::fromUtf8(" へのアクセスは拒否されました。")});
    EXPECT_EQ(Caption(), QString::fromUtf8("無題 - set_vordane2022"));
  }
}

// Damage confined to the comments does not stop the file from opening, unlike the cut to 50 bytes
// above: the name AB is loaded, the comment comes out empty, and the warning tells what saving
// would do.
TEST_F(ShellTest, OpenSaysWhenTheCommentsCouldNotBeRead) {
  Start();
  auto bytes = WorkedExampleBytes();
  bytes.pop_back();  // the comment "x" loses its text byte
  prompts_.openFileAnswers.push_back(WriteFile(QStringLiteral("no-comment.vrx2022"), bytes));
  Trigger(kFileOpen);
  EXPECT_EQ(prompts_.warnings,
            QStringList{QString::fromUtf8("コメントを読み込めませんでした。保存するとコメントは空になります。")});
  EXPECT_EQ(Caption(), QString::fromUtf8("no-comment.vrx2022 - set_vordane2022"));
  EXPECT_EQ(app_->document().models[0].NameText(), "AB");
  EXPECT_EQ(app_->document().models[0].comment, "");
}

// The comment edit shows a comment with its line breaks; while the user does not touch it, Save writes
// the comment's own bytes, lone CR and LF included.
TEST_F(ShellTest, UntouchedCommentsKeepTheirBytesThroughOpenAndSave) {
  Start();
  SpecSet set = WorkedExampleSet();
  // Two models, so that both comments are stored: one with a lone CR, the other mixing a lone LF
  // with a CR LF pair.
  set.modelCount = 2;
  set.models[0].comment = "lone\rCR";
  set.models[1].comment = "lone\nLF\r\npair";
  const std::vector<std::uint8_t> file = StoreSpecFile(set);
  const QString path = WriteFile(QStringLiteral("comments.vrx2022"), file);
  prompts_.openFileAnswers.push_back(path);
  Trigger(kFileOpen);
  ASSERT_TRUE(prompts_.warnings.isEmpty());
  // No text is edited, only the flag is raised. QPlainTextEdit gives its text back with plain line
  // feeds, so writing what it shows would change both the lone CR and the pair.
  app_->document().setModifiedFlag();
  Trigger(kFileSave);
  EXPECT_TRUE(prompts_.warnings.isEmpty());
  EXPECT_EQ(ReadFile(path), file);
}

// The folder no/such does not exist, so the trace cannot be created. Unlike a missing document on
// the command line, that costs a warning and the program still starts.
TEST_F(ShellTest, TraceFileThatCannotBeMadeIsReportedWithItsReason) {
  StartOptions options;
  options.trace = dir_.filePath(QStringLiteral("no/such/trace.txt"));
  Start(options);
  EXPECT_TRUE(started_);
  EXPECT_EQ(prompts_.warnings, QStringList{options.trace + QString::fromUtf8(" が見つかりませんでした。")});
}

}  // namespace
}  // namespace vordane::test
