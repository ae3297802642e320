// The sheet's texts: limits with the digits their floats hold; the editor's step
// names; methods, inputs and outputs by their labels; comments by their lines; the header.
#include <QTimeZone>
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "sheet/sheet_text.h"
#include "tests/sheet/sheet_fixtures.h"

namespace vordane::test {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Reaches the limit formatting through a whole table cell, so the expected texts carry the
// separator and the unit too.
QString CurrentText(float low, float high) {
  StepSpec step;
  step.currentLow = low;
  step.currentHigh = high;
  return StepCellText(StepColumn::Current, 0, step);
}

TEST(SheetText, LimitsShowTheDigitsTheirFloatsHold) {
  for (const LimitText& limit : kSheetLimits) {
    SCOPED_TRACE(limit.text);
    // The table's value stands on the low side and a fixed 20.0 on the high side; the extremes
    // below go on the high side, so both places are exercised.
    EXPECT_EQ(CurrentText(limit.value, 20.0f), QString::fromLatin1(limit.text) + Utf8(" 〜 20.0 mA"));
  }
  // Values beyond any real limit still read back to the same float, none cut or rounded.
  const struct {
    // 16777216 is 2^24 and still gets its ".0"; the largest float is written out in full, while
    // one digit is enough to read the smallest denormal back. The last value is a NaN with its
    // sign bit set, built from bits so that the sign is certain, and it must show as "-nan".
    float value;
    const char* text;
  } extremes[] = {
      {16777216.0f, "16777216.0"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.0"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {std::bit_cast<float>(0xFFC12345u), "-nan"},
  };
  for (const auto& limit : extremes) {
    SCOPED_TRACE(limit.text);
    EXPECT_EQ(CurrentText(0.5f, limit.value), Utf8("0.5 〜 ") + QString::fromLatin1(limit.text) + Utf8(" mA"));
  }
  StepSpec step;
  step.voltageLow = 2.85f;
  step.voltageHigh = 3.4f;
  EXPECT_EQ(StepCellText(StepColumn::Voltage, 0, step), Utf8("2.85 〜 3.4 V"));
}

TEST(SheetText, StepsAsTheEditorNamesThemWithMethodsAndLabels) {
  StepSpec step;
  step.method = 4;
  step.powerSupply = 2;
  step.delayMs = 1500;
  step.switchInputs[0] = 1;
  // Values 2 here and 0xFF below would be lost by a comparison with 1.
  step.switchInputs[8] = 2;  // any byte but 0 is on, as the editor's check boxes show it
  step.powerOutputs[1] = 1;
  // Indexes 0, 2, 5 and 8 are on. The expected names show that a label cannot be worked out from
  // its index: index 0 is OUT1 but index 2 is OUT2A.
  step.ledOutputs = {1, 0, 1, 0, 0, 1, 0, 0, 0xFF};
  EXPECT_EQ(StepCellText(StepColumn::Number, 0, step), QStringLiteral("step 1"));
  EXPECT_EQ(StepCellText(StepColumn::Number, 19, step), QStringLiteral("step 20"));
  EXPECT_EQ(StepCellText(StepColumn::Method, 0, step), QStringLiteral("CHECK OK/NG(NGSTOP)"));
  EXPECT_EQ(StepCellText(StepColumn::PowerSupply, 0, step), QStringLiteral("2"));
  EXPECT_EQ(StepCellText(StepColumn::Delay, 0, step), QStringLiteral("1500 ms"));
  EXPECT_EQ(StepCellText(StepColumn::SwitchInputs, 0, step), QStringLiteral("IN0 IN8"));
  EXPECT_EQ(StepCellText(StepColumn::PowerOutputs, 0, step), QStringLiteral("OUT3"));
  EXPECT_EQ(StepCellText(StepColumn::LedOutputs, 0, step), QStringLiteral("OUT1 OUT2A OUT5A OUT8A"));
  // With nothing on, the cell holds a dash and is not left empty.
  step.switchInputs = {};
  EXPECT_EQ(StepCellText(StepColumn::SwitchInputs, 0, step), QStringLiteral("-"));
  // A code the method list does not have is shown as its number, never as another method.
  const struct {
    // 0 and 5 are the ends of the list, -1 and 6 the codes just outside it. The smallest int is
    // written as a difference because 2147483648 does not fit in an int.
    std::int32_t code;
    const char* text;
  } methods[] = {
      {0, "SW IN"}, {5, "SW WAIT"}, {-1, "コード -1"}, {6, "コード 6"}, {-2147483647 - 1, "コード -2147483648"}};
  for (const auto& method : methods) {
    step.method = method.code;
    EXPECT_EQ(StepCellText(StepColumn::Method, 0, step), Utf8(method.text));
  }
}

TEST(SheetText, CommentsKeepTheirLinesAndShowControlCharacters) {
  ModelSpec model;
  // The first four bytes are 検査 in Shift_JIS. CR LF, a lone LF and a lone CR each end one line,
  // and the pair must not leave an empty line between its halves. A tab is no line end, so it
  // shows as \x09 like the other control characters.
  model.comment = "\x8C\x9F\x8D\xB8\r\nsecond\nthird\rtab\there\x01\x7F";
  EXPECT_EQ(SheetCommentLines(model), (QStringList{Utf8("検査"), QStringLiteral("second"), QStringLiteral("third"),
                                                   QStringLiteral("tab\\x09here\\x01\\x7F")}));
  // An empty comment gives no lines at all, not one empty line.
  model.comment.clear();
  EXPECT_TRUE(SheetCommentLines(model).isEmpty());
  // The name ends at its first NUL, so "hidden" must not reach the title. The title counts from 1
  // with two digits: index 2 becomes #03.
  model.name = {'A', '\x01', 'B', '\0', 'h', 'i', 'd', 'd', 'e', 'n'};
  model.packCount = -5;
  EXPECT_EQ(SheetModelTitle(2, model), QStringLiteral("#03  A\\x01B"));
  EXPECT_EQ(SheetPackCountText(model), Utf8("梱包数 -5"));
}

TEST(SheetText, HeaderNamesTheFileItsTimeAndDigestAndSaysWhenUnsaved) {
  SheetSource source;
  source.fileName = QStringLiteral("models.vrx2022");
  // The 30 seconds are there to be dropped from the header. The system's time zone keeps 09:12 the
  // same when shown as local time.
  source.modified = QDateTime(QDate(2027, 1, 5), QTime(9, 12, 30), QTimeZone::systemTimeZone());
  source.digest12 = QStringLiteral("3f2a9c01b7de");
  EXPECT_EQ(SheetHeaderText(source), Utf8("models.vrx2022   更新 2027-01-05 09:12   SHA-256 3f2a9c01b7de"));
  source.unsaved = true;
  EXPECT_EQ(SheetHeaderText(source), Utf8("models.vrx2022   更新 2027-01-05 09:12   SHA-256 3f2a9c01b7de   未保存"));
  // Cleared first, so that the notice on comments is seen without 未保存 before it.
  source.unsaved = false;
  source.commentsUnread = true;
  EXPECT_EQ(SheetHeaderText(source), Utf8("models.vrx2022   更新 2027-01-05 09:12   SHA-256 3f2a9c01b7de   "
                                          "コメントを読み込めませんでした。保存するとコメントは空になります。"));
  // Never saved: no time and no digest to show.
  const SheetSource untitled{SpecSet{}, Utf8("無題"), {}, {}, true};
  // The missing parts take their separators with them, leaving one gap between name and mark.
  EXPECT_EQ(SheetHeaderText(untitled), Utf8("無題   未保存"));
  EXPECT_EQ(SheetPageText(1, 20), QStringLiteral("1 / 20"));
}

}  // namespace
}  // namespace vordane::test
