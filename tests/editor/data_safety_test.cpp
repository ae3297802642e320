// The editor never drops what the user typed or what the document holds: a refused character stops the
// command, a method the list lacks is kept, a download is all or nothing, every edit can be undone.

#include <QTest>

#include "device/model_record.h"
#include "sim/default_models.h"
#include "sim/sim_device.h"
#include "text/shift_jis.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/typing.h"

namespace vordane::test {
namespace {

// Two models of three steps.
SpecSet TwoModels() {
  SpecSet set;
  set.modelCount = 2;
  set.models[0] = ModelWithSteps({10, 11, 12});
  set.models[0].comment = "first";
  set.models[1] = ModelWithSteps({20, 21, 22});
  set.models[1].SetNameText("SECOND");
  return set;
}

void TypeComment(QPlainTextEdit* edit, const QString& text) {
  edit->setFocus();
  edit->moveCursor(QTextCursor::End);
  TypeText(edit, text);
}

TEST_F(EditorTest, RefusedCharacterStopsTheCommandAndKeepsTheTypedText) {
  struct Case {
    const char* what;
    std::function<void()> command;
  };
  const Case cases[] = {
      {"model switch", [this] { ChooseModel(1); }}, {"step switch", [this] { ChooseStep(2); }},
      {"step update", [this] { Click(1034); }},     {"step add", [this] { Click(1032); }},
      {"step delete", [this] { Click(1033); }},     {"model update", [this] { Click(1039); }},
      {"spec CSV", [this] { Click(1079); }},        {"upload", [this] { Click(1035); }},
      {"log viewer", [this] { Click(1043); }},
  };
  StartDevice("2.0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.reset();
    static_cast<SpecSet&>(document) = TwoModels();
    device->WithDevice([](sim::SimDevice& d) { d.SetModels(TwoModels()); });
    prompts = FakePrompts();
    Open();
    ChooseStep(1);
    prompts.log.clear();
    const SpecSet before = document;
    const auto imageBefore = device->WithDevice([](sim::SimDevice& d) { return d.modelImage(0); });
    TypeComment(Comment(), QString::fromUtf8(" café"));
    EXPECT_TRUE(document.isModified()) << "typing counts before any command takes it in";

    c.command();
    EXPECT_EQ(prompts.log, QStringList{QString::fromUtf8("warning: 「é」は使用できない文字です。")});
    EXPECT_EQ(Comment()->toPlainText(), QString::fromUtf8("first café"));
    EXPECT_EQ(static_cast<const SpecSet&>(document), before);
    EXPECT_EQ(view->currentModel, 0);
    EXPECT_EQ(view->currentStep, 1);
    EXPECT_EQ(Combo(1001)->currentIndex(), 0);
    EXPECT_EQ(SelectedRow(1002), 1);
    EXPECT_EQ(device->WithDevice([](sim::SimDevice& d) { return d.modelImage(0); }), imageBefore);
  }
}

TEST_F(EditorTest, StepSwitchTakesTheTypedCommentAlong) {
  static_cast<SpecSet&>(document) = TwoModels();
  Open();
  TypeComment(Comment(), QStringLiteral(" more"));
  ChooseStep(2);
  EXPECT_EQ(document.models[0].comment, "first more");
  EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("first more"));
  ChooseModel(1);
  ChooseModel(0);
  EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("first more"));
}

TEST_F(EditorTest, AMethodTheListLacksIsShownAsSuchAndKept) {
  // Without a device the list has five entries: "SW WAIT" (5) and an unknown code are not among them.
  static_cast<SpecSet&>(document) = TwoModels();
  document.models[0].steps[0].method = 5;
  document.models[0].steps[1].method = 9;
  Open();
  struct Case {
    int step;
    const char* shown;
    std::int32_t kept;
  };
  for (const Case& c : {Case{0, "SW WAIT（一覧にありません）", 5}, Case{1, "方法 9（一覧にありません）", 9}}) {
    SCOPED_TRACE(c.step);
    ChooseStep(c.step);
    EXPECT_EQ(Combo(1028)->currentIndex(), -1);
    EXPECT_EQ(Combo(1028)->currentText(), QString());
    EXPECT_EQ(Combo(1028)->placeholderText(), QString::fromUtf8(c.shown));
    Edit(1031)->setText(QStringLiteral("77"));
    Click(1034);
    EXPECT_EQ(document.models[0].steps[static_cast<std::size_t>(c.step)].method, c.kept);
    EXPECT_EQ(document.models[0].steps[static_cast<std::size_t>(c.step)].delayMs, 77);
  }
  // A listed method clears the note and is stored as chosen.
  ChooseStep(2);
  EXPECT_EQ(Combo(1028)->placeholderText(), QString());
  Combo(1028)->setCurrentIndex(3);
  Click(1034);
  EXPECT_EQ(document.models[0].steps[2].method, 3);
}

TEST_F(EditorTest, DownloadedModelsAreShownWithTheirMethodsWhateverTheFirstModelHolds) {
  // The device's first model has no name, so nothing but the download shows a model at start-up.
  SpecSet onDevice = sim::DefaultModels();
  onDevice.models[0].name.fill('\0');
  onDevice.models[0].steps[0].method = 2;
  StartDevice("2.0");
  device->WithDevice([&](sim::SimDevice& d) { d.SetModels(onDevice); });
  Open();
  EXPECT_EQ(Combo(1028)->currentIndex(), 2);
  Click(1034);  // 更新 with nothing edited
  EXPECT_EQ(document.models[0].steps[0].method, 2);
  prompts.okCancelAnswers = {true};
  Click(1035);
  EXPECT_EQ(device->WithDevice([](sim::SimDevice& d) { return d.modelImage(0); }),
            EncodeModelRecord(onDevice.models[0]));
}

TEST_F(EditorTest, AnOpenedDocumentShowsOneOfItsOwnModels) {
  SpecSet twenty;
  for (int i = 0; i < kMaxModels; ++i) {
    twenty.models[static_cast<std::size_t>(i)] = ModelWithSteps({100 + i});
    twenty.models[static_cast<std::size_t>(i)].SetNameText("N" + std::to_string(i));
  }
  static_cast<SpecSet&>(document) = twenty;
  Open();
  ChooseModel(15);
  ASSERT_EQ(Edit(1031)->text(), QStringLiteral("115"));

  // Ten models without a name in the first one: slot 15 is no longer a model of the documen
  SpecSet ten = twenty;
  ten.modelCount = 10;
  ten.models[0].name.fill('\0');
  static_cast<SpecSet&>(document) = ten;
  view->OnInitialUpdate();
  EXPECT_EQ(view->currentModel, 0);
  EXPECT_EQ(Combo(1001)->currentIndex(), 0);
  EXPECT_EQ(Edit(1031)->text(), QStringLiteral("100"));
  EXPECT_EQ(Lines(1002).size(), 1);
}

TEST_F(EditorTest, AStartUpDownloadThatStopsChangesNoModel) {
  static_cast<SpecSet&>(document) = TwoModels();
  document.modelCount = kMaxModels;
  const SpecSet before = document;
  StartDevice("2.0");
  prompts.cancelProgressAt = 3;
  Open();
  EXPECT_EQ(static_cast<const SpecSet&>(document), before);
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("読み込みを中止しました。機種は読み込む前のままです。")});
  EXPECT_FALSE(document.isModified());
}

TEST_F(EditorTest, EveryEditCanBeUndoneAndRedone) {
  struct Case {
    const char* what;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"step update",
       [this] {
         Edit(1024)->setText(QStringLiteral("5.5"));
         Edit(1025)->setText(QStringLiteral("6.5"));
         Click(1034);
       }},
      {"all-steps current",
       [this] {
         Check(1040)->setChecked(true);
         Edit(1025)->setText(QStringLiteral("30"));
         Click(1034);
       }},
      {"step add", [this] { Click(1032); }},
      {"step delete", [this] { Click(1033); }},
      {"model update",
       [this] {
         Edit(1029)->setText(QStringLiteral("RENAMED"));
         Click(1039);
       }},
      {"model paste",
       [this] {
         ChooseModel(1);
         Click(1037);
         ChooseModel(0);
         Click(1038);
       }},
      {"reference paste",
       [this] {
         SpecSet reference;
         reference.modelCount = 1;
         reference.models[0] = ModelWithSteps({90});
         prompts.openFileAnswers = {WriteSpecFile(QStringLiteral("ref.vrx2022"), reference)};
         Click(1074);
         Click(1076);
         Click(1038);
       }},
      {"comment",
       [this] {
         TypeComment(Comment(), QStringLiteral("!"));
         ChooseStep(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenAgain(TwoModels());
    ChooseStep(1);
    const SpecSet before = document;
    c.edit();
    const SpecSet after = document;
    ASSERT_NE(after, before);
    EXPECT_TRUE(document.isModified());

    view->Undo();
    EXPECT_EQ(static_cast<const SpecSet&>(document), before);
    EXPECT_FALSE(document.isModified()) << "back at the state the document was opened in";
    EXPECT_EQ(Edit(1029)->text(),
              FromShiftJis(document.models[static_cast<std::size_t>(view->currentModel)].NameText()));

    view->Redo();
    EXPECT_EQ(static_cast<const SpecSet&>(document), after);
    EXPECT_TRUE(document.isModified());
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join(QLatin1Char('|')).toStdString();
  }
}

// Undo gives back what the user had before the paste: the comment typed into the model pasted over.
TEST_F(EditorTest, UndoOfAPasteGivesBackTheCommentTypedBeforeIt) {
  struct Case {
    const char* what;
    std::function<void()> copy;
  };
  const Case cases[] = {
      {"model",
       [this] {
         ChooseModel(1);
         Click(1037);
         ChooseModel(0);
       }},
      {"reference model",
       [this] {
         SpecSet reference;
         reference.modelCount = 1;
         reference.models[0] = ModelWithSteps({90});
         reference.models[0].comment = "from the reference";
         prompts.openFileAnswers = {WriteSpecFile(QStringLiteral("ref.vrx2022"), reference)};
         Click(1074);
         Click(1076);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenAgain(TwoModels());
    const SpecSet opened = document;
    c.copy();
    TypeComment(Comment(), QStringLiteral(" typed"));
    Click(1038);
    const SpecSet pasted = document;
    ASSERT_NE(document.models[0].comment, "first typed");

    view->Undo();
    EXPECT_EQ(document.models[0].comment, "first typed");
    EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("first typed"));
    EXPECT_TRUE(document.isModified()) << "the typed comment is not in the file";
    view->Undo();
    EXPECT_EQ(static_cast<const SpecSet&>(document), opened);
    EXPECT_FALSE(document.isModified());
    view->Redo();
    view->Redo();
    EXPECT_EQ(static_cast<const SpecSet&>(document), pasted);
  }
}

// A document whose file holds no models has no model to edit: the model and step controls are closed
// and the model list says why, so nothing is typed only to be lost, and nothing marks it modified.
TEST_F(EditorTest, ADocumentWithoutModelsTakesNoEditsUntilOneWithModelsIsAttached) {
  static_cast<SpecSet&>(document) = TwoModels();  // the slots behind the count still hold models
  document.modelCount = 0;
  Open();
  const SpecSet before = document;
  std::vector<int> modelControls = {1001, 1002, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1078};
  for (int id = 1003; id <= 1034; ++id) modelControls.push_back(id);
  for (const int id : modelControls) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_EQ(Combo(1001)->placeholderText(), QString::fromUtf8("このファイルには機種がありません"));
  EXPECT_EQ(Edit(1029)->text(), QString()) << "no model's name is shown";
  EXPECT_EQ(Comment()->toPlainText(), QString());
  EXPECT_EQ(List(1002)->count(), 0);

  // What the user tries does nothing: the controls take no keys, their buttons no clicks.
  TypeText(Edit(1029), QStringLiteral("NAME"));
  TypeText(Edit(1031), QStringLiteral("9"));
  TypeComment(Comment(), QStringLiteral("note"));
  for (const int button : {1039, 1034, 1032, 1033, 1037}) Click(button);
  prompts.openFileAnswers = {WriteSpecFile(QStringLiteral("ref.vrx2022"), TwoModels())};
  Click(1074);
  Click(1076);
  EXPECT_FALSE(Enabled(1038)) << "a reference model has nowhere to go";
  EXPECT_TRUE(view->TakeInEditsBeforeCommand());
  EXPECT_EQ(static_cast<const SpecSet&>(document), before);
  EXPECT_FALSE(document.isModified());
  EXPECT_FALSE(view->undoStack().canUndo());
  EXPECT_EQ(prompts.log, QStringList{QStringLiteral("open")});

  // A document with models opens them again, and a copy opens paste.
  document.modelCount = 2;
  view->OnInitialUpdate();
  for (const int id : modelControls) EXPECT_EQ(Enabled(id), id != 1038) << id;
  EXPECT_EQ(Combo(1001)->placeholderText(), QString());
  EXPECT_EQ(Edit(1029)->text(), QStringLiteral("M"));
  Click(1037);
  EXPECT_TRUE(Enabled(1038));
}

// The question about typed values never comes for a form the user has not touched, whatever it shows: a
// limit rounded to one decimal, a method the list lacks, a flag byte other than 1, a model without steps,
// a method the list offers only once the device is found.
TEST_F(EditorTest, AnUntouchedFormHasNoTypedValues) {
  StartDevice("2.0");
  device->WithDevice([](sim::SimDevice& d) { d.SetFault(sim::SimFault{sim::SimFault::Kind::Silent}); });
  static_cast<SpecSet&>(document) = TwoModels();
  StepSpec& step = document.models[0].steps[1];
  step.voltageLow = 2.87f;
  step.currentHigh = 10.25f;
  step.method = 5;
  step.switchInputs[3] = 2;
  document.models[0].steps[2].method = 9;
  document.models[1].stepCount = 0;
  document.models[1].packCount = -7;
  document.models[1].SetNameText("\x82\xa0\xff");  // あ and a byte that is no character
  Open();
  const SpecSet before = document;
  const auto untouched = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(view->TakeInEditsBeforeCommand());
    EXPECT_FALSE(prompts.log.join(QLatin1Char('|')).contains(QStringLiteral("yesnocancel")));
    EXPECT_EQ(static_cast<const SpecSet&>(document), before);
    EXPECT_FALSE(document.isModified());
  };
  untouched("nothing chosen");
  for (const int row : {1, 2, 0}) {
    ChooseStep(row);
    untouched("a step");
  }
  ChooseStep(1);
  ChooseModel(1);
  untouched("a model without steps");
  ChooseModel(0);
  device->WithDevice([](sim::SimDevice& d) { d.SetFault(sim::SimFault{}); });
  prompts.yesNoAnswers = {false};
  view->OnRescanDevice();
  ASSERT_EQ(Combo(1028)->currentIndex(), 5) << "SW WAIT is offered now and shown";
  untouched("after the device was found");
}

// Values typed into the step fields, the name or 梱包数 and not taken in with 更新 reach the device only
// when the user says so; each take-in is an edit of its own, so undo goes back through them to the
// typed comment and then to the stored one.
TEST_F(EditorTest, UploadAsksAboutTypedValuesFirst) {
  const QString typedQuestion = QString::fromUtf8("yesnocancel: 更新されていない変更があります。更新しますか?");
  const QString uploadQuestion = QString::fromUtf8("okcancel: 全ての機種を書き込みます。よろしいですか?");
  struct Case {
    const char* what;
    Prompts::SaveChoice answer;
    int sentDelay;  // step 2 of model 1 on the device afterwards
    const char* sentName;
    const char* shownDelay;  // the delay edit afterwards
  };
  const Case cases[] = {
      {"yes", Prompts::SaveChoice::Yes, 777, "NEW", "777"},
      {"no", Prompts::SaveChoice::No, 11, "M", "11"},
      {"cancel", Prompts::SaveChoice::Cancel, 11, "M", "777"},  // nothing sent: the device keeps its own
  };
  StartDevice("2.0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.reset();
    static_cast<SpecSet&>(document) = TwoModels();
    document.setModifiedFlag(false);
    device->WithDevice([](sim::SimDevice& d) { d.SetModels(TwoModels()); });
    prompts = FakePrompts();
    Open();
    ChooseStep(1);
    Edit(1031)->selectAll();
    TypeText(Edit(1031), QStringLiteral("777"));
    Edit(1029)->selectAll();
    TypeText(Edit(1029), QStringLiteral("NEW"));
    TypeComment(Comment(), QStringLiteral(" typed"));
    prompts.log.clear();
    prompts.yesNoCancelAnswers = {c.answer};
    prompts.okCancelAnswers = {true};

    Click(1035);
    const bool sent = c.answer != Prompts::SaveChoice::Cancel;
    EXPECT_EQ(prompts.log.value(0), typedQuestion);
    EXPECT_EQ(!prompts.log.filter(uploadQuestion).isEmpty(), sent);
    ModelSpec onDevice;
    DecodeModelRecord(device->WithDevice([](sim::SimDevice& d) { return d.modelImage(0); }), onDevice);
    EXPECT_EQ(onDevice.steps[1].delayMs, c.sentDelay);
    EXPECT_EQ(onDevice.NameText(), c.sentName);
    EXPECT_EQ(Edit(1031)->text(), QString::fromUtf8(c.shownDelay));
    EXPECT_EQ(document.models[0].comment, "first typed");
    if (c.answer != Prompts::SaveChoice::Yes) continue;

    view->Undo();
    view->Undo();
    EXPECT_EQ(Delays(0), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(document.models[0].NameText(), "M");
    EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("first typed"));
    view->Undo();
    EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("first"));
    EXPECT_FALSE(document.isModified());
  }
}

TEST_F(EditorTest, UndoOfAnEditInAnotherModelShowsThatModel) {
  static_cast<SpecSet&>(document) = TwoModels();
  Open();
  Edit(1031)->setText(QStringLiteral("555"));
  Click(1034);
  ChooseModel(1);
  view->Undo();
  EXPECT_EQ(view->currentModel, 0);
  EXPECT_EQ(Combo(1001)->currentIndex(), 0);
  EXPECT_EQ(Delays(0), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(Edit(1031)->text(), QStringLiteral("10"));
}

}  // namespace
}  // namespace vordane::test
