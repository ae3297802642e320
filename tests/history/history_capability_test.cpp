// The history window's 工程能力 tab driven through its widgets, headless, on each engine: the capability
// table worst Cpk first with its colours and their thresholds, the filters, a row's histogram and
// trend with the picked record marked, the exports, and a failed query; the trend's control limits
// and runs against hand-made days; and the spread chart of limits that are not finite.
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "history/capability_table_model.h"
#include "history/capability_trend.h"
#include "history/history_capability.h"
#include "history/history_charts.h"
#include "history/history_record_model.h"
#include "history/history_window.h"
#include "ui/settings_keys.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/archive/capability_fixture.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;
using Column = CapabilityTableModel::Column;

QString u(const char* text) { return QString::fromUtf8(text); }

class HistoryCapabilityTest : public ArchiveEngineTest {
 protected:
  void SetUp() override {
    ArchiveEngineTest::SetUp();
    ApplicationSettings().remove(kCpkRedBelowKey);
    ApplicationSettings().remove(kCpkYellowBelowKey);
  }

  void OpenOn(const std::vector<DeviceRecord>& records) {
    {
      const std::unique_ptr<Archive> archive = OpenArchive();
      ASSERT_TRUE(archive);
      for (const DeviceRecord& record : records)
        ASSERT_TRUE(archive->Store(record.device, std::span(&record.record, 1)).ok);
    }
    window_ = HistoryWindow::Open(location_->url(), prompts_);
    ASSERT_TRUE(window_);
    window_->show();
    QCoreApplication::sendPostedEvents();  // the charts follow the first page in a queued call
  }

  // The tab, shown.
  HistoryCapability& Tab() const {
    window_->charts()->setCurrentWidget(window_->capability());
    return *window_->capability();
  }

  QString Cell(int row, int column) const {
    return window_->capability()->model()->index(row, column).data().toString();
  }
  QColor Colour(int row, int column) const {
    return window_->capability()->model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
  }
  QStringList Steps() const {
    QStringList steps;
    for (int row = 0; row < window_->capability()->model()->rowCount(); ++row)
      steps.append(Cell(row, Column::kModel) + u(" ") + Cell(row, Column::kStep) + Cell(row, Column::kQuantity) +
                   u(" ") + Cell(row, Column::kLow) + u("-") + Cell(row, Column::kHigh));
    return steps;
  }
  static void Click(QTableView* table, int row, int column = 0) {
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
  }
  // The row of the window's records table whose record was taken at `hour` on `day`.
  int RecordRow(int month, int day, int hour) const {
    const HistoryRecordModel* records = window_->recordModel();
    for (int row = 0; row < records->rowCount(); ++row) {
      const LogRecord& record = records->RecordAt(row)->record;
      if (record.month == month && record.day == day && record.hour == hour) return row;
    }
    return -1;
  }
  // What `button` writes into the file `name`, chosen in the save dialog.
  QByteArray Saved(QPushButton* button, const QString& name) {
    prompts_.saveFileAnswers.push_back(dir_.filePath(name));
    button->click();
    return ReadAll(dir_.filePath(name));
  }
  static void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  FakePrompts prompts_;
  QTemporaryDir dir_;
  std::unique_ptr<HistoryWindow> window_;
};

INSTANTIATE_TEST_SUITE_P(Engines, HistoryCapabilityTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineLabel);

TEST_P(HistoryCapabilityTest, TheTableListsTheWorstCpkFirstColouredAtItsThresholds) {
  ASSERT_NO_FATAL_FAILURE(OpenOn(CapabilityFixture()));
  EXPECT_EQ(window_->charts()->tabText(window_->charts()->indexOf(window_->capability())), u("工程能力"));
  EXPECT_TRUE(window_->capability()->stale()) << "read only when the tab is shown";
  HistoryCapability& tab = Tab();
  EXPECT_FALSE(tab.stale());
  // Cpk 0.31, 0.33 and 1.67; then the steps without one, in the order of their model and step.
  EXPECT_EQ(Steps(), (QStringList{u("1: LED-A 工程 2電流 10.0-20.0"), u("1: LED-A 工程 2電圧 2.00-3.00"),
                                  u("1: LED-A 工程 2電流 12.0-22.0"), u("1: LED-A 工程 4電圧 1.00-2.00"),
                                  u("2: LED-B 工程 2電流 10.0-20.0"), u("2: LED-B 工程 2電流 nan-20.0"),
                                  u("2: LED-B 工程 2電圧 2.00-3.00"), u("2: LED-B 工程 4電圧 1.00-2.00")}));
  EXPECT_EQ(Cell(0, Column::kValues), u("5"));
  EXPECT_EQ(Cell(0, Column::kMean), u("16.400"));
  EXPECT_EQ(Cell(0, Column::kSd), u("3.847"));
  EXPECT_EQ(Cell(0, Column::kOutside), u("20.00"));
  EXPECT_EQ(Cell(0, Column::kCp), u("0.43"));
  EXPECT_EQ(Cell(0, Column::kCpk), u("0.31"));
  EXPECT_EQ(Cell(0, Column::kCpkOk), u("0.65"));
  EXPECT_EQ(Cell(0, Column::kPeriod), u("2023-04-01～2023-04-02"));
  EXPECT_EQ(Cell(2, Column::kNotFinite), u("1"));
  EXPECT_EQ(Cell(3, Column::kCpk), u("--"));
  // Below 1.0: 0.31, 0.33 and the OK records' 0.65; below 1.33: 1.15; 1.67 from it on.
  const QColor red = Colour(0, Column::kCpk);
  const QColor yellow = Colour(1, Column::kCpkOk);
  const QColor green = Colour(2, Column::kCpk);
  EXPECT_EQ(Cell(1, Column::kCpkOk), u("1.15"));
  EXPECT_TRUE(red != yellow && yellow != green && red != green);
  EXPECT_EQ(Colour(1, Column::kCpk), red);
  EXPECT_EQ(Colour(0, Column::kCpkOk), red);
  EXPECT_EQ(Colour(2, Column::kCpkOk), green);
  EXPECT_FALSE(window_->capability()->model()->index(3, Column::kCpk).data(Qt::BackgroundRole).isValid());

  // The thresholds: 1.67 is yellow below 2, 0.33 no longer red below 0.32; both kept for the next window.
  tab.yellowBelow()->setValue(2.0);
  EXPECT_EQ(Colour(2, Column::kCpk), yellow);
  tab.redBelow()->setValue(0.32);
  EXPECT_EQ(Colour(1, Column::kCpk), yellow);
  EXPECT_EQ(Colour(0, Column::kCpk), red);
  EXPECT_EQ(ApplicationSettings().value(kCpkYellowBelowKey).toDouble(), 2.0);
  EXPECT_EQ(ApplicationSettings().value(kCpkRedBelowKey).toDouble(), 0.32);

  // Another column by its header, then the other way; rows without the figure stay last.
  QHeaderView* header = tab.table()->horizontalHeader();
  const auto clickHeader = [header](int column) {
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
  };
  clickHeader(Column::kValues);
  EXPECT_EQ(Cell(0, Column::kValues), u("1"));
  clickHeader(Column::kCpk);
  clickHeader(Column::kCpk);
  EXPECT_EQ(Cell(0, Column::kCpk), u("1.67"));
  EXPECT_EQ(Cell(7, Column::kCpk), u("--"));
}

TEST_P(HistoryCapabilityTest, TheWindowsFiltersChooseTheRecordsOfTheTable) {
  ASSERT_NO_FATAL_FAILURE(OpenOn(CapabilityFixture()));
  HistoryCapability& tab = Tab();
  const int at = window_->deviceFilter()->findText(QStringLiteral("DEVICE-B"));
  ASSERT_GE(at, 0);
  window_->deviceFilter()->setCurrentIndex(at);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(tab.model()->rowCount(), 4);
  EXPECT_EQ(Cell(0, Column::kModel), u("2: LED-B"));
  window_->deviceFilter()->setCurrentIndex(0);
  window_->resultFilter()->setCurrentIndex(window_->resultFilter()->findText(QStringLiteral("OK")));
  QCoreApplication::sendPostedEvents();
  // LED-A's first current limits: the four OK records, none outside.
  ASSERT_GT(tab.model()->rowCount(), 0);
  EXPECT_EQ(Cell(0, Column::kValues), u("4"));
  EXPECT_EQ(Cell(0, Column::kOutside), u("0.00"));
  // While another tab shows, a filter change waits for this tab to be shown again.
  window_->charts()->setCurrentIndex(HistoryCharts::kDays);
  window_->resultFilter()->setCurrentIndex(0);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(tab.stale());
  EXPECT_EQ(Cell(0, Column::kValues), u("4"));
  Tab();
  EXPECT_EQ(Cell(0, Column::kValues), u("5"));
}

TEST_P(HistoryCapabilityTest, ARowPickedDrawsItsHistogramAndTrendWithThePickedRecordMarked) {
  ASSERT_NO_FATAL_FAILURE(OpenOn(CapabilityFixture()));
  HistoryCapability& tab = Tab();
  EXPECT_FALSE(tab.saveChartsButton()->isEnabled());
  Click(tab.table(), 0);  // LED-A's entry 1 current against 10 .. 20
  const HistogramChart& histogram = tab.histogram();
  std::array<qint64, kStepBins> bins{};
  bins[5] = bins[9] = bins[13] = bins[17] = bins[kBinAbove] = 1;
  EXPECT_EQ(histogram.bins, bins);
  EXPECT_EQ(histogram.low, 10.0);
  EXPECT_EQ(histogram.high, 20.0);
  EXPECT_TRUE(histogram.emptyText.isEmpty());
  EXPECT_FALSE(histogram.picked);
  EXPECT_EQ(histogram.title, u("工程 2 の電流　下限 10.0 / 上限 20.0"));
  EXPECT_EQ(histogram.figuresText, u("5 件　平均 16.400　σ 3.847　Cp 0.43　Cpk 0.31"));
  // Bars within and outside, the normal curve, the two limits.
  EXPECT_EQ(tab.histogramView()->chart()->series().size(), 6);
  const TrendChart& trend = tab.trend();
  ASSERT_EQ(trend.trend.points.size(), 2u);
  EXPECT_EQ(trend.trend.points[0].label, u("4/1"));
  EXPECT_EQ(trend.trend.points[0].mean, 13.0);
  EXPECT_EQ(trend.trend.points[1].mean, 56.0 / 3);
  EXPECT_EQ(trend.pickedPoint, -1);
  EXPECT_TRUE(tab.saveChartsButton()->isEnabled());

  // The record of 2 April at 10 o'clock (22 mA) picked in the window's table is marked on both.
  const int row = RecordRow(4, 2, 10);
  ASSERT_GE(row, 0);
  Click(window_->records(), row);
  ASSERT_TRUE(tab.histogram().picked);
  EXPECT_EQ(*tab.histogram().picked, 22.0);
  EXPECT_EQ(tab.trend().pickedPoint, 1);
  EXPECT_EQ(tab.trend().pickedValue, 22.0);
  // One inspected with the second limits has not this step: nothing is marked.
  Click(window_->records(), RecordRow(5, 1, 8));
  EXPECT_FALSE(tab.histogram().picked);
  EXPECT_EQ(tab.trend().pickedPoint, -1);

  // A filter change keeps the row while the table still has it.
  window_->resultFilter()->setCurrentIndex(window_->resultFilter()->findText(QStringLiteral("OK")));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(tab.histogram().values, 4);
  // Limits of which one is NaN have no histogram, and say so.
  window_->resultFilter()->setCurrentIndex(0);
  QCoreApplication::sendPostedEvents();
  Click(tab.table(), 5);
  EXPECT_EQ(Cell(5, Column::kLow), u("nan"));
  EXPECT_FALSE(tab.histogram().emptyText.isEmpty());
  EXPECT_TRUE(tab.histogramView()->chart()->series().isEmpty());
  EXPECT_EQ(tab.trend().trend.points.size(), 1u);
}

TEST_P(HistoryCapabilityTest, TheTableGoesOutAsCsvAndTheChartsAsPictures) {
  std::vector<DeviceRecord> records = CapabilityFixture();
  records.push_back({QStringLiteral("DEVICE-B"), Measured(5, 3, 8, 2, "=SUM(A1)", 0, 15.0f, 2.5f, {10.0f, 20.0f})});
  ASSERT_NO_FATAL_FAILURE(OpenOn(records));
  HistoryCapability& tab = Tab();
  const QByteArray csv = Saved(tab.exportButton(), QStringLiteral("capability.csv"));
  ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
  const QList<QByteArray> lines = csv.mid(3).split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0],
            QByteArray("機種番号,機種,工程,測定,下限,上限,開始日,終了日,件数,平均,標準偏差,最小,最大,範囲外(%),"
                       "Cp,Cpk,Cpk(OK),数値でない値\r"));
  EXPECT_TRUE(
      lines[1].startsWith("1,LED-A,2,電流,10,20,2023-04-01,2023-04-02,5,16.4,3.847076812,12,22,20,0.433229,"
                          "0.311925,0.645497,0\r"))
      << lines[1].toStdString();
  EXPECT_TRUE(csv.contains("\r\n3,'=SUM(A1),2,電流,10,20,2023-05-03,2023-05-03,1,15,,15,15,0,,,,0\r\n"))
      << csv.toStdString();
  EXPECT_TRUE(csv.endsWith("\r\n"));

  Click(tab.table(), 0);
  EXPECT_TRUE(Saved(tab.saveChartsButton(), QStringLiteral("charts.png")).startsWith("\x89PNG\r\n\x1a\n"));
  EXPECT_TRUE(Saved(tab.saveChartsButton(), QStringLiteral("charts.pdf")).startsWith("%PDF-"));
  // The window's own button saves the tab's charts too.
  EXPECT_TRUE(Saved(window_->saveChartButton(), QStringLiteral("window.png")).startsWith("\x89PNG"));
  // Never over the archive's own file.
  if (GetParam() == Engine::Sqlite) {
    prompts_.saveFileAnswers.push_back(location_->sqlitePath());
    prompts_.yesNoAnswers.push_back(true);  // replace it? yes
    tab.exportButton()->click();
    ASSERT_FALSE(prompts_.warnings.isEmpty());
    EXPECT_TRUE(prompts_.warnings.back().contains(u("検査履歴のファイルです")))
        << prompts_.warnings.back().toStdString();
    const std::unique_ptr<Archive> archive = OpenArchive();
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->Count({}), static_cast<qint64>(records.size()));
  }
}

TEST_P(HistoryCapabilityTest, AFailedQueryEmptiesTheTabAndSaysSoOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenOn(CapabilityFixture()));
  HistoryCapability& tab = Tab();
  Click(tab.table(), 0);
  ASSERT_GT(tab.model()->rowCount(), 0);
  QString error;
  ASSERT_TRUE(location_->Sql(QStringLiteral("DROP TABLE step_days"), {}, &error)) << error.toStdString();
  Click(tab.table(), 1);  // its histogram fails
  ASSERT_EQ(prompts_.warnings.size(), 1);
  EXPECT_TRUE(prompts_.warnings[0].startsWith(u("検査履歴を読めませんでした: "))) << prompts_.warnings[0].toStdString();
  EXPECT_TRUE(window_->failed());
  EXPECT_EQ(tab.model()->rowCount(), 0);
  EXPECT_TRUE(tab.histogramView()->chart()->series().isEmpty());
  EXPECT_FALSE(tab.exportButton()->isEnabled());
  EXPECT_FALSE(tab.saveChartsButton()->isEnabled());
}

TEST_P(HistoryCapabilityTest, TheLimitsInUseAreHeldAgainstAnApprovedSpecFile) {
  ASSERT_NO_FATAL_FAILURE(OpenOn(CapabilityFixture()));
  HistoryCapability& tab = Tab();
  const QString approved = dir_.filePath(QStringLiteral("approved.vrx2022"));
  ASSERT_TRUE(WriteApprovedSpec(approved, {12.0f, 22.0f}));
  prompts_.openFileAnswers.push_back(approved);
  tab.checkLimitsButton()->click();
  ASSERT_EQ(prompts_.detailTexts.size(), 1);
  EXPECT_TRUE(
      prompts_.log.contains(u("details: 承認済み規格 approved.vrx2022 と違う規格で検査された工程が 4 件あります。")))
      << prompts_.log.join(QLatin1Char('|')).toStdString();
  const QStringList lines = prompts_.detailTexts[0].split(QLatin1Char('\n'));
  EXPECT_EQ(lines[0], u("全装置・全機種・全期間・すべての結果"));
  EXPECT_TRUE(
      lines.contains(u("DEVICE-A　1: LED-A　工程 2 の電流　2023-04-01～2023-04-02　5 件: 下限 10.0 / 上限 20.0"
                       "（承認済み 下限 12.0 / 上限 22.0）")))
      << prompts_.detailTexts[0].toStdString();
  EXPECT_TRUE(
      lines.contains(u("DEVICE-B　2: LED-B　工程 4 の電圧　2023-05-01～2023-05-02　2 件: 下限 1.00 / 上限 2.00"
                       "（承認済み規格にこの工程はありません）")));
  // The window's filter: LED-A from 30 April on was inspected as approved.
  window_->modelFilter()->setCurrentIndex(window_->modelFilter()->findText(u("1: LED-A")));
  window_->dateRangeOn()->setChecked(true);
  window_->fromDate()->setDate(QDate(2023, 4, 30));
  window_->toDate()->setDate(QDate(2023, 5, 31));
  QCoreApplication::sendPostedEvents();
  prompts_.openFileAnswers.push_back(approved);
  tab.checkLimitsButton()->click();
  ASSERT_EQ(prompts_.detailTexts.size(), 2);
  EXPECT_EQ(prompts_.log.back(),
            u("details: 表示中の記録は、すべて承認済み規格 approved.vrx2022 の規格で検査されています。"));
  // A file that is no spec file says so, and nothing else.
  const QString broken = dir_.filePath(QStringLiteral("broken.vrx2022"));
  WriteBytes(broken, QByteArray("\x01\x02\x03"));
  prompts_.openFileAnswers.push_back(broken);
  tab.checkLimitsButton()->click();
  EXPECT_EQ(prompts_.detailTexts.size(), 2);
  EXPECT_EQ(prompts_.warnings.size(), 1);
}

// Day moments of one value each, about the middle (5) of the limits 0 .. 10.
std::vector<StepDay> Days(const std::vector<double>& means) {
  std::vector<StepDay> days;
  QDate date(2023, 5, 1);
  for (const double mean : means) {
    StepMoments moments;
    moments.values = 1;
    moments.sum = mean - 5.0;
    moments.sumSquares = (mean - 5.0) * (mean - 5.0);
    moments.least = moments.most = mean;
    days.push_back({date.toString(Qt::ISODate), moments});
    date = date.addDays(1);
  }
  return days;
}

TEST(CapabilityTrendTest, ControlLimitsComeFromTheMovingRangeAndRunsAreMarked) {
  const StepLimits limits = StepLimits::Of(0.0f, 10.0f);
  // 1 and 3 by turns, 12 at the end: the center 32 / 11, the mean moving range 27 / 10.
  const StepTrend jump = TrendOf(Days({1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 12}), limits);
  ASSERT_EQ(jump.points.size(), 11u);
  EXPECT_EQ(jump.grouping, DayGrouping::Day);
  ASSERT_TRUE(jump.center && jump.upperControl && jump.lowerControl);
  EXPECT_NEAR(*jump.center, 32.0 / 11, 1e-12);
  const double sigma = 2.7 / 1.128;
  EXPECT_NEAR(*jump.upperControl, 32.0 / 11 + 3 * sigma, 1e-12);
  EXPECT_NEAR(*jump.lowerControl, 32.0 / 11 - 3 * sigma, 1e-12);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_FALSE(jump.points[i].outsideControl || jump.points[i].inRun) << i;
  EXPECT_TRUE(jump.points[10].outsideControl);
  // Seven above the center and six below it: only the seven are a run.
  const StepTrend runs = TrendOf(Days({3.1, 3.2, 3.1, 3.3, 3.2, 3.1, 3.2, 1, 1.1, 1, 1.2, 1.1, 1.0}), limits);
  for (std::size_t i = 0; i < runs.points.size(); ++i) EXPECT_EQ(runs.points[i].inRun, i < 7) << i;
  // Over more than a month, by week from Monday: 1 May 2023 is a Monday.
  std::vector<double> many(40, 4.0);
  const StepTrend weeks = TrendOf(Days(many), limits);
  EXPECT_EQ(weeks.grouping, DayGrouping::Week);
  ASSERT_EQ(weeks.points.size(), 6u);
  EXPECT_EQ(weeks.points[0].label, u("2023/5/1週"));
  EXPECT_EQ(weeks.points[0].values, 7);
  EXPECT_EQ(weeks.points[5].values, 5);
  EXPECT_EQ(TrendPointAt(weeks, QDate(2023, 5, 10)), 1);
  EXPECT_EQ(TrendPointAt(weeks, QDate(2023, 7, 10)), -1);
  // One day: a center, no control limits.
  const StepTrend one = TrendOf(Days({4}), limits);
  EXPECT_TRUE(one.center && !one.upperControl);
}

// The spread of a step whose limits are NaN or infinite in some records: those records make no bin, no
// axis and no label of "nan".
TEST(SpreadChartTest, LimitsThatAreNotFiniteMakeNoBinOrAxis) {
  std::vector<ArchivedRecord> records;
  for (const float low : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 10.0f}) {
    ArchivedRecord stored;
    stored.record = Measured(4, 1, 8, 0, "LED-A", 0, 12.0f, 2.5f, {low, 20.0f});
    records.push_back(stored);
  }
  const Distribution spread = SpreadOf(records, 1, vordane::Measured::Current, 20);
  EXPECT_EQ(spread.records, 1);
  EXPECT_EQ(spread.limits, (std::array<float, 2>{10.0f, 20.0f}));
  EXPECT_TRUE(std::isfinite(spread.low) && std::isfinite(spread.high));
}

}  // namespace
}  // namespace vordane::test
