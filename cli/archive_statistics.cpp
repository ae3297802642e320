/*
 * Turns the archive's answers about measurements and limits into a table on stdout and an exit
 * code. Both commands query the archive first and return through QueryFailed when it gives
 * nothing, so a failed query prints no table. Otherwise the whole text is built in one string and
 * handed to WriteStdout once. WorstFirst computes and sorts the capability rows before a format is
 * chosen, so CSV and JSON show the same rows in the same order.
 */
#include "cli/archive_statistics.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/limits_check.h"
#include "cli/cli_command.h"
#include "cli/command_io.h"
#include "cli/json_text.h"
#include "device/approved_limits.h"
#include "text/csv_text.h"
#include "text/number_text.h"
#include "text/people_text.h"

namespace vordane::cli {
namespace {

int QueryFailed(const Archive& archive) {
  return Failure(QStringLiteral("履歴を読めませんでした: %1").arg(archive.lastError()));
}

// The shortest decimal that reads back to `value`; empty for none.
std::string Number(const std::optional<double>& value) {
  if (!value) return {};
  char text[32];
  // The shortest form of a double takes at most 24 characters, so 32 are enough and the error code
  // needs no look. `to_chars` ignores the locale, so the decimal sign is a point on every system.
  return std::string(text, std::to_chars(text, text + sizeof text, *value).ptr);
}

const char* QuantityName(StepQuantity quantity) { return quantity == StepQuantity::Current ? "current" : "voltage"; }

// Read on the terminal as the summaries are: the names' control characters shown as bytes.
void AppendCsvLine(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, ForPeople(fields[i]));
  }
  out += '\n';
}

// A row with the figures derived from it, kept together so that sorting moves them as one. `all`
// comes from the row's `all` tally and `cpkOk` from its `ok` tally, both against the same limits.
struct Figured {
  CapabilityRow row;
  StepFigures all;
  std::optional<double> cpkOk;
};

// Worst Cpk first, those without one last, each in the order of model and step.
std::vector<Figured> WorstFirst(std::vector<CapabilityRow> rows) {
  std::vector<Figured> figured;
  for (CapabilityRow& row : rows) {
    // Both figures are computed before the row is moved into the list, because its contents can't
    // be relied on afterwards.
    const StepFigures all = FiguresOf(row.all, row.key.limits);
    const std::optional<double> cpkOk = FiguresOf(row.ok, row.key.limits).cpk;
    figured.push_back({std::move(row), all, cpkOk});
  }
  // A row with a Cpk goes before one without, and two without compare as equal. Cpk values 1.3,
  // none, 0.8, none come out as 0.8, 1.3 and then the two without, still in the order the archive
  // returned them.
  std::stable_sort(figured.begin(), figured.end(), [](const Figured& a, const Figured& b) {
    if (a.all.cpk.has_value() != b.all.cpk.has_value()) return a.all.cpk.has_value();
    return a.all.cpk && *a.all.cpk < *b.all.cpk;
  });
  return figured;
}

std::string CapabilityCsv(const std::vector<Figured>& rows) {
  std::string out;
  // These names and the values below match by position alone, so a column added or moved in one
  // list must change in the other too.
  AppendCsvLine(out, {"slot", "model", "step", "quantity", "low", "high", "first_date", "last_date", "n", "mean", "sd",
                      "min", "max", "outside", "cp", "cpk", "cpk_ok", "not_finite"});
  for (const Figured& each : rows) {
    const CapabilityRow& row = each.row;
    // With no counted value there is no least or most to show, so both cells stay empty.
    const bool any = row.all.values > 0;
    AppendCsvLine(out,
                  {std::to_string(static_cast<long long>(row.key.model.slot) + 1), row.key.model.name.toStdString(),
                   std::to_string(StepNumberOfEntry(row.key.entry)), QuantityName(row.key.quantity),
                   ShortestFloatText(row.key.limits.low()), ShortestFloatText(row.key.limits.high()),
                   row.firstDate.toStdString(), row.lastDate.toStdString(), std::to_string(row.all.values),
                   Number(each.all.mean), Number(each.all.sd), any ? Number(row.all.least) : std::string(),
                   any ? Number(row.all.most) : std::string(), Number(each.all.shareOutside), Number(each.all.cp),
                   Number(each.all.cpk), Number(each.cpkOk), std::to_string(row.all.notFinite)});
  }
  return out;
}

// JSON has no empty number, so a missing figure becomes `null` where the CSV has an empty cell.
std::string JsonNumber(const std::optional<double>& value) { return value ? Number(value) : std::string("null"); }

// Starts with a comma, so it can't write the first member of an object. `name` goes out unescaped
// and has to be plain text.
void AppendJsonText(std::string& out, const char* name, const QString& text) {
  out += std::string(", \"") + name + "\": ";
  AppendJsonString(out, text.toStdString());
}

std::string CapabilityJson(const std::vector<Figured>& rows) {
  std::string out = "{\"rows\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CapabilityRow& row = rows[i].row;
    const bool any = row.all.values > 0;
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"slot\": " + std::to_string(static_cast<long long>(row.key.model.slot) + 1);
    AppendJsonText(out, "model", row.key.model.name);
    out += ", \"step\": " + std::to_string(StepNumberOfEntry(row.key.entry));
    out += std::string(", \"quantity\": \"") + QuantityName(row.key.quantity) + "\"";
    out += ", \"low\": " + JsonFloat(row.key.limits.low()) + ", \"high\": " + JsonFloat(row.key.limits.high());
    AppendJsonText(out, "firstDate", row.firstDate);
    AppendJsonText(out, "lastDate", row.lastDate);
    out += ", \"n\": " + std::to_string(row.all.values) + ", \"notFinite\": " + std::to_string(row.all.notFinite);
    out += ", \"mean\": " + JsonNumber(rows[i].all.mean) + ", \"sd\": " + JsonNumber(rows[i].all.sd);
    out += ", \"min\": " + JsonNumber(any ? std::optional(row.all.least) : std::nullopt);
    out += ", \"max\": " + JsonNumber(any ? std::optional(row.all.most) : std::nullopt);
    out += ", \"outside\": " + JsonNumber(rows[i].all.shareOutside) + ", \"cp\": " + JsonNumber(rows[i].all.cp);
    out += ", \"cpk\": " + JsonNumber(rows[i].all.cpk) + ", \"cpkOk\": " + JsonNumber(rows[i].cpkOk) + "}";
  }
  // Without rows the result is `{"rows": []}`, still a complete object.
  out += rows.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace

int PrintCapability(Archive& archive, const ArchiveFilter& filter, bool json) {
  std::optional<std::vector<CapabilityRow>> rows = archive.Capability(filter);
  if (!rows) return QueryFailed(archive);
  const std::vector<Figured> figured = WorstFirst(std::move(*rows));
  return WriteStdout(json ? CapabilityJson(figured) : CapabilityCsv(figured));
}

int PrintLimitsAgainst(Archive& archive, const ArchiveFilter& filter, const SpecSet& approved) {
  const std::optional<std::vector<StepLimitsInUse>> applied = archive.LimitsApplied(filter);
  if (!applied) return QueryFailed(archive);
  const std::vector<LimitsDifference> differences = LimitsDifferingFrom(*applied, ApprovedModelsOf(approved));
  std::string out;
  AppendCsvLine(out, {"device", "slot", "model", "step", "quantity", "low", "high", "approved_low", "approved_high",
                      "first_date", "last_date", "records"});
  for (const LimitsDifference& difference : differences) {
    const StepLimitsInUse& used = difference.applied;
    // A step with no approved limits still gets its row, with both approved cells empty.
    AppendCsvLine(
        out, {DeviceText(used.device).toStdString(), std::to_string(static_cast<long long>(used.key.model.slot) + 1),
              used.key.model.name.toStdString(), std::to_string(StepNumberOfEntry(used.key.entry)),
              QuantityName(used.key.quantity), ShortestFloatText(used.key.limits.low()),
              ShortestFloatText(used.key.limits.high()),
              difference.approved ? ShortestFloatText(difference.approved->low()) : std::string(),
              difference.approved ? ShortestFloatText(difference.approved->high()) : std::string(),
              used.firstDate.toStdString(), used.lastDate.toStdString(), std::to_string(used.records)});
  }
  // A failed write outranks the comparison: with differences found but stdout broken the result is
  // 1, not 4. With no difference the header is still printed and the result is 0.
  if (const int written = WriteStdout(out); written != kExitOk) return written;
  return differences.empty() ? kExitOk : kExitDifferent;
}

}  // namespace vordane::cli
