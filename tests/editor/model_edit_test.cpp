/*
 * Tests the commands that act on a whole model: the update of name and packing count, the taking
 * of a typed comment, copy and paste, and the CSV listing. Models go into the document before
 * Open; the tests then type into boxes, click, and compare what the document stores. Name and
 * count wait for button 1039 or Enter, while a typed comment is also taken by choosing a step or a
 * model and by the listing.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "tests/editor/editor_fixture.h"
#include "tests/support/typing.h"
#include "text/shift_jis.h"

namespace vordane::test {
namespace {

TEST_F(EditorTest, ModelUpdateTakesNameAndPackingCount) {
  document.models[0] = ModelWithSteps({1});
  Open();
  QSignalSpy status(view.get(), &EditorView::statusMessage);
  struct Case {
    QString typed;
    std::string stored;
    bool cut;  // the status bar says so
  };
  // Length is counted in Shift-JIS bytes, with room for 15. Twenty letters are cut to 15; seven
  // kana and "X" make 7 * 2 + 1 = 15 and fit; eight kana make 16 and are cut to 14, since a 15th
  // byte would be half a character.
  const Case cases[] = {
      {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNO", true},
      {QStringLiteral("100%"), "100%", false},
      // Seven double-byte characters and one letter fit; an eighth double-byte character is not split.
      {QString::fromUtf8("あいうえおかきX"),
       "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB"
       "X",
       false},
      {QString::fromUtf8("あいうえおかきく"), "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB", true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Edit(1029)->setText(c.typed);
    // Odd rounds type the count in full-width digits between spaces; both forms must store 24.
    Edit(1030)->setText(QString::fromUtf8(round++ % 2 ? " ２４ " : "24"));
    status.clear();
    Click(1039);
    EXPECT_EQ(document.models[0].NameText(), c.stored);
    EXPECT_EQ(document.models[0].packCount, 24);
    EXPECT_TRUE(Items(1001).value(0).startsWith(QStringLiteral("#01 ")));
    EXPECT_EQ(Combo(1001)->currentIndex(), 0);
    ASSERT_EQ(status.size(), c.cut ? 1 : 0);
    if (c.cut) {
      EXPECT_EQ(status[0][0].toString(), QString::fromUtf8("名前は 15 バイトまでです。「%1」として更新しました。")
                                             .arg(FromShiftJis(c.stored)));
    }
  }
  EXPECT_TRUE(document.isModified());
  EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(EditorTest, APackingCountThatIsNoNumberStopsTheModelUpdate) {
  ModelSpec model = ModelWithSteps({1});
  model.packCount = 48;
  model.name.fill('N');  // 16 bytes without a NUL: an untouched name keeps them all
  document.models[0] = model;
  Open();
  // Trailing words, a letter O for a zero, an empty box and a fraction: none is read in part, and
  // the valid name NEW typed beside it must not be stored either.
  for (const char* typed : {" 24 pcs", "1O0", "", "2.5"}) {
    SCOPED_TRACE(typed);
    prompts = FakePrompts();
    Edit(1029)->setText(QStringLiteral("NEW"));
    Edit(1030)->setText(QString::fromUtf8(typed));
    Click(1039);
    EXPECT_EQ(prompts.warnings,
              QStringList{QString::fromUtf8("梱包数 に入力された「%1」は整数として読めません。").arg(QString::fromUtf8(typed))});
    EXPECT_EQ(document.models[0], model);
    EXPECT_EQ(Edit(1030)->text(), QString::fromUtf8(typed));
    EXPECT_EQ(Edit(1029)->text(), QStringLiteral("NEW"));
  }
  // Enter in 梱包数 or the name applies the model's 更新; the untouched name keeps its 16 bytes.
  prompts = FakePrompts();
  Edit(1030)->clear();
  TypeText(Edit(1030), QStringLiteral("12"));
  // This puts back the text that the stored name shows as. The update sees no change and keeps the
  // 16 bytes; writing the name anew would leave at most 15.
  Edit(1029)->setText(FromShiftJis(model.NameText()));
  QTest::keyClick(Edit(1030), Qt::Key_Return);
  EXPECT_EQ(document.models[0].packCount, 12);
  EXPECT_EQ(document.models[0].name, model.name);
  Edit(1029)->clear();
  TypeText(Edit(1029), QStringLiteral("ENTER"));
  QTest::keyClick(Edit(1029), Qt::Key_Return);
  EXPECT_EQ(document.models[0].NameText(), "ENTER");
  EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(EditorTest, NameWithoutAShiftJisFormIsRefusedWithAMessage) {
  document.models[0] = ModelWithSteps({1});
  Open();
  Edit(1029)->setText(QString::fromUtf8("caf\xC3\xA9"));
  // A count that is valid by itself: it is not stored, because a refused name stops the whole
  // update.
  Edit(1030)->setText(QStringLiteral("5"));
  Click(1039);
  EXPECT_EQ(document.models[0].NameText(), "M");
  EXPECT_EQ(document.models[0].packCount, 0);
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("「é」は使用できない文字です。")});
  EXPECT_FALSE(document.isModified());
}

TEST_F(EditorTest, CommentIsTakenByTheCommandsThatCommitIt) {
  document.models[0] = ModelWithSteps({1, 2});
  document.models[1] = ModelWithSteps({3});
  Open();
  // A typed comment survives choosing a step (it is taken first); a typed name does not.
  Comment()->setPlainText(QString::fromUtf8("検査メモ\n二行目"));
  Edit(1029)->setText(QStringLiteral("typed"));
  ChooseStep(1);
  EXPECT_EQ(document.models[0].comment, "\x8C\x9F\x8D\xB8\x83\x81\x83\x82\r\n\x93\xF1\x8D\x73\x96\xDA");
  EXPECT_EQ(Edit(1029)->text(), QStringLiteral("M"));
  EXPECT_TRUE(document.isModified());

  // Model update, then another model: each keeps its own comment.
  Comment()->setPlainText(QStringLiteral("first"));
  Click(1039);
  EXPECT_EQ(document.models[0].comment, "first");
  ChooseModel(1);
  EXPECT_EQ(Comment()->toPlainText(), QString());
  Comment()->setPlainText(QStringLiteral("second"));
  // Leaving model 1 stores its typed comment first; then model 0 is shown.
  ChooseModel(0);
  EXPECT_EQ(document.models[1].comment, "second");
  EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("first"));
}

TEST_F(EditorTest, UntouchedCommentKeepsItsExactBytes) {
  document.models[0] = ModelWithSteps({1, 2});
  // Line breaks typed in the box are stored as CR LF, so this lone LF would change if the comment
  // were written back from the box without an edit.
  document.models[0].comment = "lone\nline feed";
  Open();
  ChooseStep(1);
  EXPECT_EQ(document.models[0].comment, "lone\nline feed");
  EXPECT_FALSE(document.isModified());
}

TEST_F(EditorTest, CopyAndPasteCarryTheWholeModelAsItIsAtPasteTime) {
  // Model i has one step with delay i, so the paste into model 5 cannot pass by the two being
  // equal already.
  for (int i = 0; i < 6; ++i) document.models[static_cast<std::size_t>(i)] = ModelWithSteps({i});
  document.models[2].comment = "two";
  document.models[2].packCount = 30;
  // Nothing here edits this field; it shows that the paste takes the model whole.
  document.models[2].reserved = 77;
  Open();
  EXPECT_FALSE(Enabled(1038));
  ChooseModel(2);
  Click(1037);
  EXPECT_TRUE(Enabled(1038));
  // A step of model 2 updated after the copy: the paste takes it.
  Edit(1031)->setText(QStringLiteral("222"));
  Click(1034);
  ChooseModel(5);
  Click(1038);
  EXPECT_EQ(document.models[5], document.models[2]);
  EXPECT_EQ(document.models[5].steps[0].delayMs, 222);
  EXPECT_EQ(Items(1001).value(5), QStringLiteral("#06 M"));
  EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("two"));
  EXPECT_EQ(Edit(1030)->text(), QStringLiteral("30"));

  // Pasting onto the copied model itself changes nothing; a new document disables paste again.
  ChooseModel(2);
  const ModelSpec before = document.models[2];
  Click(1038);
  EXPECT_EQ(document.models[2], before);
  view->OnInitialUpdate();
  EXPECT_FALSE(Enabled(1038));
}

TEST_F(EditorTest, SpecCsvButtonWritesTheListingAndReportsAFileItCannotWrite) {
  document.modelCount = 2;
  document.models[0] = ModelWithSteps({1});
  Open();
  Comment()->setPlainText(QStringLiteral("typed, then saved"));
  const QString path = dir.filePath(QStringLiteral("list"));
  prompts.saveFileAnswers = {path};
  Click(1079);
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(prompts.fileRequests[0].filters, QStringList{QStringLiteral("Vordane(*.csv)")});
  QFile file(path + QStringLiteral(".csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The comment typed before the click is in the file, in quotes because it holds a comma. Model 2
  // has neither name nor comment and still gets its line.
  EXPECT_EQ(file.readAll(), QByteArray("1,M,\"typed, then saved\"\r\n2,,\r\n"));
  file.close();

  // The same name again: the file is there now, and stays unless the user says to replace it.
  Comment()->setPlainText(QStringLiteral("changed"));
  // One path is queued, so after the "no" the dialog comes up a second time and the command ends
  // without writing.
  prompts.saveFileAnswers = {path};
  prompts.yesNoAnswers = {false};
  prompts.log.clear();
  Click(1079);
  EXPECT_EQ(prompts.log, (QStringList{QStringLiteral("save"),
                                      QString::fromUtf8("yesno: list.csv は既に存在します。\n上書きしますか?"),
                                      QStringLiteral("save")}));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("1,M,\"typed, then saved\"\r\n2,,\r\n"));

  const QString folder = dir.filePath(QStringLiteral("folder.csv"));
  // A folder that already bears the .csv name cannot be opened as a file for writing, which forces
  // the error message.
  QDir().mkpath(folder);
  prompts.saveFileAnswers = {folder};
  Click(1079);
  ASSERT_EQ(prompts.warnings.size(), 1);
  EXPECT_TRUE(prompts.warnings[0].startsWith(folder));
}

}  // namespace
}  // namespace vordane::test
