/*
 * Tests the editing of single steps: how a stored step is shown, how steps are added, deleted and
 * updated, and which typed numbers are taken. A model is put into the document and shown, a step
 * is chosen, boxes are filled, and button 1034 or Enter carries the text into the document. Two
 * rules run through the tests. A field nobody typed into keeps its stored bits, even where one
 * decimal cannot show them, and an update that is refused changes nothing while the typed text
 * stays in its box.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "specset/spec_file.h"
#include "tests/editor/editor_fixture.h"
#include "text/file_io.h"
#include "text/number_text.h"
#include "tests/support/typing.h"

namespace vordane::test {
namespace {

class StepEditTest : public EditorTest {
 protected:
  // Opens the form on model 0 = the given model, shown.
  void OpenOn(const ModelSpec& model) {
    document.models[0] = model;
    Open();
    ChooseModel(0);
  }
  // Selects step `row`, or with -1 shows the slot past the last step, where the list has no selection.
  void SelectStepOrNone(int row) {
    if (row >= 0) {
      ChooseStep(row);
    } else {
      // With 3 steps this is slot 3, the first one behind the list, so no row matches. The slot is
      // set directly because the list has no such row to choose.
      view->currentStep = document.models[0].stepCount;
      view->ShowCurrentModel(view->currentStep);
    }
  }
};

TEST_F(StepEditTest, DisplayFormatsOfTheListAndTheDetail) {
  ModelSpec model = ModelWithSteps({500});
  StepSpec& step = model.steps[0];
  step.method = 1;
  step.powerSupply = 2;
  // 10.25 lies halfway between two one-decimal values. The list rounds it to 10.2, while the edit
  // box shows 10.25 in full, since the box is what an update reads.
  step.currentLow = 10.25f;
  step.currentHigh = 20.0f;
  step.voltageLow = 2.85f;
  step.voltageHigh = 3.4f;
  // Boxes follow the index: switchInputs[8] shows in 1003 + 8 = 1011, and ledOutputs[2] in 1017.
  step.switchInputs[8] = 1;
  step.ledOutputs[2] = 2;  // any byte but 0 shows checked
  model.packCount = 48;
  model.comment = "a\r\nb";
  OpenOn(model);
  EXPECT_EQ(Lines(1002), QStringList{QStringLiteral("step 1: 1    10.2  20.0    2.85  3.40")});
  EXPECT_EQ(SelectedRow(1002), 0);
  // One decimal where that is the stored value, else the digits the value holds.
  EXPECT_EQ(Edit(1024)->text(), QStringLiteral("10.25"));
  EXPECT_EQ(Edit(1025)->text(), QStringLiteral("20.0"));
  EXPECT_EQ(Edit(1026)->text(), QStringLiteral("2.85"));
  // Short numbers are padded on the left to four characters, hence the space before 3.4 and none
  // before 20.0 or 2.85.
  EXPECT_EQ(Edit(1027)->text(), QStringLiteral(" 3.4"));
  EXPECT_EQ(Edit(1031)->text(), QStringLiteral("500"));
  EXPECT_EQ(Edit(1036)->text(), QStringLiteral("2"));
  EXPECT_EQ(Edit(1030)->text(), QStringLiteral("48"));
  EXPECT_EQ(Combo(1028)->currentIndex(), 1);
  EXPECT_TRUE(Check(1011)->isChecked());
  EXPECT_TRUE(Check(1017)->isChecked());
  EXPECT_FALSE(Check(1003)->isChecked());
  EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("a\nb"));
  EXPECT_EQ(Items(1001).value(0), QStringLiteral("#01 M"));
}

TEST_F(StepEditTest, ChoosingAnotherModelKeepsTheStepSlot) {
  document.models[1] = ModelWithSteps({1, 2, 3, 4, 5, 6, 7});
  document.models[2] = ModelWithSteps({9, 9, 9});
  // The slot chosen in model 1 is 5, but model 2 has 3 steps. The slot stays, the list selects
  // nothing, and the detail shows what slot 5 holds, the 55.
  document.models[2].steps[5].delayMs = 55;  // a slot past its steps
  OpenOn(ModelWithSteps({0}));
  ChooseModel(1);
  ChooseStep(5);
  ChooseModel(2);
  EXPECT_EQ(view->currentStep, 5);
  EXPECT_EQ(SelectedRow(1002), -1);
  EXPECT_EQ(Edit(1031)->text(), QStringLiteral("55"));
}

// Add duplicates a step: the selected one or, without a selection, the last. The selection moves
// one row down with the step it was on, so with Q at row 1 the copy stands at 1 and Q is at 2.
// Appending leaves the list without a selection.
TEST_F(StepEditTest, AddInsertsBeforeTheSelectionOrAppends) {
  struct Case {
    const char* what;
    int selected;  // -1: nothing selected
    std::vector<int> steps;
    int selectedAfter;
  };
  // P, Q, R are told apart by their delays 1, 2, 3.
  const Case cases[] = {
      {"Q selected", 1, {1, 2, 2, 3}, 2},
      {"R selected", 2, {1, 2, 3, 3}, 3},
      {"nothing selected", -1, {1, 2, 3, 3}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.reset();
    OpenOn(ModelWithSteps({1, 2, 3}));
    SelectStepOrNone(c.selected);
    Click(1032);
    EXPECT_EQ(Delays(0), c.steps);
    EXPECT_EQ(SelectedRow(1002), c.selectedAfter);
    EXPECT_TRUE(document.isModified());
    // All cases share one document, so the flag is cleared for the next case to prove its own
    // click.
    document.setModifiedFlag(false);
  }
}

TEST_F(StepEditTest, AddStopsAtTwentyAndTheSlotStaysInRange) {
  OpenOn(ModelWithSteps({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  ChooseStep(18);
  Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 20);
  Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 20);

  // Appends without a selection push the shown slot up, never past the last of the 20 slots.
  OpenOn(ModelWithSteps({1}));
  view->currentStep = 19;
  // From one step, 19 clicks fill the 20 slots and the other 6 do nothing. The shown slot starts
  // at its maximum of 19, where one more push would leave the array.
  for (int i = 0; i < 25; ++i) Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 20);
  EXPECT_EQ(view->currentStep, 19);
}

TEST_F(StepEditTest, AppendToAModelWithoutStepsStartsFromAFreshStep) {
  ModelSpec empty;
  empty.SetNameText("E");
  // Append normally copies the last step, and here there is none. Taking over slot 0 as it stands
  // would bring the 99 back.
  empty.steps[0].delayMs = 99;  // slot content from before carries no meaning
  OpenOn(empty);
  Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 1);
  EXPECT_EQ(document.models[0].steps[0], StepSpec{});
}

// Removing row 3 of 7 leaves the selection on row 3, which now holds delay 5; removing the last
// row, 6, moves it to 5. Without a selection the last step goes and nothing becomes selected.
TEST_F(StepEditTest, DeleteRemovesTheSelectedStepOrTheLastButNeverTheOnlyOne) {
  struct Case {
    const char* what;
    int selected;  // -1: nothing selected
    std::vector<int> steps;
    int selectedAfter;
  };
  // Steps told apart by their delays 1..7; the last, 7, stands for the final CHECK OK/NG step.
  const Case cases[] = {
      {"step 4 of 7 selected", 3, {1, 2, 3, 5, 6, 7}, 3},
      {"the first selected", 0, {2, 3, 4, 5, 6, 7}, 0},
      {"the last selected", 6, {1, 2, 3, 4, 5, 6}, 5},
      {"nothing selected", -1, {1, 2, 3, 4, 5, 6}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.reset();
    OpenOn(ModelWithSteps({1, 2, 3, 4, 5, 6, 7}));
    SelectStepOrNone(c.selected);
    const ModelSpec before = document.models[0];
    Click(1033);
    EXPECT_EQ(Delays(0), c.steps);
    EXPECT_EQ(SelectedRow(1002), c.selectedAfter);
    if (c.selectedAfter >= 0) {
      EXPECT_EQ(Edit(1031)->text(), QString::number(c.steps[static_cast<std::size_t>(c.selectedAfter)]));
    }
    // One undo step gives the model back whole.
    view->Undo();
    EXPECT_EQ(document.models[0], before);
    EXPECT_FALSE(document.isModified());
  }

  OpenOn(ModelWithSteps({1, 2}));
  ChooseStep(0);
  Click(1033);
  EXPECT_EQ(Delays(0), std::vector<int>{2});
  Click(1033);
  EXPECT_EQ(Delays(0), std::vector<int>{2});
}

TEST_F(StepEditTest, UpdateTakesTheFormAndTheAllStepsBoxesWidenIt) {
  OpenOn(ModelWithSteps({1, 2, 3}));
  ChooseStep(1);
  Edit(1024)->setText(QStringLiteral("5.0"));
  Edit(1025)->setText(QStringLiteral("30"));
  Edit(1026)->setText(QStringLiteral("2.87"));
  Edit(1027)->setText(QStringLiteral("3"));
  Edit(1031)->setText(QStringLiteral("-10"));
  Edit(1036)->setText(QStringLiteral(" 7 "));
  Check(1005)->setChecked(true);
  // Box 1040 widens the current limits alone: steps 0 to 2 all get 5.0 and 30.0, while the
  // voltages, the delay and the switches go to step 1.
  Check(1040)->setChecked(true);
  Click(1034);
  const ModelSpec& model = document.models[0];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(model.steps[static_cast<std::size_t>(i)].currentLow, 5.0f);
    EXPECT_EQ(model.steps[static_cast<std::size_t>(i)].currentHigh, 30.0f);
  }
  EXPECT_EQ(model.steps[3].currentLow, 0.0f);  // only the steps in use
  EXPECT_EQ(model.steps[1].voltageLow, 2.87f);
  EXPECT_EQ(model.steps[1].voltageHigh, 3.0f);
  EXPECT_EQ(model.steps[0].voltageLow, 0.0f);
  EXPECT_EQ(Delays(0), (std::vector<int>{1, -10, 3}));
  EXPECT_EQ(model.steps[1].powerSupply, 7);
  EXPECT_EQ(model.steps[1].switchInputs[2], 1);
  EXPECT_EQ(model.steps[0].switchInputs[2], 0);
  EXPECT_TRUE(Check(1040)->isChecked());  // the boxes stay as the user left them
  EXPECT_EQ(Edit(1026)->text(), QStringLiteral("2.87"));

  // What the box shows is what 更新 stores: 2.87 stays 2.87, whatever else is updated.
  Check(1040)->setChecked(false);
  Click(1034);
  EXPECT_EQ(model.steps[1].voltageLow, 2.87f);
  Check(1042)->setChecked(true);
  Edit(1031)->setText(QStringLiteral("15"));
  Click(1034);
  EXPECT_EQ(Delays(0), (std::vector<int>{15, 15, 15}));
  EXPECT_TRUE(prompts.log.isEmpty());
}

// The values a limit may hold in a file or on the device that one decimal cannot show.
const float kUnshowableLimits[] = {2.85f, 0.05f, 1e-3f, 3.4e38f, std::numeric_limits<float>::quiet_NaN(), -0.0f};

// Bits are compared because NaN is unequal to itself and -0.0 equals 0.0 under ==.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST_F(StepEditTest, FieldsNotTypedIntoKeepTheirBitsThroughUpdateTheFileAndTheDevice) {
  StartDevice("2.0");
  for (const float stored : kUnshowableLimits) {
    SCOPED_TRACE(ShortestFloatText(stored));
    ModelSpec model = ModelWithSteps({10, 20});
    // This fills the slots past the two steps as well, since the check after the upload covers
    // every slot.
    for (StepSpec& step : model.steps) {
      step.currentLow = stored;
      step.currentHigh = stored;
      step.voltageLow = stored;
      step.voltageHigh = stored;
      step.switchInputs[0] = 2;  // a byte the box shows checked
    }
    view.reset();
    document.models[0] = model;
    // Open downloads the device's models over the document's, so the device must hold the same
    // values first.
    device->WithDevice([&](sim::SimDevice& d) {
      SpecSet onDevice = document;
      d.SetModels(onDevice);
    });
    prompts = FakePrompts();
    Open();
    ChooseModel(0);
    ChooseStep(1);
    // Only the delay is typed, then 更新 and Enter in another box.
    Edit(1031)->clear();
    TypeText(Edit(1031), QStringLiteral("250"));
    Click(1034);
    // A second update without typing: a value that lost bits on the way through its box would show
    // here.
    QTest::keyClick(Edit(1024), Qt::Key_Return);
    ModelSpec expected = model;
    expected.steps[1].delayMs = 250;
    EXPECT_EQ(document.models[0], expected);
    const StepSpec& step = document.models[0].steps[1];
    for (const float value : {step.currentLow, step.currentHigh, step.voltageLow, step.voltageHigh})
      EXPECT_EQ(Bits(value), Bits(stored));
    EXPECT_EQ(step.switchInputs[0], 2);

    // The file holds the same bits, and so does the device after an upload.
    const QString path = dir.filePath(QStringLiteral("bits.vrx2022"));
    ASSERT_TRUE(document.OnSaveDocument(path).ok);
    SpecSet reread;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes).ok);
    ASSERT_EQ(LoadSpecFile(bytes, reread), SpecLoadResult::Ok);
    EXPECT_EQ(reread.models[0].steps[1], expected.steps[1]);
    prompts.okCancelAnswers = {true};
    Click(1035);
    const ModelSpec onDevice = device->WithDevice([](sim::SimDevice& d) { return d.model(0); });
    EXPECT_EQ(onDevice.steps, expected.steps);  // every slot, the unused ones too
  }
}

TEST_F(StepEditTest, BoxesShowWhatUpdateStoresAndTypedValuesAreTheNearestFloat) {
  struct Case {
    float stored;
    const char* shown;
  };
  // One decimal is used where it reads back as the same float, as with 2.5. For 0.05 it would not,
  // so more digits are shown. The sign of -0.0 is kept.
  const Case cases[] = {
      {2.5f, " 2.5"}, {22.0f, "22.0"}, {-1.5f, "-1.5"}, {2.85f, "2.85"}, {0.05f, "0.05"},
      {1e-3f, "0.001"}, {0.125f, "0.125"}, {1e-30f, "1e-30"}, {-0.0f, "-0.0"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"}, {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ModelSpec model = ModelWithSteps({1});
    model.steps[0].currentHigh = 3.4e38f;  // longer than its box: the box shows its start
    model.steps[0].voltageHigh = c.stored;
    OpenAgain([&] {
      SpecSet set;
      set.models[0] = model;
      return set;
    }());
    ChooseModel(0);
    EXPECT_EQ(Edit(1027)->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(Edit(1025)->cursorPosition(), 0);
  }
  // Typed: the float nearest to the text, not a double narrowed again.
  const std::pair<const char*, float> typed[] = {
      {"2.85", 2.85f}, {"0.1", 0.1f}, {"1.000000059604644775390625000001", std::nextafter(1.0f, 2.0f)},
      {"-1e-999", -0.0f}, {"１５０．５", 150.5f},
  };
  // The long third value lies just above the midpoint between 1.0 and the next float. Read as a
  // double it becomes that midpoint, and narrowing then rounds to even, down to 1.0; reading it
  // straight as a float gives the next one up. "-1e-999" is too small for a float and becomes -0.0
  // with its sign.
  for (const auto& [text, value] : typed) {
    SCOPED_TRACE(text);
    OpenAgain(SpecSet{});
    ChooseModel(0);
    Edit(1027)->setText(QString::fromUtf8(text));
    Click(1034);
    EXPECT_EQ(Bits(document.models[0].steps[0].voltageHigh), Bits(value));
  }
}

// An input method hands the edit its text in full-width forms unless the user switched them off.
void TypeThroughInputMethod(QLineEdit* edit, const char* utf8) {
  edit->clear();
  TypeText(edit, QString::fromUtf8(utf8));
  // Checks that the full-width text arrived unaltered, so that a later failure points to the
  // reading of numbers. A failed assertion ends this helper, not the calling test.
  ASSERT_EQ(edit->text(), QString::fromUtf8(utf8));
}

TEST_F(StepEditTest, NumbersTypedThroughTheInputMethodAreRead) {
  OpenOn(ModelWithSteps({1}));
  TypeThroughInputMethod(Edit(1024), "１５０．５");
  TypeThroughInputMethod(Edit(1025), "　２Ｅ２");
  TypeThroughInputMethod(Edit(1031), "－２０");
  TypeThroughInputMethod(Edit(1036), "＋３");
  Click(1034);
  const StepSpec& step = document.models[0].steps[0];
  EXPECT_EQ(step.currentLow, 150.5f);
  EXPECT_EQ(step.currentHigh, 200.0f);
  EXPECT_EQ(step.delayMs, -20);
  EXPECT_EQ(step.powerSupply, 3);
}

TEST_F(StepEditTest, UnlistedMethodSelectsNothingAndIsKept) {
  ModelSpec model = ModelWithSteps({1});
  // No entry stands for method 5, so the box selects nothing. The update must take that as "leave
  // it" and not store -1.
  model.steps[0].method = 5;  // "SW WAIT" while the list has five entries
  OpenOn(model);
  EXPECT_EQ(Combo(1028)->currentIndex(), -1);
  EXPECT_EQ(Lines(1002).value(0).left(9), QStringLiteral("step 1: 5"));
  Click(1034);
  EXPECT_EQ(document.models[0].steps[0].method, 5);
}

TEST_F(StepEditTest, TextThatIsNotWhollyANumberStopsUpdateAndChangesNothing) {
  // The message has three cases in the loop: null means the text is taken, an empty string means
  // the expected warning is built there, and other text is the warning itself.
  struct Case {
    int box;
    std::string text;
    const char* message;  // empty: taken
  };
  const Case cases[] = {
      {1025, "1O0", "電流値(mA) 上限 に入力された「1O0」は数値として読めません。"},
      {1024, "12,5", "電流値(mA) 下限 に入力された「12,5」は数値として読めません。"},
      {1026, "", "電圧値(V) 下限 に入力された「」は数値として読めません。"},
      {1027, "nan", "電圧値(V) 上限 に入力された「nan」は数値として読めません。"},
      {1027, "0x10", "電圧値(V) 上限 に入力された「0x10」は数値として読めません。"},
      {1027, "2.5.1", "電圧値(V) 上限 に入力された「2.5.1」は数値として読めません。"},
      {1027, "1e", "電圧値(V) 上限 に入力された「1e」は数値として読めません。"},
      {1031, "1.5", "遅延時間(ms) に入力された「1.5」は整数として読めません。"},
      {1031, "99999999999", "遅延時間(ms) に入力された「99999999999」は範囲外です（-2147483648 〜 2147483647）。"},
      {1025, "1e39", "電流値(mA) 上限 に入力された「1e39」は範囲外です（絶対値 3.4e38 まで）。"},
      // A character that shows as nothing is named: "25" would look like a number.
      {1025, "2\xe2\x80\x8b" "5", "電流値(mA) 上限 に入力された「2[U+200B]5」は数値として読めません。"},
      {1036, "7x", "電源番号(0,1,2) に入力された「7x」は整数として読めません。"},
      {1036, "- 1", "電源番号(0,1,2) に入力された「- 1」は整数として読めません。"},
      {1025, std::string(60, '9') + "x", ""},  // quoted by its start, below
      {1025, "  30 ", nullptr},
      {1025, "\xef\xbc\x93\xef\xbc\x90", nullptr},  // full-width digits
      {1031, "+250", nullptr},
      {1031, "-2147483648", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box) + " " + c.text.substr(0, 20));
    OpenAgain([] {
      SpecSet set;
      set.models[0] = ModelWithSteps({1, 2});
      set.models[0].steps[0].currentHigh = 40.0f;
      return set;
    }());
    ChooseModel(0);
    ChooseStep(0);
    const SpecSet before = document;
    Edit(c.box)->setText(QString::fromStdString(c.text));
    Check(1040)->setChecked(c.box == 1025);  // the all-steps boxes follow the same rules
    Click(1034);
    if (!c.message) {
      EXPECT_TRUE(prompts.log.isEmpty());
      EXPECT_NE(static_cast<const SpecSet&>(document), before);
      continue;
    }
    ASSERT_EQ(prompts.warnings.size(), 1);
    // The 61 characters are quoted by their first 40 and an ellipsis, which keeps the message
    // short.
    if (*c.message) {
      EXPECT_EQ(prompts.warnings[0], QString::fromUtf8(c.message));
    } else {
      EXPECT_EQ(prompts.warnings[0], QString::fromUtf8("電流値(mA) 上限 に入力された「") + QString(40, QLatin1Char('9')) +
                                         QString::fromUtf8("…」は数値として読めません。"));
    }
    EXPECT_EQ(static_cast<const SpecSet&>(document), before);
    EXPECT_EQ(Edit(c.box)->text(), QString::fromStdString(c.text)) << "the text stays in its box";
    EXPECT_FALSE(document.isModified());
  }
}

TEST_F(StepEditTest, ALowerLimitAboveTheUpperAsksBeforeItIsStored) {
  OpenOn(ModelWithSteps({1, 2}));
  ChooseStep(0);
  const QString question = QString::fromUtf8("yesno: 下限が上限より大きくなっています。このまま更新しますか?");
  Edit(1024)->setText(QStringLiteral("150"));
  Edit(1025)->setText(QStringLiteral("1"));
  prompts.yesNoAnswers = {false};
  Click(1034);
  EXPECT_EQ(prompts.log, QStringList{question});
  EXPECT_EQ(document.models[0].steps[0].currentLow, 0.0f);
  EXPECT_EQ(Edit(1024)->text(), QStringLiteral("150"));
  EXPECT_FALSE(document.isModified());

  // The refused text is still in the boxes, so the same click asks again, and "yes" stores 150 and
  // 1 as they are.
  prompts.log.clear();
  prompts.yesNoAnswers = {true};
  Click(1034);
  EXPECT_EQ(prompts.log, QStringList{question});
  EXPECT_EQ(document.models[0].steps[0].currentLow, 150.0f);
  EXPECT_EQ(document.models[0].steps[0].currentHigh, 1.0f);

  // Voltage limits typed inverted, through the all-steps box, ask too; limits left as stored do not.
  prompts.log.clear();
  Check(1041)->setChecked(true);
  // 3.5 is above the stored upper limit of 0.0, and with the all-steps box set the refusal must
  // hold for step 1 too.
  Edit(1026)->setText(QStringLiteral("3.5"));
  prompts.yesNoAnswers = {false};
  Click(1034);
  EXPECT_EQ(prompts.log, QStringList{question});
  EXPECT_EQ(document.models[0].steps[1].voltageLow, 0.0f);
  prompts.log.clear();
  Check(1041)->setChecked(false);
  // The current limits are still inverted at 150 and 1, yet they were not typed again, and the
  // voltage is back at 0.0. Updating the delay therefore asks nothing.
  Edit(1026)->setText(QStringLiteral("0.0"));
  Edit(1031)->setText(QStringLiteral("9"));
  Click(1034);
  EXPECT_TRUE(prompts.log.isEmpty());
  EXPECT_EQ(document.models[0].steps[0].delayMs, 9);
}

TEST_F(StepEditTest, EnterInAStepFieldUpdatesTheStep) {
  OpenOn(ModelWithSteps({1, 2}));
  ChooseStep(1);
  // The upper limits 1025 and 1027 come before the lower ones. Storing a lower limit of 1 while
  // the upper was still 0 would bring up the question, and the log is expected to stay empty.
  for (const int box : {1031, 1036, 1025, 1024, 1027, 1026}) {
    SCOPED_TRACE(box);
    Edit(box)->clear();
    TypeText(Edit(box), QStringLiteral("1"));
    QTest::keyClick(Edit(box), Qt::Key_Return);
  }
  const StepSpec& step = document.models[0].steps[1];
  EXPECT_EQ(step.delayMs, 1);
  EXPECT_EQ(step.powerSupply, 1);
  for (const float value : {step.currentLow, step.currentHigh, step.voltageLow, step.voltageHigh}) EXPECT_EQ(value, 1.0f);
  EXPECT_TRUE(prompts.log.isEmpty());
}

}  // namespace
}  // namespace vordane::test
