#include <QFile>
#include <QSignalSpy>
#include <QFileInfo>
#include <sys/stat.h>

#include "tests/editor/editor_fixture.h"

namespace vordane::test {
namespace {

class ReferencePanelTest : public EditorTest {
 protected:
  // Chooses `path` in the reference panel's file dialog.
  void Browse(const QString& path) {
    // The dialog asks for its answer during the click, so it has to be queued first.
    prompts.openFileAnswers = {path};
    Click(1074);
  }
  QString FileLabel() const { return view->controls().get<QLabel>(1073)->text(); }
};

SpecSet ThreeModels() {
  SpecSet set;
  set.modelCount = 3;
  set.models[0] = ModelSpec{};
  set.models[0].SetNameText("R0");
  set.models[0].stepCount = 2;
  set.models[0].steps[0].currentLow = 1.5f;
  set.models[0].steps[1].method = 4;
  set.models[0].comment = "reference comment";
  set.models[1].SetNameText("R1");
  set.models[2].name.fill('Z');  // 16 bytes, no NUL
  set.models[2].stepCount = 1;
  set.models[2].steps[0].method = 5;
  return set;
}

TEST_F(ReferencePanelTest, ShowsTheFileModelByModelReadOnly) {
  Open();
  EXPECT_FALSE(Enabled(1076));
  Browse(WriteSpecFile(QStringLiteral("ref.vrx2022"), ThreeModels()));
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(prompts.fileRequests[0].filters, QStringList{QStringLiteral("VordaneSpec(*.vrx2022)")});
  EXPECT_EQ(FileLabel(), QStringLiteral("ref.vrx2022"));
  EXPECT_EQ(Items(1075), (QStringList{QStringLiteral("R0"), QStringLiteral("R1"), QStringLiteral("ZZZZZZZZZZZZZZZ")}));
  EXPECT_EQ(Combo(1075)->currentIndex(), 0);
  EXPECT_EQ(Lines(1044).size(), 2);
  EXPECT_EQ(SelectedRow(1044), 0);
  // Padded to four characters with one decimal.
  EXPECT_EQ(Edit(1066)->text(), QStringLiteral(" 1.5"));
  EXPECT_TRUE(Enabled(1076));
  for (const int id : {1045, 1057, 1066, 1069, 1070, 1071, 1072}) EXPECT_FALSE(Enabled(id)) << id;

  // Moving the row in the read-only list is enough to show that step's detail.
  view->reference.steps().stepList()->setCurrentRow(1);
  EXPECT_EQ(Combo(1070)->currentIndex(), 4);
  // Another model shows its step 0; a method the list lacks shows nothing.
  Combo(1075)->setCurrentIndex(2);
  emit Combo(1075)->activated(2);
  EXPECT_EQ(SelectedRow(1044), 0);
  EXPECT_EQ(Combo(1070)->currentIndex(), -1);
}

TEST_F(ReferencePanelTest, AFileWithoutModelsOffersNothingToCopy) {
  Open();
  Browse(WriteSpecFile(QStringLiteral("ref.vrx2022"), ThreeModels()));
  ASSERT_TRUE(Enabled(1076));
  SpecSet empty;
  empty.modelCount = 0;
  // Loaded after a file with models, so the button has to be switched off, not just left off.
  Browse(WriteSpecFile(QStringLiteral("empty.vrx2022"), empty));
  EXPECT_EQ(FileLabel(), QStringLiteral("empty.vrx2022"));
  EXPECT_EQ(Combo(1075)->count(), 0);
  EXPECT_FALSE(Enabled(1076));
}

TEST_F(ReferencePanelTest, DamagedCommentsDoNotMatterButDamagedModelsLeaveThePanelAsItWas) {
  Open();
  const QString good = WriteSpecFile(QStringLiteral("good.vrx2022"), ThreeModels());
  // The comments come last in the file, so the models before the cut are whole.
  QFile::resize(good, QFileInfo(good).size() - 3);  // the comments block is cut short
  Browse(good);
  EXPECT_TRUE(prompts.warnings.isEmpty());
  EXPECT_EQ(Combo(1075)->count(), 3);

  SpecSet other = ThreeModels();
  other.models[0].SetNameText("OTHER");
  const QString bad = WriteSpecFile(QStringLiteral("bad.vrx2022"), other);
  QFile::resize(bad, 4 + 16);  // ends inside the first model block
  Browse(bad);
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("予期しないファイル形式です。")});
  // The panel still shows the earlier file, so nothing of the damaged one has been taken over.
  EXPECT_EQ(FileLabel(), QStringLiteral("good.vrx2022"));
  EXPECT_EQ(Items(1075).value(0), QStringLiteral("R0"));
  EXPECT_EQ(view->reference.referenceModels[0].NameText(), "R0");

  // A FIFO is refused before it is opened for reading, which would wait for a writer for good.
  const QString fifo = dir.filePath(QStringLiteral("pipe.vrx2022"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
  prompts.warnings.clear();
  Browse(fifo);
  EXPECT_EQ(prompts.warnings, QStringList{fifo + QString::fromUtf8(" へのアクセスは拒否されました。")});
  EXPECT_EQ(FileLabel(), QStringLiteral("good.vrx2022"));
}

TEST_F(ReferencePanelTest, APasteBringsTheWholeReferenceModelAndNothingOfAnEarlierFile) {
  document.models[1] = ModelWithSteps({1});
  document.models[1].comment = "own";
  Open();
  Browse(WriteSpecFile(QStringLiteral("first.vrx2022"), ThreeModels()));
  SpecSet smaller;
  smaller.modelCount = 1;
  smaller.models[0].SetNameText("S");
  smaller.models[0].stepCount = 1;
  smaller.models[0].steps[0].delayMs = 40;
  smaller.models[0].comment = "\x8C\x9F\x8D\xB8 second";
  Browse(WriteSpecFile(QStringLiteral("second.vrx2022"), smaller));
  EXPECT_EQ(Lines(1044).size(), 1);
  // Nothing of the first file stays behind: not its step 1 in the slot past the new step, nor its
  // models past the new count.
  EXPECT_EQ(view->reference.referenceModels[0].steps[1], StepSpec{});
  EXPECT_EQ(view->reference.referenceModels[1], ModelSpec{});

  Click(1076);
  EXPECT_TRUE(Enabled(1038));
  ChooseModel(1);
  Click(1038);
  ModelSpec expected = smaller.models[0];
  EXPECT_EQ(document.models[1], expected);  // name, steps, every slot, the comment: the file's model whole
  EXPECT_EQ(Comment()->toPlainText(), QString::fromUtf8("検査 second"));
  EXPECT_EQ(view->reference.referenceModels[0].NameText(), "S");  // the reference set is unchanged

  // A new reference file takes back a copy of the file before: a paste would bring another model.
  Browse(WriteSpecFile(QStringLiteral("third.vrx2022"), ThreeModels()));
  Combo(1075)->setCurrentIndex(2);
  emit Combo(1075)->activated(2);
  Click(1076);
  ASSERT_TRUE(Enabled(1038));
  QSignalSpy status(view.get(), &EditorView::statusMessage);
  for (const SpecSet& next : {smaller, ThreeModels()}) {
    Browse(WriteSpecFile(QStringLiteral("next.vrx2022"), next));
    EXPECT_FALSE(Enabled(1038));
    Click(1076);
  }
  EXPECT_EQ(status.size(), 2);
  // A copy of the document's own model survives a reference load.
  Click(1037);
  Browse(WriteSpecFile(QStringLiteral("again.vrx2022"), smaller));
  EXPECT_TRUE(Enabled(1038));
  Combo(1075)->setCurrentIndex(0);
  emit Combo(1075)->activated(0);
  Browse(WriteSpecFile(QStringLiteral("third.vrx2022"), ThreeModels()));
  Combo(1075)->setCurrentIndex(2);
  emit Combo(1075)->activated(2);
  Click(1076);

  // A 16-byte name is pasted with its first 15 bytes.
  Browse(WriteSpecFile(QStringLiteral("third.vrx2022"), ThreeModels()));
  Combo(1075)->setCurrentIndex(2);
  emit Combo(1075)->activated(2);
  Click(1076);
  Click(1038);
  EXPECT_EQ(document.models[1].NameText(), "ZZZZZZZZZZZZZZZ");
}

TEST_F(ReferencePanelTest, StepsThatDifferFromTheEditedModelAreMarked) {
  SpecSet reference = ThreeModels();
  reference.models[0].stepCount = 3;
  reference.models[0].steps[2].delayMs = 7;
  static_cast<SpecSet&>(document) = reference;
  document.modelCount = 2;
  document.models[0].stepCount = 2;
  document.models[0].steps[1].voltageHigh = 2.85f;  // step 2 differs, step 3 is not in the document
  Open();
  Browse(WriteSpecFile(QStringLiteral("ref.vrx2022"), reference));
  const auto marks = [this] {
    std::vector<bool> marked;
    QListWidget* list = List(1044);
    for (int row = 0; row < list->count(); ++row) marked.push_back(list->item(row)->data(kDiffersRole).toBool());
    return marked;
  };
  const QStringList lines = Lines(1044);
  EXPECT_EQ(marks(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(List(1044)->item(1)->toolTip(), QString::fromUtf8("編集中の #01 の step 2 と違います"));
  EXPECT_EQ(List(1044)->item(2)->toolTip(), QString::fromUtf8("編集中の #01 には step 3 がありません"));

  // An edit of the document marks again; the lines keep their text.
  ChooseModel(0);
  ChooseStep(1);
  Edit(1027)->setText(QStringLiteral("0"));
  Click(1034);
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Lines(1044), lines);

  // A reference model whose slot the document does not use differs in every step.
  Combo(1075)->setCurrentIndex(2);
  emit Combo(1075)->activated(2);
  EXPECT_EQ(marks(), std::vector<bool>{true});
  EXPECT_EQ(List(1044)->item(0)->toolTip(), QString::fromUtf8("編集中のファイルに #03 はありません"));
}

TEST_F(ReferencePanelTest, CompareListsWhatTheReferenceFileHasOtherwise) {
  SpecSet reference = ThreeModels();
  static_cast<SpecSet&>(document) = reference;
  document.modelCount = 2;
  document.models[0].steps[0].currentLow = 1.25f;
  document.models[1].comment = "edited";
  Open();
  EXPECT_FALSE(Enabled(1080)) << "nothing to compare before a reference file is loaded";
  Browse(WriteSpecFile(QStringLiteral("ref.vrx2022"), reference));
  ASSERT_TRUE(Enabled(1080));
  Click(1080);
  EXPECT_EQ(prompts.log.filter(QStringLiteral("details:")),
            QStringList{QString::fromUtf8("details: 3 機種 3 項目が違います（編集中の内容 → 参照ファイル）")});
  ASSERT_EQ(prompts.detailTexts.size(), 1);
  EXPECT_EQ(prompts.detailTexts[0].split(QLatin1Char('\n')),
            (QStringList{QString::fromUtf8("#01 R0  step 1  電流下限 1.25 → 1.5"),
                         QString::fromUtf8("#02 R1  コメント \"edited\" → \"\""),
                         QString::fromUtf8("#03 ZZZZZZZZZZZZZZZ  機種 なし → あり")}));
  // The same file against itself: no differences, every slot "変更なし".
  static_cast<SpecSet&>(document) = reference;
  document.models[2].name[15] = '\0';  // the panel holds names of at most 15 bytes
  view->OnInitialUpdate();
  prompts = FakePrompts();
  Click(1080);
  EXPECT_EQ(prompts.log, QStringList{QString::fromUtf8("details: 違いはありません。")});
  EXPECT_EQ(prompts.detailTexts[0].count(QString::fromUtf8("変更なし")), 3);
}

TEST_F(ReferencePanelTest, NewDocumentKeepsTheReferenceButDisablesItsCopy) {
  Open();
  Browse(WriteSpecFile(QStringLiteral("ref.vrx2022"), ThreeModels()));
  view->reference.steps().stepList()->setCurrentRow(1);
  ASSERT_EQ(Combo(1070)->currentIndex(), 4);
  view->OnInitialUpdate();
  EXPECT_FALSE(Enabled(1076));
  EXPECT_EQ(Combo(1070)->currentIndex(), 4) << "the reference step is shown again with the methods refilled";
  EXPECT_EQ(Combo(1075)->count(), 3);
  EXPECT_EQ(FileLabel(), QStringLiteral("ref.vrx2022"));
  Browse(WriteSpecFile(QStringLiteral("ref2.vrx2022"), ThreeModels()));
  EXPECT_TRUE(Enabled(1076));
  EXPECT_EQ(FileNameOf(QStringLiteral("C:\\specs\\a.vrx2022")), QStringLiteral("a.vrx2022"));
  EXPECT_EQ(FileNameOf(QStringLiteral("/home/u/b.vrx2022")), QStringLiteral("b.vrx2022"));
}

}  // namespace
}  // namespace vordane::test
