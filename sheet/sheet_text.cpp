#include "sheet/sheet_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <iterator>
#include <string>

#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Ascii(const std::string& text) { return QString::fromStdString(text); }

// One decimal when that reads back to the same float bits, else the fewest digits that do.
std::string SheetLimitText(float value) {
  const std::string oneDecimal = FormatC("%.1f", static_cast<double>(value));
  float back = 0.0f;
  const auto read = std::from_chars(oneDecimal.data(), oneDecimal.data() + oneDecimal.size(), back);
  if (read.ec == std::errc() && std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value)) {
    return oneDecimal;
  }
  char shortest[32];
  const auto written = std::to_chars(std::begin(shortest), std::end(shortest), value);
  return {shortest, written.ptr};
}

// Control characters other than the line breaks as \xNN. Shift_JIS gives them as the code points of
// their bytes, so the number is the byte in the file.
QString Visible(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    const char16_t code = c.unicode();
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      shown += Ascii(FormatC("\\x%02X", static_cast<unsigned>(code)));
    } else {
      shown += c;
    }
  }
  return shown;
}

template <std::size_t N>
QString FlagsText(const std::array<std::uint8_t, N>& flags, const std::array<const char*, N>& labels) {
  QStringList on;
  for (std::size_t i = 0; i < N; ++i) {
    if (flags[i] != 0) on.append(QString::fromLatin1(labels[i]));
  }
  return on.isEmpty() ? QStringLiteral("-") : on.join(QLatin1Char(' '));
}

QString LimitsText(float low, float high, const char* unit) {
  return Ascii(SheetLimitText(low)) + Utf8(" 〜 ") + Ascii(SheetLimitText(high)) + QLatin1Char(' ') +
         QString::fromLatin1(unit);
}

QString MethodText(std::int32_t method) {
  if (method >= 0 && method < kInspectionMethodCount) {
    return QString::fromLatin1(kInspectionMethodTexts[static_cast<std::size_t>(method)]);
  }
  return Utf8("コード ") + Ascii(FormatC("%d", method));
}

}  // namespace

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
  return parts.join(QStringLiteral("   "));
}

QString SheetPageText(int page, int pageCount) { return Ascii(FormatC("%d / %d", page, pageCount)); }

QString SheetModelTitle(int slot, const ModelSpec& model) {
  return Ascii(FormatC("#%02d", slot + 1)) + QStringLiteral("  ") + Visible(FromShiftJis(model.NameText()));
}

QString SheetPackCountText(const ModelSpec& model) { return Utf8("梱包数 ") + Ascii(FormatC("%d", model.packCount)); }

QStringList SheetCommentLines(const ModelSpec& model) {
  if (model.comment.empty()) return {};
  QString comment = FromShiftJis(model.comment);
  comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  comment.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = comment.split(QLatin1Char('\n'));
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
