// The measurement statistics of the steps on both engines: a table counted by hand for a small fixture
// with two sets of limits, each filter against a recomputation from the records it passes, histograms
// and days, records deleted by hand, an archive upgraded from version 7, and the numbers kept exact to
// nine digits for values close to the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "archive/archive.h"
#include "archive/step_statistics.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/archive/archive_fixture_records.h"
#include "tests/archive/capability_fixture.h"
#include "tests/archive/step_reference.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;

const QString kDeviceA = QStringLiteral("DEVICE-A");
const QString kDeviceB = QStringLiteral("DEVICE-B");
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class StepStatisticsTest : public ArchiveEngineTest {
 protected:
  static void Store(Archive& archive, const std::vector<DeviceRecord>& records) {
    for (const QString& device : {kDeviceA, kDeviceB}) {
      const StoreOutcome stored = archive.Store(device, RecordsOf(records, device));
      ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    }
  }

  // Two devices' simulated logs over five months; from its 700th record on, device A inspects slot 3
  // with other current limits on entry 1, and some of its readings are not finite.
  static std::vector<DeviceRecord> PlantLog() {
    std::vector<DeviceRecord> log;
    std::uint32_t seed = 5;
    for (const QString& device : {kDeviceA, kDeviceB}) {
      std::vector<LogRecord> records = sim::GenerateLog(sim::DefaultModels(), 1500, seed++);
      for (std::size_t i = 0; i < records.size(); ++i) {
        LogRecord& record = records[i];
        if (device == kDeviceA && record.modelIndex == 3 && i >= 700) record.currentLimit[1][1] += 1.0f;
        if (i % 97 == 0) record.voltage[2] = kNaN;
        log.push_back({device, record});
      }
    }
    return log;
  }
};

struct ExpectedRow {
  std::int32_t slot;
  const char* name;
  int entry;
  StepQuantity quantity;
  float low;
  float high;
  qint64 values;
  qint64 notFinite;
  double mean;
  std::optional<double> sd;
  double least;
  double most;
  double shareOutside;
  std::optional<double> cp;
  std::optional<double> cpk;
  std::optional<double> cpkOk;
  const char* firstDate;
  const char* lastDate;
};

void ExpectNear(const std::optional<double>& got, const std::optional<double>& expected, const std::string& what) {
  ASSERT_EQ(got.has_value(), expected.has_value()) << what;
  if (got) {
    EXPECT_NEAR(*got, *expected, 1e-12 * std::max(1.0, std::abs(*expected))) << what;
  }
}

TEST_P(StepStatisticsTest, AFixtureCountedByHandGivesItsTableWithALimitChangeSplittingARow) {
  const std::unique_ptr<Archive> archive = OpenArchive();
  ASSERT_TRUE(archive);
  Store(*archive, CapabilityFixture());
  using Q = StepQuantity;
  const ExpectedRow expected[] = {
      // 12, 14, 16, 18 and 22 (NG, over the limit): the mean 16.4, the squares about it 59.2.
      {0, "LED-A", 1, Q::Current, 10.0f, 20.0f, 5, 0, 16.4, std::sqrt(59.2 / 4), 12, 22, 0.2,
       10.0 / (6 * std::sqrt(14.8)), 3.6 / (3 * std::sqrt(14.8)), 5.0 / (3 * std::sqrt(20.0 / 3)), "2023-04-01",
       "2023-04-02"},
      // 16, 17, 18 and a NaN reading under the second set of limits.
      {0, "LED-A", 1, Q::Current, 12.0f, 22.0f, 3, 1, 17.0, 1.0, 16, 18, 0.0, 10.0 / 6, 5.0 / 3, 5.0 / 3, "2023-04-30",
       "2023-05-01"},
      // 2.5 four times, 3.5, 2.25, 2.5, 2.75 and an infinity: the squares about 2.625 add up to 1.
      {0, "LED-A", 1, Q::Voltage, 2.0f, 3.0f, 8, 1, 2.625, std::sqrt(1.0 / 7), 2.25, 3.5, 0.125,
       1.0 / (6 * std::sqrt(1.0 / 7)), 0.375 / (3 * std::sqrt(1.0 / 7)), 0.5 / (3 * std::sqrt(0.125 / 6)), "2023-04-01",
       "2023-05-01"},
      {0, "LED-A", 3, Q::Voltage, 1.0f, 2.0f, 9, 0, 1.5, 0.0, 1.5, 1.5, 0.0, std::nullopt, std::nullopt, std::nullopt,
       "2023-04-01", "2023-05-01"},
      {1, "LED-B", 1, Q::Current, 10.0f, 20.0f, 1, 0, 5.0, std::nullopt, 5, 5, 1.0, std::nullopt, std::nullopt,
       std::nullopt, "2023-05-01", "2023-05-01"},
      {1, "LED-B", 1, Q::Current, kNaN, 20.0f, 1, 0, 15.0, std::nullopt, 15, 15, 0.0, std::nullopt, std::nullopt,
       std::nullopt, "2023-05-02", "2023-05-02"},
      {1, "LED-B", 1, Q::Voltage, 2.0f, 3.0f, 2, 0, 2.5, 0.0, 2.5, 2.5, 0.0, std::nullopt, std::nullopt, std::nullopt,
       "2023-05-01", "2023-05-02"},
      {1, "LED-B", 3, Q::Voltage, 1.0f, 2.0f, 2, 0, 1.5, 0.0, 1.5, 1.5, 0.0, std::nullopt, std::nullopt, std::nullopt,
       "2023-05-01", "2023-05-02"},
  };
  const auto table = archive->Capability({});
  ASSERT_TRUE(table) << archive->lastError().toStdString();
  ASSERT_EQ(table->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ExpectedRow& e = expected[i];
    const CapabilityRow& row = (*table)[i];
    const std::string what = KeyText(row.key);
    SCOPED_TRACE(what);
    EXPECT_EQ(row.key.model, (ArchivedModel{e.slot, QString::fromLatin1(e.name)}));
    EXPECT_EQ(row.key.entry, e.entry);
    EXPECT_EQ(row.key.quantity, e.quantity);
    EXPECT_EQ(row.key.limits, StepLimits::Of(e.low, e.high));
    EXPECT_EQ(row.all.values, e.values);
    EXPECT_EQ(row.all.notFinite, e.notFinite);
    EXPECT_EQ(row.all.least, e.least);
    EXPECT_EQ(row.all.most, e.most);
    EXPECT_EQ(row.firstDate, QString::fromLatin1(e.firstDate));
    EXPECT_EQ(row.lastDate, QString::fromLatin1(e.lastDate));
    const StepFigures figures = FiguresOf(row.all, row.key.limits);
    ExpectNear(figures.mean, e.mean, "mean");
    ExpectNear(figures.sd, e.sd, "sd");
    ExpectNear(figures.shareOutside, e.shareOutside, "share outside");
    ExpectNear(figures.cp, e.cp, "cp");
    ExpectNear(figures.cpk, e.cpk, "cpk");
    ExpectNear(FiguresOf(row.ok, row.key.limits).cpk, e.cpkOk, "cpk of OK");
  }
  EXPECT_EQ(StatisticsAgainstRecords(*archive, {}), "");
}

TEST_P(StepStatisticsTest, EachFilterNarrowsTheTableAsItNarrowsTheRecords) {
  const std::unique_ptr<Archive> archive = OpenArchive();
  ASSERT_TRUE(archive);
  Store(*archive, CapabilityFixture());
  // By hand: the OK records of LED-A's first limit set, and May's records of its second.
  ArchiveFilter ok;
  ok.result = ResultClass::Ok;
  ArchiveFilter may;
  may.from = QDate(2023, 5, 1);
  may.to = QDate(2023, 5, 31);
  const auto okTable = archive->Capability(ok);
  const auto mayTable = archive->Capability(may);
  ASSERT_TRUE(okTable && mayTable) << archive->lastError().toStdString();
  ASSERT_FALSE(okTable->empty());
  EXPECT_EQ(okTable->front().all.values, 4);
  EXPECT_EQ(okTable->front().all.above, 0);
  ASSERT_FALSE(mayTable->empty());
  EXPECT_EQ(mayTable->front().key.limits, StepLimits::Of(12.0f, 22.0f));
  EXPECT_EQ(mayTable->front().all.values, 2);
  EXPECT_EQ(mayTable->front().all.notFinite, 1);
  EXPECT_EQ(mayTable->front().firstDate, QStringLiteral("2023-05-01"));

  // Over five months of two devices: every kind of filter, dates that take months whole and in part.
  Store(*archive, PlantLog());
  const auto models = archive->Models();
  ASSERT_TRUE(models && models->size() > 5);
  const auto dated = [](std::optional<QDate> from, std::optional<QDate> to) {
    ArchiveFilter filter;
    filter.from = from;
    filter.to = to;
    return filter;
  };
  ArchiveFilter device;
  device.device = ArchivedDevice(kDeviceB);
  ArchiveFilter model;
  model.model = models->at(3);
  ArchiveFilter ng;
  ng.result = ResultClass::Ng;
  ArchiveFilter other;
  other.result = ResultClass::Other;
  ArchiveFilter name;
  name.nameText = models->at(4).name.mid(1, 3);
  ArchiveFilter all = dated(QDate(2023, 4, 17), QDate(2023, 7, 9));
  all.device = ArchivedDevice(kDeviceA);
  all.result = ResultClass::Ok;
  all.nameText = models->at(3).name.left(4);
  const struct {
    const char* what;
    ArchiveFilter filter;
  } cases[] = {
      {"none", {}},
      {"device", device},
      {"model", model},
      {"NG", ng},
      {"other results", other},
      {"name text", name},
      {"one month whole", dated(QDate(2023, 5, 1), QDate(2023, 5, 31))},
      {"within a month", dated(QDate(2023, 5, 10), QDate(2023, 5, 20))},
      {"parts of two months", dated(QDate(2023, 4, 20), QDate(2023, 5, 10))},
      {"months and parts", dated(QDate(2023, 4, 20), QDate(2023, 7, 10))},
      {"from a day on", dated(QDate(2023, 6, 15), std::nullopt)},
      {"to a day", dated(std::nullopt, QDate(2023, 6, 15))},
      {"from a month on", dated(QDate(2023, 6, 1), std::nullopt)},
      {"a day", dated(QDate(2023, 6, 7), QDate(2023, 6, 7))},
      {"to before from", dated(QDate(2023, 6, 7), QDate(2023, 6, 6))},
      {"every kind", all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StatisticsAgainstRecords(*archive, c.filter), "");
  }
}

TEST_P(StepStatisticsTest, AStepsHistogramAndDaysAddUpFromTheSummaries) {
  const std::unique_ptr<Archive> archive = OpenArchive();
  ASSERT_TRUE(archive);
  Store(*archive, CapabilityFixture());
  // 12, 14, 16, 18 in the 5th, 9th, 13th and 17th of the 20 bins; 22 above the limits.
  const StepKey first{{0, QStringLiteral("LED-A")}, 1, StepQuantity::Current, StepLimits::Of(10.0f, 20.0f)};
  const auto histogram = archive->Histogram({}, first);
  ASSERT_TRUE(histogram) << archive->lastError().toStdString();
  std::array<qint64, kStepBins> bins{};
  bins[5] = bins[9] = bins[13] = bins[17] = bins[kBinAbove] = 1;
  EXPECT_EQ(histogram->bins, bins);
  // Limits of which one is NaN have no bins: the value is counted, in none of them.
  const auto unbinned =
      archive->Histogram({}, {{1, QStringLiteral("LED-B")}, 1, StepQuantity::Current, StepLimits::Of(kNaN, 20.0f)});
  ASSERT_TRUE(unbinned);
  EXPECT_EQ(unbinned->bins, (std::array<qint64, kStepBins>{}));
  EXPECT_EQ(unbinned->moments.values, 1);
  // The voltage of entry 1 by day: two values, three, one, and two with an infinity.
  const StepKey voltage{{0, QStringLiteral("LED-A")}, 1, StepQuantity::Voltage, StepLimits::Of(2.0f, 3.0f)};
  const auto days = archive->StepByDay({}, voltage);
  ASSERT_TRUE(days);
  ASSERT_EQ(days->size(), 4u);
  EXPECT_EQ((*days)[0].date, QStringLiteral("2023-04-01"));
  EXPECT_EQ((*days)[1].moments.values, 3);
  EXPECT_EQ((*days)[1].moments.above, 1);
  EXPECT_EQ((*days)[2].date, QStringLiteral("2023-04-30"));
  EXPECT_EQ((*days)[3].moments.values, 2);
  EXPECT_EQ((*days)[3].moments.notFinite, 1);

  // Each step of the simulated logs against the records, for a filter of part of the months too.
  Store(*archive, PlantLog());
  ArchiveFilter spring;
  spring.from = QDate(2023, 4, 12);
  spring.to = QDate(2023, 6, 20);
  spring.device = ArchivedDevice(kDeviceA);
  for (const ArchiveFilter& filter : {ArchiveFilter{}, spring}) {
    const auto records = archive->Records(filter, {RecordColumn::Taken}, 0);
    const auto table = archive->Capability(filter);
    ASSERT_TRUE(records && table) << archive->lastError().toStdString();
    const std::map<StepKey, ReferenceRow> reference = ReferenceStatistics(*records);
    for (const CapabilityRow& row : *table) {
      SCOPED_TRACE(KeyText(row.key));
      const auto step = archive->Histogram(filter, row.key);
      const auto stepDays = archive->StepByDay(filter, row.key);
      ASSERT_TRUE(step && stepDays) << archive->lastError().toStdString();
      EXPECT_EQ(step->bins, reference.at(row.key).bins);
      const std::map<QString, ReferenceMoments> expectedDays = ReferenceDays(*records, row.key);
      ASSERT_EQ(stepDays->size(), expectedDays.size());
      for (const StepDay& day : *stepDays) {
        ASSERT_TRUE(expectedDays.count(day.date)) << day.date.toStdString();
        EXPECT_EQ(MomentDifferences(day.moments, row.key.limits, expectedDays.at(day.date), 1e-9), "")
            << day.date.toStdString();
      }
    }
  }
}

TEST_P(StepStatisticsTest, RecordsDeletedByHandAreTakenOffBeforeTheNextQuery) {
  const std::unique_ptr<Archive> archive = OpenArchive();
  ASSERT_TRUE(archive);
  Store(*archive, PlantLog());
  ASSERT_TRUE(archive->Capability({}));
  QString error;
  // An administrator's pruning: a month of one device, the odd records of a day, one model slot.
  for (const char* statement :
       {"DELETE FROM records WHERE device = 'DEVICE-A' AND rec_date >= '2023-05-01' AND rec_date <= '2023-05-31'",
        "DELETE FROM records WHERE rec_date = '2023-06-06' AND id % 2 = 1",
        "DELETE FROM records WHERE model_slot = 4"}) {
    ASSERT_TRUE(location_->Sql(QString::fromLatin1(statement), {}, &error)) << error.toStdString();
    EXPECT_EQ(StatisticsAgainstRecords(*archive, {}), "") << statement;
    ArchiveFilter june;
    june.from = QDate(2023, 6, 3);
    june.to = QDate(2023, 7, 2);
    EXPECT_EQ(StatisticsAgainstRecords(*archive, june), "") << statement;
  }
  // Built again once: nothing is left marked.
  const auto marks = location_->Sql(QStringLiteral("SELECT COUNT(*) FROM step_stale"), {}, &error);
  ASSERT_TRUE(marks) << error.toStdString();
  EXPECT_EQ(marks->value(0).toLongLong(), 0);
  // A store after the deletions adds to what was built again.
  const StoreOutcome stored = archive->Store(kDeviceA, RecordsOf(PlantLog(), kDeviceA));
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_GT(stored.added, 0);
  EXPECT_EQ(StatisticsAgainstRecords(*archive, {}), "");
}

// The step summaries built anew from the records alone, as a rebuild builds them for an archive whose
// summaries are gone, hold what the stores added up.
TEST_P(StepStatisticsTest, StepSummariesBuiltAnewFromTheRecordsHoldWhatTheStoresAddedUp) {
  const std::unique_ptr<Archive> archive = OpenArchive();
  ASSERT_TRUE(archive);
  Store(*archive, CapabilityFixture());
  Store(*archive, PlantLog());
  for (const char* table : {"step_days", "step_months"}) {
    ASSERT_TRUE(location_->Sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
    ASSERT_EQ(location_->Sql(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)), QVariantList{0});
  }
  const std::optional<SummaryRebuild> rebuilt = archive->RebuildSummaries();
  ASSERT_TRUE(rebuilt) << archive->lastError().toStdString();
  EXPECT_GT(rebuilt->stepRows, 0);
  EXPECT_EQ(StatisticsAgainstRecords(*archive, {}), "");
  ArchiveFilter part;
  part.from = QDate(2023, 4, 15);
  part.to = QDate(2023, 8, 15);
  EXPECT_EQ(StatisticsAgainstRecords(*archive, part), "");
}

// Currents against the limits 1.0 .. 1.5 mA, whose values use every bit of a float: on entry 1 close to
// both limits, on entry 2 within a tenth of a thousandth of 1.45, a spread 2,000 times narrower than the
// mean's distance from the limits' middle. Sums about the middle of the square of the deviations, kept
// in one double per row and added up row by row, lose the spread's eighth digit here; the summaries'
// sums keep nine.
TEST_P(StepStatisticsTest, ValuesCloseToTheLimitsStayExactToNineDigits) {
  const std::unique_ptr<Archive> archive = OpenArchive();
  ASSERT_TRUE(archive);
  std::mt19937 engine(17);
  const auto unit = [&engine] { return static_cast<double>(engine() % 1000001) / 1000000.0; };
  std::vector<LogRecord> records;
  for (int i = 0; i < 6000; ++i) {
    LogRecord record = InspectionRecord(2023, 1 + i / 600, 1 + i / 20 % 28, i % 20, 0, "LED-A", 0, 3);
    record.minute = static_cast<std::int16_t>(i % 60);
    record.stepMethod = {0, 1, 1};
    for (const std::size_t entry : {std::size_t{1}, std::size_t{2}}) {
      record.currentLimit[entry] = {1.0f, 1.5f};
      record.voltageLimit[entry] = {0.0f, 0.0f};
    }
    record.current[1] = static_cast<float>(i % 2 == 0 ? 1.0 + 1e-3 * unit() : 1.5 - 1e-3 * unit());
    record.current[2] = static_cast<float>(1.45 + 2e-4 * (unit() - 0.5));
    records.push_back(record);
  }
  ASSERT_TRUE(archive->Store(kDeviceA, records).ok);
  EXPECT_EQ(StatisticsAgainstRecords(*archive, {}, 1e-9), "");
  ArchiveFilter part;
  part.from = QDate(2023, 2, 10);
  part.to = QDate(2023, 9, 20);
  EXPECT_EQ(StatisticsAgainstRecords(*archive, part, 1e-9), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, StepStatisticsTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineLabel);

// Millions of values close to the limits 1.0 .. 1.5, which use every bit of a float, gathered by day and
// the days added up as the engine's SUM adds rows, against a two-pass computation in long double: about
// the middle, at 1.45 and at the upper limit, with a spread of a ten thousandth. (One double per sum and
// row loses the spread's ninth digit at 1.45.)
TEST(StepGatheringTest, MillionsOfValuesCloseToTheLimitsStayExactToNineDigits) {
  const StepLimits limits = StepLimits::Of(1.0f, 1.5f);
  std::mt19937 engine(3);
  constexpr int kDays = 1200;
  constexpr int kPerDay = 2500;
  for (const double middle : {1.25, 1.45, 1.4999}) {
    SCOPED_TRACE(middle);
    std::vector<float> values;
    values.reserve(kDays * kPerDay);
    StepMoments total;
    for (int day = 0; day < kDays; ++day) {
      StepGathering gathering;
      for (int i = 0; i < kPerDay; ++i) {
        values.push_back(static_cast<float>(middle + (static_cast<double>(engine() % 2000001) - 1e6) * 1e-10));
        gathering.Add(values.back(), limits);
      }
      total.Merge(gathering.Total(limits));
    }
    long double sum = 0;
    for (const float x : values) sum += x;
    const auto n = static_cast<long double>(values.size());
    const long double mean = sum / n;
    long double squares = 0;
    for (const float x : values) squares += (x - mean) * (x - mean);
    const long double sd = std::sqrt(squares / (n - 1));
    const StepFigures figures = FiguresOf(total, limits);
    ASSERT_TRUE(figures.mean && figures.sd && figures.cpk);
    EXPECT_LE(std::abs(*figures.mean - mean) / mean, 1e-9L);
    EXPECT_LE(std::abs(*figures.sd - sd) / sd, 1e-9L);
    const long double cpk = std::min(1.5L - mean, mean - 1.0L) / (3 * sd);
    EXPECT_LE(std::abs(*figures.cpk - cpk) / std::abs(cpk), 1e-9L);
  }
}

}  // namespace
}  // namespace vordane::test
