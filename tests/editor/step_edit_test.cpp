/*
 * Tests the step half of the form: how a stored step is displayed, how steps are added and
 * deleted, and how typed text becomes numbers. OpenOn puts a model into slot 0 of the document and
 * opens the view on it; the tests then type into the boxes and click 1034, which reads the form
 * into the current step. The view tracks the shown slot in currentStep, which may lie past the
 * model's last step, and then no row of the list is selected.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/editor/editor_fixture.h"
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
};

TEST_F(StepEditTest, DisplayFormatsOfTheListAndTheDetail) {
  ModelSpec model = ModelWithSteps({500});
  StepSpec& step = model.steps[0];
  step.method = 1;
  step.powerSupply = 2;
  // Exactly halfway between 10.2 and 10.3, and shown as 10.2. The 2.85 below is held as a float
  // just under that value, so it shows as 2.8 with one decimal and 2.85 with two.
  step.currentLow = 10.25f;
  step.currentHigh = 20.0f;
  step.voltageLow = 2.85f;
  step.voltageHigh = 3.4f;
  // The switch boxes start at id 1003, so input 8 is 1003 + 8 = 1011.
  step.switchInputs[8] = 1;
  step.ledOutputs[2] = 2;  // any byte but 0 shows checked
  model.packCount = 48;
  model.comment = "a\r\nb";
  OpenOn(model);
  EXPECT_EQ(Lines(1002), QStringList{QStringLiteral("step 1: 1    10.2  20.0    2.85  3.40")});
  EXPECT_EQ(SelectedRow(1002), 0);
  EXPECT_EQ(Edit(1024)->text(), QStringLiteral("10.2"));
  EXPECT_EQ(Edit(1025)->text(), QStringLiteral("20.0"));
  EXPECT_EQ(Edit(1026)->text(), QStringLiteral(" 2.8"));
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
  document.models[2].steps[5].delayMs = 55;  // a slot past its steps
  OpenOn(ModelWithSteps({0}));
  ChooseModel(1);
  ChooseStep(5);
  ChooseModel(2);
  // Slot 5 is kept though the model has three steps, so the detail shows the leftover 55 and the
  // list selects nothing.
  EXPECT_EQ(view->currentStep, 5);
  EXPECT_EQ(SelectedRow(1002), -1);
  EXPECT_EQ(Edit(1031)->text(), QStringLiteral("55"));
}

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
    if (c.selected >= 0) {
      ChooseStep(c.selected);
    } else {
      view->currentStep = 3;  // showing the slot past the last step: the list has no selection
      view->ShowCurrentModel(3);
    }
    Click(1032);
    EXPECT_EQ(Delays(0), c.steps);
    EXPECT_EQ(SelectedRow(1002), c.selectedAfter);
    EXPECT_TRUE(document.isModified());
    document.setModifiedFlag(false);
  }
}

TEST_F(StepEditTest, AddStopsAtTwentyAndTheSlotStaysInRange) {
  OpenOn(ModelWithSteps({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  ChooseStep(18);
  // The 19 steps become 20; the second click finds the model full and changes nothing.
  Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 20);
  Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 20);

  // Appends without a selection push the shown slot up, never past the last of the 20 slots.
  OpenOn(ModelWithSteps({1}));
  view->currentStep = 19;
  // Of the 25 clicks, 19 add a step to the one there is, and the other 6 find the model full.
  for (int i = 0; i < 25; ++i) Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 20);
  EXPECT_EQ(view->currentStep, 19);
}

TEST_F(StepEditTest, AppendToAModelWithoutStepsStartsFromAFreshStep) {
  ModelSpec empty;
  empty.SetNameText("E");
  empty.steps[0].delayMs = 99;  // slot content from before carries no meaning
  OpenOn(empty);
  Click(1032);
  EXPECT_EQ(document.models[0].stepCount, 1);
  // With no last step to copy, the append uses the defaults and not the old delay of 99.
  EXPECT_EQ(document.models[0].steps[0], StepSpec{});
}

TEST_F(StepEditTest, DeleteDropsTheLastStepButNeverTheOnlyOne) {
  OpenOn(ModelWithSteps({1, 2, 3}));
  ChooseStep(0);
  Click(1033);
  // Step 0 is selected, but the last step is the one dropped.
  EXPECT_EQ(Delays(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(SelectedRow(1002), 0);
  Click(1033);
  EXPECT_EQ(Delays(0), std::vector<int>{1});
  Click(1033);
  EXPECT_EQ(Delays(0), std::vector<int>{1});
}

TEST_F(StepEditTest, UpdateTakesTheFormAndTheAllStepsBoxesWidenIt) {
  OpenOn(ModelWithSteps({1, 2, 3}));
  ChooseStep(1);
  Edit(1024)->setText(QStringLiteral("5.0"));
  Edit(1025)->setText(QStringLiteral("30"));
  Edit(1026)->setText(QStringLiteral("2.87"));
  // Text without a number gives 0, while " 7x" below gives 7: leading blanks are skipped and
  // reading stops at the first character that does not fit.
  Edit(1027)->setText(QStringLiteral("abc"));
  Edit(1031)->setText(QStringLiteral("-10"));
  Edit(1036)->setText(QStringLiteral(" 7x"));
  Check(1005)->setChecked(true);
  // Box 1040 spreads the two current limits to the steps in use; the voltages, delay and switch
  // inputs still go to the selected step alone.
  Check(1040)->setChecked(true);
  Click(1034);
  const ModelSpec& model = document.models[0];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(model.steps[static_cast<std::size_t>(i)].currentLow, 5.0f);
    EXPECT_EQ(model.steps[static_cast<std::size_t>(i)].currentHigh, 30.0f);
  }
  EXPECT_EQ(model.steps[3].currentLow, 0.0f);  // only the steps in use
  EXPECT_EQ(model.steps[1].voltageLow, 2.87f);
  EXPECT_EQ(model.steps[1].voltageHigh, 0.0f);
  EXPECT_EQ(model.steps[0].voltageLow, 0.0f);
  EXPECT_EQ(Delays(0), (std::vector<int>{1, -10, 3}));
  EXPECT_EQ(model.steps[1].powerSupply, 7);
  EXPECT_EQ(model.steps[1].switchInputs[2], 1);
  EXPECT_EQ(model.steps[0].switchInputs[2], 0);
  EXPECT_TRUE(Check(1040)->isChecked());  // the boxes stay as the user left them

  // The shown one-decimal value goes back as it is shown: 2.87 becomes 2.9.
  Check(1040)->setChecked(false);
  Click(1034);
  EXPECT_EQ(model.steps[1].voltageLow, 2.9f);
  Check(1042)->setChecked(true);
  // Read as an integer up to the point, so 1, and box 1042 spreads the delay to all three steps.
  Edit(1031)->setText(QStringLiteral("1.5"));
  Click(1034);
  EXPECT_EQ(Delays(0), (std::vector<int>{1, 1, 1}));
}

// An input method hands the edit its text in full-width forms unless the user switched them off.
void TypeThroughInputMethod(QLineEdit* edit, const char* utf8) {
  edit->clear();
  TypeText(edit, QString::fromUtf8(utf8));
  // Makes sure the text arrived in full-width form. A failure here returns from this helper, not
  // from the test.
  ASSERT_EQ(edit->text(), QString::fromUtf8(utf8));
}

TEST_F(StepEditTest, NumbersTypedThroughTheInputMethodAreRead) {
  OpenOn(ModelWithSteps({1}));
  TypeThroughInputMethod(Edit(1024), "１５０．５");
  TypeThroughInputMethod(Edit(1025), "　２Ｅ２");
  // Full-width signs count too, so this is -20; the text above, with its wide space and E, reads
  // as 2e2 = 200.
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
  model.steps[0].method = 5;  // "SW WAIT" while the list has five entries
  OpenOn(model);
  EXPECT_EQ(Combo(1028)->currentIndex(), -1);
  EXPECT_EQ(Lines(1002).value(0).left(9), QStringLiteral("step 1: 5"));
  // With nothing selected in the method list, the update leaves the stored 5 in place.
  Click(1034);
  EXPECT_EQ(document.models[0].steps[0].method, 5);
}

TEST_F(StepEditTest, LenientNumbersNeverGiveAnUndefinedValue) {
  OpenOn(ModelWithSteps({1}));
  constexpr float kLargest = std::numeric_limits<float>::max();
  constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::string text;
    float real;            // taken by the four limit boxes
    std::int32_t integer;  // taken by the delay and power-supply boxes
  };
  // The two results differ where integer reading stops earlier: "1e999" is clamped to the largest
  // float but is 1 as an integer, and the text with 2.5e1x gives 25 and 2. Integers out of range
  // stop at the int32 limits, and "nan" and "inf" count as no number.
  const Case cases[] = {
      {"", 0.0f, 0},
      {"1e999", kLargest, 1},
      {"-", 0.0f, 0},
      {"0x10", 0.0f, 0},
      {"-1e999", -kLargest, -1},
      {"99999999999999999999", 1e20f, kIntMax},
      {"   ", 0.0f, 0},
      {"nan", 0.0f, 0},
      {"inf", 0.0f, 0},
      {"-inf", 0.0f, 0},
      {"1,5", 1.0f, 1},
      {"1e-999", 0.0f, 1},
      {"\t2.5e1x", 25.0f, 2},
      {"\xef\xbc\x91\xef\xbc\x92", 12.0f, 12},  // full-width digits, as an input method types them
      {std::string(10000, '7'), kLargest, kIntMax},
      {"-" + std::string(9999, '9'), -kLargest, kIntMin},
      {std::string(9999, ' ') + "3", 3.0f, 3},
      {"0." + std::string(9998, '0'), 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 24) + " (" + std::to_string(c.text.size()) + " bytes)");
    for (const int id : {1024, 1025, 1026, 1027, 1031, 1036}) Edit(id)->setText(QString::fromStdString(c.text));
    Click(1034);
    const StepSpec& step = document.models[0].steps[0];
    EXPECT_TRUE(std::isfinite(step.currentLow));
    EXPECT_TRUE(std::isfinite(step.voltageHigh));
    for (const float value : {step.currentLow, step.currentHigh, step.voltageLow, step.voltageHigh}) {
      EXPECT_EQ(value, c.real);
    }
    EXPECT_EQ(step.delayMs, c.integer);
    EXPECT_EQ(step.powerSupply, c.integer);
    // What the form shows now reads back as the same values.
    const StepSpec taken = step;
    // The first click redraws the boxes from the stored values, so this one reads the form's own
    // text.
    Click(1034);
    EXPECT_EQ(document.models[0].steps[0], taken);
  }
  Edit(1024)->setText(QString(5000, QLatin1Char('9')));
  Click(1034);
  EXPECT_EQ(document.models[0].steps[0].currentLow, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace vordane::test
