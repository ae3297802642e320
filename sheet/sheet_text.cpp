/*
 * Turns a SheetSource, its models and their steps into the strings printed on the sheet. Text from
 * outside (file name, model names, comments) ends in Visible, model names and comments after
 * decoding from Shift_JIS; numbers go through FormatC or FormatFloatExact. No function keeps
 * state, so they can be called in any order. StepColumnTitle and StepCellText switch over the same
 * columns, so a new column needs a case in both.
 */
#include "sheet/sheet_text.h"

#include <array>
#include <string>

#include "specset/spec_document.h"
#include "text/number_text.h"
#include "text/people_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Ascii(const std::string& text) { return QString::fromStdString(text); }

// Control characters as \xNN, as everywhere text meant for people is shown.
QString Visible(const QString& text) { return QString::fromStdString(ForPeople(text)); }

// Any non-zero byte counts as on: flags {1, 0, 2} with labels A, B, C give "A C". Both arrays
// share N, so a label table of another length does not compile. With nothing on the cell shows "-"
// instead of staying blank.
template <std::size_t N>
QString FlagsText(const std::array<std::uint8_t, N>& flags, const std::array<const char*, N>& labels) {
  QStringList on;
  for (std::size_t i = 0; i < N; ++i) {
    if (flags[i] != 0) on.append(QString::fromLatin1(labels[i]));
  }
  return on.isEmpty() ? QStringLiteral("-") : on.join(QLatin1Char(' '));
}

QString LimitsText(float low, float high, const char* unit) {
  return Ascii(FormatFloatExact(low, 1)) + Utf8(" 〜 ") + Ascii(FormatFloatExact(high, 1)) + QLatin1Char(' ') +
         QString::fromLatin1(unit);
}

// The range check comes before the cast and the lookup, since a stored method can be any int32: -1
// would index far outside the table, and prints as "コード -1" instead.
QString MethodText(std::int32_t method) {
  if (method >= 0 && method < kInspectionMethodCount) {
    return QString::fromLatin1(kInspectionMethodTexts[static_cast<std::size_t>(method)]);
  }
  return Utf8("コード ") + Ascii(FormatC("%d", method));
}

}  // namespace

// Parts without a value are left out, so no gap shows. A document never saved gives just its name
// and "未保存", because SheetSourceOf leaves its date invalid and its digest empty.
QString SheetHeaderText(const SheetSource& source) {
  QStringList parts{Visible(source.fileName)};
  if (source.modified.isValid()) {
    const QDateTime local = source.modified.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    parts.append(Utf8("更新 ") + Ascii(FormatC("%04d-%02d-%02d %02d:%02d", date.year(), date.month(), date.day(),
                                               time.hour(), time.minute())));
  }
  if (!source.digest12.isEmpty()) parts.append(QStringLiteral("SHA-256 ") + source.digest12);
  if (source.unsaved) parts.append(Utf8("未保存"));
  if (source.commentsUnread) parts.append(CommentsUnreadNotice());
  return parts.join(QStringLiteral("   "));
}

QString SheetPageText(int page, int pageCount) { return Ascii(FormatC("%d / %d", page, pageCount)); }

QString SheetModelTitle(int slot, const ModelSpec& model) {
  return Ascii(SlotLabel(slot)) + QStringLiteral("  ") + Visible(FromShiftJis(model.NameText()));
}

QString SheetPackCountText(const ModelSpec& model) { return Utf8("梱包数 ") + Ascii(FormatC("%d", model.packCount)); }

QStringList SheetCommentLines(const ModelSpec& model) {
  // Splitting an empty string would give one empty line; no comment must give no lines.
  if (model.comment.empty()) return {};
  QString comment = FromShiftJis(model.comment);
  // CR LF goes first: replacing lone CRs first would turn "a\r\nb" into three lines with an empty
  // one in the middle.
  comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  comment.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = comment.split(QLatin1Char('\n'));
  // Only after the split, as Visible would turn the line ends themselves into \xNN text.
  for (QString& line : lines) line = Visible(line);
  return lines;
}

QString StepColumnTitle(StepColumn column) {
  switch (column) {
    case StepColumn::Number:
      return Utf8("ステップ");
    case StepColumn::Method:
      return Utf8("検査方法");
    case StepColumn::Delay:
      return Utf8("遅延時間");
    case StepColumn::PowerSupply:
      return Utf8("電源番号");
    case StepColumn::Current:
      return Utf8("電流値 下限 〜 上限");
    case StepColumn::Voltage:
      return Utf8("電圧値 下限 〜 上限");
    case StepColumn::SwitchInputs:
      return Utf8("SW入力");
    case StepColumn::PowerOutputs:
      return Utf8("電源出力");
    case StepColumn::LedOutputs:
      return Utf8("LED制御出力");
  }
  // Reached only by a value outside the enumeration; each column returns from its case.
  return {};
}

QString StepCellText(StepColumn column, int index, const StepSpec& step) {
  switch (column) {
    case StepColumn::Number:
      return Ascii(FormatC("step %d", index + 1));
    case StepColumn::Method:
      return MethodText(step.method);
    case StepColumn::Delay:
      return Ascii(FormatC("%d ms", step.delayMs));
    case StepColumn::PowerSupply:
      return Ascii(FormatC("%d", step.powerSupply));
    case StepColumn::Current:
      return LimitsText(step.currentLow, step.currentHigh, "mA");
    case StepColumn::Voltage:
      return LimitsText(step.voltageLow, step.voltageHigh, "V");
    case StepColumn::SwitchInputs:
      return FlagsText(step.switchInputs, kSwitchInputLabels);
    case StepColumn::PowerOutputs:
      return FlagsText(step.powerOutputs, kPowerOutputLabels);
    case StepColumn::LedOutputs:
      return FlagsText(step.ledOutputs, kLedOutputLabels);
  }
  return {};
}

}  // namespace vordane
