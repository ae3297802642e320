// The inspection history window driven through its widgets, headless, over a throwaway archive on each
// engine: what the filters show and the summary line says, sorting, the steps of a picked record, the
// charts against the archive's own summaries, the exports' bytes and the paged fetching.
#include <QAbstractItemDelegate>
#include <QBarSeries>
#include <QCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "archive/archive_columns.h"
#include "history/chart_picture.h"
#include "history/history_charts.h"
#include "history/history_check.h"
#include "history/history_record_model.h"
#include "history/history_steps.h"
#include "history/history_summary.h"
#include "history/history_window.h"
#include "inspectionlog/log_csv.h"
#include "sim/log_generator.h"
#include "sim/default_models.h"
#include "ui/form_fonts.h"
#include "ui/settings_keys.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/archive/archive_fixture_records.h"
#include "tests/archive/damaged_archive.h"
#include "tests/archive/read_only_file.h"
#include "tests/archive/test_server.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/qt_printers.h"
#include "text/people_text.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;

QString u(const char* text) { return QString::fromUtf8(text); }

class HistoryWindowTest : public ArchiveEngineTest {
 protected:
  void Store(const ArchivedDevice& device, const std::vector<LogRecord>& records) const {
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    const StoreOutcome stored = archive->Store(device, records);
    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  }

  void StoreFixture() const {
    const std::vector<DeviceRecord> fixture = SummaryFixture();
    for (const char* device : {"DEVICE-A", "DEVICE-B"}) {
      ASSERT_NO_FATAL_FAILURE(Store(QString::fromUtf8(device), RecordsOf(fixture, QString::fromUtf8(device))));
    }
  }

  void OpenWindow() {
    window_ = HistoryWindow::Open(location_->url(), prompts_);
    ASSERT_TRUE(window_);
    window_->show();
  }

  // The charts and the yield follow a filter change in a queued call: delivered here.
  void Settle() const {
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(window_->chartsPending());
  }
  QString Summary() const {
    Settle();
    return window_->summary()->text();
  }
  static void Choose(QComboBox* combo, const QString& text) {
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    combo->setCurrentIndex(at);
  }
  QStringList Column(int column) const {
    const QAbstractItemModel* model = window_->records()->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) texts.append(model->index(row, column).data().toString());
    return texts;
  }
  void ClickHeader(int column) const {
    QHeaderView* header = window_->records()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  void ClickRow(int row) const {
    QTableView* table = window_->records();
    const QModelIndex index = table->model()->index(row, 0);
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
  }
  QByteArray SaveWith(QPushButton* button, const QString& name) {
    const QString path = dir_.filePath(name);
    prompts_.saveFileAnswers.push_back(path);
    button->click();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  FakePrompts prompts_;
  QTemporaryDir dir_;
  std::unique_ptr<HistoryWindow> window_;
};

INSTANTIATE_TEST_SUITE_P(Engines, HistoryWindowTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineLabel);

TEST_P(HistoryWindowTest, FiltersCombineAndTheSummaryLineFollowsThem) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(window_->windowTitle(), u("検査履歴"));
  EXPECT_EQ(Summary(), u("6 件中 6 件を表示　良品率 50.00%"));
  EXPECT_EQ(window_->records()->model()->rowCount(), 6);

  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-B"));
  // The count at once, the yield with the charts just after.
  EXPECT_TRUE(window_->chartsPending());
  EXPECT_EQ(window_->summary()->text(), u("6 件中 1 件を表示　良品率 --"));
  EXPECT_EQ(Summary(), u("6 件中 1 件を表示　良品率 100.00%"));
  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-A"));
  EXPECT_EQ(Summary(), u("6 件中 5 件を表示　良品率 40.00%"));
  Choose(window_->modelFilter(), QStringLiteral("1: LED-A"));
  EXPECT_EQ(Summary(), u("6 件中 3 件を表示　良品率 33.33%"));

  // A date range: the last two days, within device A and model 1.
  window_->dateRangeOn()->click();
  window_->fromDate()->setDate(QDate(2023, 4, 2));
  EXPECT_EQ(Summary(), u("6 件中 1 件を表示　良品率 0.00%"));
  EXPECT_EQ(Column(HistoryRecordModel::kTaken), QStringList{QStringLiteral("2023-04-03 08:00:00")});
  window_->dateRangeOn()->click();  // off again: every date
  Choose(window_->modelFilter(), u("全機種"));
  Choose(window_->resultFilter(), QStringLiteral("NG"));
  EXPECT_EQ(Summary(), u("6 件中 1 件を表示　良品率 0.00%"));
  Choose(window_->resultFilter(), u("その他"));  // codes 2 and 3
  EXPECT_EQ(Column(HistoryRecordModel::kResult), (QStringList{u("その他"), u("その他")}));
  Choose(window_->resultFilter(), u("すべての結果"));
  Choose(window_->deviceFilter(), u("全装置"));

  QTest::keyClicks(window_->nameText(), QStringLiteral("led-c"));
  QTRY_VERIFY(!window_->searching());
  EXPECT_EQ(Summary(), u("6 件中 2 件を表示　良品率 50.00%"));
  window_->nameText()->clear();
  QTest::keyClicks(window_->nameText(), QStringLiteral("nothing"));
  QTRY_VERIFY(!window_->searching());
  EXPECT_EQ(Summary(), u("6 件中 0 件を表示　良品率 --"));
  EXPECT_FALSE(window_->exportSpreadsheetButton()->isEnabled());
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

// Each choice of the device, model and result lists shows exactly the rows that bear its text in the
// table, and together the choices of a list reach every record: a model is its slot and its name (the
// slot's other name is another model), a device its name and serial number, and the results other than
// OK and NG are one choice.
TEST_P(HistoryWindowTest, EveryChoiceShowsTheRowsThatBearItsTextAndNoOthers) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  // Slot 0 under a name of 16 bytes without its NUL, from a device of the same name as A on another port.
  const std::vector<LogRecord> renamed = {InspectionRecord(2023, 4, 2, 9, 0, "SIXTEEN-BYTES-NM", 0, 2),
                                          InspectionRecord(2023, 4, 2, 10, 0, "SIXTEEN-BYTES-NM", 7, 2)};
  ASSERT_NO_FATAL_FAILURE(Store(ArchivedDevice(QStringLiteral("DEVICE-A"), QStringLiteral("SN-1")), renamed));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Summary(), u("8 件中 8 件を表示　良品率 50.00%"));
  const struct {
    QComboBox* list;
    int column;
    QStringList choices;  // after the first item, "all"
  } lists[] = {
      {window_->deviceFilter(),
       HistoryRecordModel::kDevice,
       {QStringLiteral("DEVICE-A"), QStringLiteral("DEVICE-A (SN-1)"), QStringLiteral("DEVICE-B")}},
      {window_->modelFilter(),
       HistoryRecordModel::kModel,
       {QStringLiteral("1: LED-A"), QStringLiteral("1: SIXTEEN-BYTES-NM"), QStringLiteral("3: LED-C"),
        QStringLiteral("20: LED-T")}},
      {window_->resultFilter(), HistoryRecordModel::kResult, {QStringLiteral("OK"), QStringLiteral("NG"), u("その他")}},
  };
  for (const auto& list : lists) {
    QStringList offered;
    for (int i = 1; i < list.list->count(); ++i) offered.append(list.list->itemText(i));
    EXPECT_EQ(offered, list.choices);
    int reached = 0;
    for (int i = 1; i < list.list->count(); ++i) {
      SCOPED_TRACE(list.list->itemText(i).toStdString());
      list.list->setCurrentIndex(i);
      const QStringList shown = Column(list.column);
      EXPECT_FALSE(shown.isEmpty());
      EXPECT_EQ(shown, QStringList(shown.size(), list.list->itemText(i)));
      reached += static_cast<int>(shown.size());
    }
    EXPECT_EQ(reached, 8) << "a record no choice shows";
    list.list->setCurrentIndex(0);
  }
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

// The "no" of a record is one number wherever the user sees it: the table, the spreadsheet CSV and the
// device log CSV, which writes the device's number plus one (in a wider type: the device's number may be
// the largest int32).
TEST_P(HistoryWindowTest, TheRecordsNumberIsTheSameInTheTableAndBothExports) {
  const struct {
    std::int32_t no;
    const char* shown;
  } cases[] = {{17, "18"}, {-1, "0"}, {2147483647, "2147483648"}};
  std::vector<LogRecord> records;
  for (const auto& c : cases) {
    records.push_back(InspectionRecord(2023, 4, 1, 8 + static_cast<int>(records.size()), 0, "LED-A", 0, 1));
    records.back().no = c.no;
  }
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), records));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  QStringList expected;  // newest first
  for (const auto& c : cases) expected.prepend(QString::fromLatin1(c.shown));
  EXPECT_EQ(Column(HistoryRecordModel::kNo), expected);
  const auto firstFields = [](const QByteArray& csv, int field) {
    QStringList values;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
      if (!lines[i].isEmpty()) values.append(QString::fromUtf8(lines[i].split(',')[field]));
    }
    return values;
  };
  EXPECT_EQ(firstFields(SaveWith(window_->exportDeviceLogButton(), QStringLiteral("log.csv")), 0), expected);
  EXPECT_EQ(firstFields(SaveWith(window_->exportSpreadsheetButton(), QStringLiteral("sheet.csv")), 3), expected);
}

// An export is written while the records are read, a page at a time, with its progress shown; キャンセル
// stops it, and then no file is written and one that was there is left as it was.
TEST_P(HistoryWindowTest, AnExportShowsItsProgressAndACancelledOneWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), sim::GenerateLog(sim::DefaultModels(), 2500, 7)));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  for (QPushButton* button : {window_->exportDeviceLogButton(), window_->exportSpreadsheetButton()}) {
    prompts_.progressUpdates.clear();
    prompts_.cancelProgressAt = 1000;
    const QString path = dir_.filePath(QStringLiteral("cancelled.csv"));
    prompts_.saveFileAnswers.push_back(path);
    button->click();
    EXPECT_EQ(prompts_.progressUpdates, QStringList({QStringLiteral("0/2500"), QStringLiteral("1000/2500")}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(prompts_.warnings.isEmpty());

    prompts_.progressUpdates.clear();
    prompts_.cancelProgressAt = -1;
    const QByteArray whole = SaveWith(button, QStringLiteral("whole.csv"));
    EXPECT_EQ(prompts_.progressUpdates, QStringList({QStringLiteral("0/2500"), QStringLiteral("1000/2500"),
                                                     QStringLiteral("2000/2500"), QStringLiteral("2500/2500")}));
    EXPECT_EQ(whole.count("\r\n"), 2501);  // the header and each record
    ASSERT_TRUE(QFile::remove(dir_.filePath(QStringLiteral("whole.csv"))));
  }
}

TEST_P(HistoryWindowTest, ClickingAColumnHeaderSortsByItAndAgainReversesIt) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  // The table opens newest first.
  EXPECT_EQ(Column(HistoryRecordModel::kTaken),
            QStringLiteral("2023-04-03 12:00:00,2023-04-03 08:00:00,2023-04-02 08:00:00,2023-04-01 10:00:00,"
                           "2023-04-01 09:00:00,2023-04-01 08:00:00")
                .split(QLatin1Char(',')));
  ClickHeader(HistoryRecordModel::kTaken);
  EXPECT_EQ(Column(HistoryRecordModel::kTaken).constFirst(), QStringLiteral("2023-04-01 08:00:00"));
  ClickHeader(HistoryRecordModel::kSum);
  EXPECT_EQ(Column(HistoryRecordModel::kSum), QStringLiteral("8,8,8,9,10,12").split(QLatin1Char(',')));
  ClickHeader(HistoryRecordModel::kSum);
  EXPECT_EQ(Column(HistoryRecordModel::kSum), QStringLiteral("12,10,9,8,8,8").split(QLatin1Char(',')));
  ClickHeader(HistoryRecordModel::kDevice);
  EXPECT_EQ(Column(HistoryRecordModel::kDevice).constFirst(), QStringLiteral("DEVICE-A"));
  EXPECT_EQ(Column(HistoryRecordModel::kDevice).constLast(), QStringLiteral("DEVICE-B"));
}

TEST_P(HistoryWindowTest, PickedRecordShowsItsStepsWithFailingValuesInRed) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  Choose(window_->resultFilter(), QStringLiteral("NG"));
  ClickRow(0);
  const QTableWidget* steps = window_->steps();
  ASSERT_EQ(steps->rowCount(), 2);  // entries 1 and 2 of a record of three entries: steps 2 and 3
  const auto text = [steps](int row, int column) { return steps->item(row, column)->text(); };
  const auto red = [steps](int row, int column) {
    return steps->item(row, column)->foreground().color() == QColor(Qt::red);
  };
  EXPECT_EQ(text(0, kStepNo), QStringLiteral("2"));
  EXPECT_EQ(text(0, kStepMethod), QStringLiteral("SW IN"));
  EXPECT_EQ(text(0, kStepCurrent), QStringLiteral("12.5"));
  EXPECT_EQ(text(0, kStepCurrentLimits), QStringLiteral("0.0 - 0.0"));
  EXPECT_TRUE(red(0, kStepCurrent));  // 12.5 mA against 0.0 - 0.0
  EXPECT_EQ(text(0, kStepVoltageLimits), QStringLiteral("2.25 - 3.50"));
  EXPECT_TRUE(red(0, kStepVoltage));  // 0.00 V against 2.25 - 3.50
  EXPECT_EQ(text(0, kStepResult), QStringLiteral("OK"));
  EXPECT_FALSE(red(0, kStepResult));
  EXPECT_EQ(text(1, kStepResult), QStringLiteral("NG"));
  EXPECT_TRUE(red(1, kStepResult));
  EXPECT_FALSE(red(1, kStepCurrent));  // 0.0 within 0.0 - 0.0
}

// The chart that a tab shows.
const QChart* ChartOf(const HistoryWindow& window, HistoryCharts::Tab tab) {
  return window.charts()->view(tab)->chart();
}

// The name text is searched once, after the last key and off the window's thread: while the search
// waits the table still holds what it held, and the answer brings the rows and the charts together.
TEST_P(HistoryWindowTest, TheNameTextIsSearchedAfterTheLastKeyWithoutWaitingOnTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Summary(), u("6 件中 6 件を表示　良品率 50.00%"));
  QTest::keyClicks(window_->nameText(), QStringLiteral("LED-c"));
  EXPECT_TRUE(window_->searching());
  EXPECT_EQ(window_->records()->model()->rowCount(), 6) << "the archive was asked on a key";
  QTRY_VERIFY(!window_->searching());
  EXPECT_EQ(Column(HistoryRecordModel::kModel), (QStringList{QStringLiteral("3: LED-C"), QStringLiteral("3: LED-C")}));
  EXPECT_EQ(Summary(), u("6 件中 2 件を表示　良品率 50.00%"));
  EXPECT_EQ(window_->charts()->days().size(), 2u);
  EXPECT_TRUE(ChartOf(*window_, HistoryCharts::kDays)->title().contains(u("機種名に「LED-c」を含む")));

  // Another filter changed before the search of a new text is answered reads the text itself: the
  // search's answer, for the old filter, is dropped.
  QTest::keyClicks(window_->nameText(), QStringLiteral("x"));
  Choose(window_->resultFilter(), QStringLiteral("OK"));
  EXPECT_FALSE(window_->searching());
  EXPECT_EQ(Summary(), u("6 件中 0 件を表示　良品率 --"));
  EXPECT_EQ(window_->records()->model()->rowCount(), 0);
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

// An export or a chart save clicked before the name text's search has been answered writes what the
// filters name, the name text as the box shows it, not the records of the filter before the last keys;
// a text that no record passes has nothing to write and asks for no file.
TEST_P(HistoryWindowTest, AnExportOrAChartSaveJustAfterTypingWritesTheRecordsOfTheNameTyped) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Summary(), u("6 件中 6 件を表示　良品率 50.00%"));
  std::vector<LogRecord> named;  // newest first, as the table shows them
  for (const DeviceRecord& entry : SummaryFixture()) {
    if (entry.record.ModelNameText() == "LED-C") named.insert(named.begin(), entry.record);
  }
  ASSERT_EQ(named.size(), 2u);
  const std::vector<int> rows = {0, 1};
  const auto typeName = [this](const QString& text) {
    window_->nameText()->clear();
    QTest::keyClicks(window_->nameText(), text);
    ASSERT_TRUE(window_->searching());
  };

  ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("led-c")));
  EXPECT_EQ(SaveWith(window_->exportDeviceLogButton(), QStringLiteral("log.csv")).toStdString(),
            LogCsvText(named, rows));
  EXPECT_FALSE(window_->searching());
  EXPECT_EQ(Column(HistoryRecordModel::kModel), (QStringList{QStringLiteral("3: LED-C"), QStringLiteral("3: LED-C")}));

  window_->nameText()->clear();
  QTRY_VERIFY(!window_->searching());
  ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("led-c")));
  const QList<QByteArray> lines = SaveWith(window_->exportSpreadsheetButton(), QStringLiteral("sheet.csv")).split('\n');
  ASSERT_EQ(lines.size(), 4);  // header, two records, nothing after the last CR LF
  for (const int line : {1, 2}) EXPECT_EQ(lines[line].split(',')[5], "LED-C");

  window_->nameText()->clear();
  QTRY_VERIFY(!window_->searching());
  ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("led-c")));
  const QByteArray png = SaveWith(window_->saveChartButton(), QStringLiteral("days.png"));
  const BarChart& saved = window_->charts()->drawnCurrent();
  EXPECT_EQ(saved.filterText, u("全装置・全機種・全期間・すべての結果・機種名に「led-c」を含む"));
  qint64 charted = 0;
  for (const DaySummary& day : window_->charts()->days()) charted += day.tally.total;
  EXPECT_EQ(charted, 2);
  EXPECT_EQ(png, ChartPng(saved));

  ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("nothing")));
  prompts_.log.clear();
  window_->exportSpreadsheetButton()->click();
  EXPECT_TRUE(prompts_.log.isEmpty()) << prompts_.log.join(QStringLiteral("; ")).toStdString();
  EXPECT_TRUE(window_->noRecordsNote()->isVisible());
  EXPECT_FALSE(window_->exportSpreadsheetButton()->isEnabled());
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

// No record passes: the table and each chart say so in a sentence, the charts with no axes to read.
TEST_P(HistoryWindowTest, AFilterThatNoRecordPassesIsASentenceInTheTableAndEachChart) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-B"));
  Choose(window_->resultFilter(), QStringLiteral("NG"));
  EXPECT_EQ(Summary(), u("6 件中 0 件を表示　良品率 --"));
  EXPECT_TRUE(window_->noRecordsNote()->isVisible());
  EXPECT_EQ(window_->noRecordsNote()->text(), NoRecordsText());
  for (const HistoryCharts::Tab tab : {HistoryCharts::kDays, HistoryCharts::kSteps, HistoryCharts::kSpread}) {
    SCOPED_TRACE(tab);
    window_->charts()->setCurrentIndex(tab);
    const QChart* chart = ChartOf(*window_, tab);
    EXPECT_TRUE(chart->axes().isEmpty());
    EXPECT_TRUE(chart->series().isEmpty());
    EXPECT_TRUE(chart->title().contains(u("装置 DEVICE-B・全機種・全期間・NG"))) << chart->title().toStdString();
    EXPECT_TRUE(chart->title().endsWith(NoRecordsText())) << chart->title().toStdString();
  }
  Choose(window_->resultFilter(), u("すべての結果"));
  EXPECT_FALSE(window_->noRecordsNote()->isVisible());
}

// Over years the day chart goes by month, each month a bar (those without records too), its axes titled.
TEST_P(HistoryWindowTest, TheDayChartOfYearsGoesByMonthWithTitledAxes) {
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), {InspectionRecord(2023, 1, 10, 8, 0, "LED-A", 0, 2),
                                                             InspectionRecord(2023, 1, 20, 8, 0, "LED-A", 1, 2),
                                                             InspectionRecord(2025, 10, 5, 8, 0, "LED-A", 0, 2)}));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  Settle();
  const QChart* chart = ChartOf(*window_, HistoryCharts::kDays);
  const QList<QAbstractAxis*> bottom = chart->axes(Qt::Horizontal);
  ASSERT_EQ(bottom.size(), 1);
  auto* months = qobject_cast<QCategoryAxis*>(bottom[0]);
  ASSERT_TRUE(months);
  EXPECT_EQ(months->titleText(), u("日付（月ごと）"));
  // 34 months from 2023/1 to 2025/10, every n-th one labelled from the first, upright, each under its
  // bar.
  const auto* bars = qobject_cast<const QStackedBarSeries*>(chart->series().value(0));
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->barSets()[0]->count(), 34);
  const QStringList labels = months->categoriesLabels();
  ASSERT_GE(labels.size(), 2);
  const int every = static_cast<int>(months->endValue(labels[1]));
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const int month = static_cast<int>(i) * every;
    EXPECT_EQ(labels[i], QDate(2023, 1, 1).addMonths(month).toString(QStringLiteral("yyyy/M")));
    EXPECT_EQ(months->endValue(labels[i]), month);
  }
  EXPECT_GT(every * labels.size(), 34 - every);  // to the last bars
  EXPECT_EQ(months->labelsAngle(), 0);
  QStringList titles;
  for (QAbstractAxis* axis : chart->axes(Qt::Vertical)) {
    titles.append(axis->titleText());
    if (const auto* values = qobject_cast<const QValueAxis*>(axis); values && axis->alignment() == Qt::AlignLeft) {
      const qreal step = (values->max() - values->min()) / (values->tickCount() - 1);
      EXPECT_EQ(step, std::round(step)) << "a count tick between whole numbers";
      EXPECT_GE(values->max(), 2.0);
    }
  }
  // The yield: 50 % in 2023/1, 100 % in 2025/10, no point in the months between.
  EXPECT_EQ(titles, (QStringList{u("件数"), u("良品率(%)<br>（50～100）")}));
  const auto* yield = qobject_cast<const QLineSeries*>(chart->series().value(1));
  ASSERT_TRUE(yield);
  EXPECT_EQ(yield->points(), (QList<QPointF>{{0, 50}, {33, 100}}));
  window_->charts()->setCurrentIndex(HistoryCharts::kSteps);
  titles.clear();
  for (QAbstractAxis* axis : ChartOf(*window_, HistoryCharts::kSteps)->axes()) titles.append(axis->titleText());
  EXPECT_EQ(titles, (QStringList{u("工程"), u("不良率(%)")}));
}

// The day chart's title names its grouping as its date axis does; its bars hold every record (OK, NG
// and その他 stacked, as high as the records are many, as the yield counts them); and the bar of the
// records without a real date is labelled "日付不明" however the dates' labels are thinned, none of
// them next to it.
TEST_P(HistoryWindowTest, TheDayChartsTitleFollowsItsGroupingAndItsBarsHoldEveryRecord) {
  std::vector<LogRecord> records = {InspectionRecord(2023, 1, 10, 8, 0, "LED-A", 0, 2),
                                    InspectionRecord(2025, 10, 5, 8, 0, "LED-A", 2, 2)};
  for (int week = 0; week < 17; ++week) {  // Mondays from 2024-11-04, over the new year
    const QDate day = QDate(2024, 11, 4).addDays(7 * week);
    for (int result = 0; result < 4; ++result)
      records.push_back(InspectionRecord(day.year(), day.month(), day.day(), 8 + result, 0, "LED-A", result, 2));
  }
  for (int i = 0; i < 5; ++i) records.push_back(InspectionRecord(2026, 13 + i, 40, 8, 0, "LED-A", i % 3, 2));
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), records));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  // The bars that hold records, counted from the records above: OK (result 0), NG (1), その他 (2, 3).
  struct Bar {
    int at;  // from the first bar
    qreal ok, ng, other;
  };
  std::vector<Bar> everyWeek;  // one record of each result in each of the 17 weeks
  for (int week = 0; week < 17; ++week) everyWeek.push_back({week, 1, 1, 2});
  const struct {
    QDate from;  // no range when not valid
    QDate to;
    const char* title;
    const char* axisTitle;
    const char* firstLabel;
    int bars;
    std::vector<Bar> filled;  // the other bars are empty
  } cases[] = {
      // 2023/1 to 2025/10 and the unknown day; four Mondays in 2024/11, 2025/1 and 2025/2, five in 2024/12.
      {{},
       {},
       "月別良品率",
       "日付（月ごと）",
       "2023/1",
       35,
       {{0, 1, 0, 0}, {22, 4, 4, 8}, {23, 5, 5, 10}, {24, 4, 4, 8}, {25, 4, 4, 8}, {33, 0, 0, 1}, {34, 2, 2, 1}}},
      {QDate(2024, 11, 1), QDate(2025, 2, 28), "週別良品率", "日付（週ごと、月曜から）", "2024/11/4週", 17, everyWeek},
      // 12/23 to 1/6: the Mondays 12/23, 12/30 and 1/6.
      {QDate(2024, 12, 20),
       QDate(2025, 1, 10),
       "日別良品率",
       "日付（日ごと）",
       "12/23",
       15,
       {{0, 1, 1, 2}, {7, 1, 1, 2}, {14, 1, 1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.from.isValid() != window_->dateRangeOn()->isChecked()) window_->dateRangeOn()->click();
    if (c.from.isValid()) {
      window_->fromDate()->setDate(c.from);
      window_->toDate()->setDate(c.to);
    }
    Settle();
    const QChart* chart = ChartOf(*window_, HistoryCharts::kDays);
    EXPECT_TRUE(chart->title().startsWith(u(c.title) + QStringLiteral("<br>"))) << chart->title().toStdString();
    EXPECT_EQ(window_->charts()->tabText(HistoryCharts::kDays), u(c.title)) << "the tab is named as its chart";
    auto* dates = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->titleText(), u(c.axisTitle));
    const QStringList labels = dates->categoriesLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.constFirst(), u(c.firstLabel));
    const auto* bars = qobject_cast<const QStackedBarSeries*>(chart->series().value(0));
    ASSERT_TRUE(bars);
    QStringList sets;
    for (const QBarSet* set : bars->barSets()) sets.append(set->label());
    ASSERT_EQ(sets, (QStringList{QStringLiteral("OK"), QStringLiteral("NG"), u("その他")}));
    std::vector<QList<qreal>> expected(3, QList<qreal>(c.bars, 0));
    for (const Bar& bar : c.filled) {
      expected[0][bar.at] = bar.ok;
      expected[1][bar.at] = bar.ng;
      expected[2][bar.at] = bar.other;
    }
    for (std::size_t set = 0; set < expected.size(); ++set) {
      const QBarSet* drawn = bars->barSets()[static_cast<qsizetype>(set)];
      QList<qreal> values;
      for (int bar = 0; bar < drawn->count(); ++bar) values.append(drawn->at(bar));
      EXPECT_EQ(values, expected[set]) << drawn->label().toStdString();
    }
    if (!c.from.isValid()) {
      // 34 months and the unknown day: the months' labels thinned, the unknown day's kept, apart.
      EXPECT_EQ(labels.constLast(), u("日付不明"));
      EXPECT_EQ(dates->endValue(u("日付不明")), 34.0);
      EXPECT_LE(dates->endValue(labels[labels.size() - 2]), 34.0 - 3);
      EXPECT_LE(labels.size(), 13);
    }
  }
}

// The record picked stays picked when the table is sorted, and its steps stay shown with it.
TEST_P(HistoryWindowTest, ThePickedRecordAndItsStepsFollowASort) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  const auto stepsShown = [this] {
    QStringList cells;
    const QTableWidget* steps = window_->steps();
    for (int row = 0; row < steps->rowCount(); ++row) {
      for (int column = 0; column < kStepColumnCount; ++column) cells.append(steps->item(row, column)->text());
    }
    return cells;
  };
  ClickRow(2);  // 2023-04-02 08:00, a record of four steps
  const QString picked = Column(HistoryRecordModel::kTaken)[2];
  const QStringList steps = stepsShown();
  ASSERT_EQ(window_->steps()->rowCount(), 4);
  for (const int column : {HistoryRecordModel::kSum, HistoryRecordModel::kDevice}) {
    SCOPED_TRACE(column);
    ClickHeader(column);
    const QModelIndexList rows = window_->records()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(Column(HistoryRecordModel::kTaken)[rows[0].row()], picked);
    EXPECT_EQ(stepsShown(), steps);
  }
}

// At the size it first opens, the steps pane shows every column whole, the longest method name too.
TEST_P(HistoryWindowTest, TheStepsPaneShowsEveryColumnAtTheDefaultSize) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ApplicationSettings().remove(kHistoryGeometryKey);
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  ClickRow(0);
  QTableWidget* steps = window_->steps();
  ASSERT_GT(steps->rowCount(), 0);
  const QHeaderView* header = steps->horizontalHeader();
  for (int column = 0; column < kStepColumnCount; ++column) {
    SCOPED_TRACE(column);
    EXPECT_FALSE(header->isSectionHidden(column));
    EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), steps->viewport()->width());
  }
  EXPECT_GE(header->sectionSize(kStepMethod),
            steps->fontMetrics().horizontalAdvance(QStringLiteral("CHECK OK/NG(NGSTOP)")));
}

// At the size it first opens, the table's columns use its width: the model's name, the longest text,
// shows whole, and no width is left over to the right of the last column.
TEST_P(HistoryWindowTest, TheTableShowsTheModelNameWholeAtTheDefaultSize) {
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), sim::GenerateLog(sim::DefaultModels(), 100, 3)));
  ApplicationSettings().remove(kHistoryGeometryKey);
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  QTableView* table = window_->records();
  const QHeaderView* header = table->horizontalHeader();
  QStyleOptionViewItem option;
  option.initFrom(table);
  int widest = 0;  // of the names shown, as the table's delegate measures them
  for (int row = 0; row < 20; ++row) {
    const QModelIndex index = table->model()->index(row, HistoryRecordModel::kModel);
    widest = std::max(widest, table->itemDelegateForIndex(index)->sizeHint(option, index).width());
  }
  EXPECT_GT(widest, 100);
  EXPECT_GE(header->sectionSize(HistoryRecordModel::kModel), widest);
  const int last = HistoryRecordModel::kColumnCount - 1;
  EXPECT_EQ(header->sectionViewportPosition(last) + header->sectionSize(last), table->viewport()->width());
}

// One day of the day chart as counted by hand: its stacked bars and its yield in per cent.
struct ChartDay {
  qreal ok, ng, other;
  double yield;
};

// The day chart's bars and line, read back from the chart.
void ExpectDayChart(const HistoryWindow& window, const std::vector<ChartDay>& days) {
  const QChart* chart = ChartOf(window, HistoryCharts::kDays);
  ASSERT_TRUE(chart);
  const QStackedBarSeries* bars = nullptr;
  const QLineSeries* line = nullptr;
  for (QAbstractSeries* series : chart->series()) {
    if (auto* b = qobject_cast<QStackedBarSeries*>(series)) bars = b;
    if (auto* l = qobject_cast<QLineSeries*>(series)) line = l;
  }
  ASSERT_TRUE(bars && line);
  ASSERT_EQ(bars->barSets().size(), 3);
  const QBarSet* ok = bars->barSets()[0];
  const QBarSet* ng = bars->barSets()[1];
  const QBarSet* other = bars->barSets()[2];
  EXPECT_EQ(other->label(), u("その他"));
  ASSERT_EQ(ok->count(), static_cast<qsizetype>(days.size()));
  ASSERT_EQ(line->count(), static_cast<qsizetype>(days.size()));
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE(i);
    const auto at = static_cast<int>(i);
    EXPECT_EQ(ok->at(at), days[i].ok);
    EXPECT_EQ(ng->at(at), days[i].ng);
    EXPECT_EQ(other->at(at), days[i].other);
    EXPECT_DOUBLE_EQ(line->at(at).y(), days[i].yield);
  }
}

TEST_P(HistoryWindowTest, DayChartHoldsTheArchivesYieldByDayAndFollowsTheFilter) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  Settle();
  // The fixture's days: 4/1 an OK, an NG and a code 2; 4/2 an OK; 4/3 a code 3 of A and an OK of B.
  ASSERT_NO_FATAL_FAILURE(ExpectDayChart(*window_, {{1, 1, 1, 100.0 / 3}, {1, 0, 0, 100}, {1, 0, 1, 50}}));
  EXPECT_EQ(window_->charts()->days().size(), 3u);
  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-B"));
  Settle();
  ASSERT_NO_FATAL_FAILURE(ExpectDayChart(*window_, {{1, 0, 0, 100}}));
  EXPECT_EQ(window_->charts()->days().size(), 1u);
  // The spread is drawn when its tab is shown: the one record of device B, the current of the first step
  // that a record shows, entry 1 (step 2).
  const QChart* spread = ChartOf(*window_, HistoryCharts::kSpread);
  ASSERT_TRUE(spread);
  EXPECT_TRUE(spread->series().isEmpty());
  window_->charts()->setCurrentIndex(HistoryCharts::kSpread);
  const QString filterLine = u("<br><small>装置 DEVICE-B・全機種・全期間・すべての結果</small>");
  EXPECT_EQ(spread->title(), u("工程 2 の電流　下限 0.0 / 上限 0.0（最新 1 件）") + filterLine);
  window_->charts()->spreadQuantity()->setCurrentIndex(1);
  EXPECT_EQ(spread->title(), u("工程 2 の電圧　下限 2.25 / 上限 3.50（最新 1 件）") + filterLine);
}

// A device whose clock was not set sends dates that are none: however many, they are one "日付不明"
// bar after the real days, never days of their own.
TEST_P(HistoryWindowTest, DatesThatAreNotRealAreOneUnknownDayOfTheChart) {
  std::vector<LogRecord> records = {InspectionRecord(2023, 4, 1, 8, 0, "LED-A", 0, 2),
                                    InspectionRecord(2023, 4, 2, 8, 0, "LED-A", 1, 2)};
  for (int i = 0; i < 300; ++i)
    records.push_back(InspectionRecord(2026, 13 + i % 50, 32 + i / 50, 8, 0, "LED-A", i % 2, 2));
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), records));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Summary(), u("302 件中 302 件を表示　良品率 50.00%"));
  QStringList days;
  for (const DaySummary& day : window_->charts()->days()) days.append(day.date);
  EXPECT_EQ(days, QStringList({QStringLiteral("2023-04-01"), QStringLiteral("2023-04-02"), u("日付不明")}));
  const QChart* chart = ChartOf(*window_, HistoryCharts::kDays);
  ASSERT_TRUE(chart);
  const auto* bars = chart->series().isEmpty() ? nullptr : qobject_cast<const QStackedBarSeries*>(chart->series()[0]);
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->barSets().size(), 3);
  EXPECT_EQ(bars->barSets()[0]->count(), 3);
  EXPECT_EQ(bars->barSets()[0]->at(2), 150.0);  // OK on the unknown day
  auto* dates = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(dates);
  EXPECT_EQ(dates->categoriesLabels(), (QStringList{QStringLiteral("4/1"), QStringLiteral("4/2"), u("日付不明")}));
  // The date range starts at the first real day; a range holds real days only.
  EXPECT_EQ(window_->fromDate()->date(), QDate(2023, 4, 1));
  EXPECT_EQ(window_->toDate()->date(), QDate(2023, 4, 2));
  window_->dateRangeOn()->click();
  EXPECT_EQ(Summary(), u("302 件中 2 件を表示　良品率 50.00%"));
}

// A record of the device's year 0 (1980: its clock was never set) is counted under 日付不明 only: the
// chart goes by day over the two real days, not by month from 1980, and the date range starts at them.
TEST_P(HistoryWindowTest, TheDevicesYearZeroIsAnUnknownDayAndStretchesNoAxis) {
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), {InspectionRecord(2023, 4, 1, 8, 0, "LED-A", 0, 2),
                                                             InspectionRecord(2023, 4, 2, 8, 0, "LED-A", 1, 2),
                                                             InspectionRecord(1980, 1, 1, 0, 0, "LED-A", 0, 2)}));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Summary(), u("3 件中 3 件を表示　良品率 66.67%"));
  QStringList days;
  for (const DaySummary& day : window_->charts()->days()) days.append(day.date);
  EXPECT_EQ(days, QStringList({QStringLiteral("2023-04-01"), QStringLiteral("2023-04-02"), u("日付不明")}));
  auto* dates = qobject_cast<QCategoryAxis*>(ChartOf(*window_, HistoryCharts::kDays)->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(dates);
  EXPECT_EQ(dates->categoriesLabels(), (QStringList{QStringLiteral("4/1"), QStringLiteral("4/2"), u("日付不明")}));
  EXPECT_EQ(window_->charts()->tabText(HistoryCharts::kDays), u("日別良品率"));
  EXPECT_EQ(window_->fromDate()->date(), QDate(2023, 4, 1));
}

// NG by step reads more than the day chart: it is drawn when its tab is shown, and again after a filter
// change while it shows. Each bar is the rate of NG among the records that reached the step; a step
// that no record reached has no bar.
TEST_P(HistoryWindowTest, StepChartIsDrawnWhenItsTabShowsAndHoldsTheNgRateByStep) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
  ASSERT_TRUE(archive) << error.toStdString();
  const auto rates = [&archive](const ArchiveFilter& filter) {
    QList<qreal> values;
    for (const StepSummary& step : archive->NgByStep(filter).value_or(std::vector<StepSummary>{})) {
      if (step.checked > 0) values.append(100.0 * static_cast<qreal>(step.ng) / static_cast<qreal>(step.checked));
    }
    return values;
  };
  Settle();
  const QChart* chart = ChartOf(*window_, HistoryCharts::kSteps);
  ASSERT_TRUE(chart);
  EXPECT_TRUE(chart->series().isEmpty());
  const auto ngBars = [chart] {
    QList<qreal> values;
    for (QAbstractSeries* series : chart->series()) {
      if (auto* bars = qobject_cast<QBarSeries*>(series); bars && bars->count() == 1) {
        for (int i = 0; i < bars->barSets()[0]->count(); ++i) values.append(bars->barSets()[0]->at(i));
      }
    }
    return values;
  };
  window_->charts()->setCurrentIndex(HistoryCharts::kSteps);
  // Entries 1, 2, 4 and 19 NG once each, in all records: of 5, 4, 2 and 1 records that reached them.
  QList<qreal> expected(19, 0.0);
  expected[0] = 20;
  expected[1] = 25;
  expected[3] = 50;
  expected[18] = 100;
  EXPECT_EQ(rates(window_->CurrentFilter()), expected);
  EXPECT_EQ(ngBars(), expected);
  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-B"));
  Settle();
  EXPECT_EQ(ngBars(), rates(window_->CurrentFilter()));
  expected[0] = expected[1] = expected[3] = 0;
  EXPECT_EQ(ngBars(), expected);  // device B's record reached every step and passed each
  // Device A's records reach entries 1 to 4 (steps 2 to 5) only: the steps after them are no bars of 0 %,
  // but no bars.
  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-A"));
  Settle();
  EXPECT_EQ(ngBars(), (QList<qreal>{25, 100.0 / 3, 0, 100}));
  EXPECT_EQ(ngBars(), rates(window_->CurrentFilter()));
  auto* steps = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(steps);
  EXPECT_EQ(steps->categoriesLabels(), QStringLiteral("2,3,4,5").split(QLatin1Char(',')));
  EXPECT_EQ(window_->charts()->drawn(HistoryCharts::kSteps).sets[0].tips,
            (QStringList{u("工程 2: NG 1 件 / 4 件"), u("工程 3: NG 1 件 / 3 件"), u("工程 4: NG 0 件 / 1 件"),
                         u("工程 5: NG 1 件 / 1 件")}));
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

// Entry i of a record holds what the editor's "step i+1" measured: the window names entry 4 工程 5 in the
// steps table, NG by step (bar and tip), the spread (the number typed into its chooser and the title)
// and the spreadsheet export's columns. Entry 0, which holds no step, is named nowhere. Each entry has
// limits of its own, so the spread shows the entry chosen.
TEST_P(HistoryWindowTest, AStepIsNamedAsTheEditorNumbersIt) {
  LogRecord record = InspectionRecord(2023, 4, 1, 8, 0, "LED-A", 1, kLogStepEntries);
  for (std::size_t s = 0; s < static_cast<std::size_t>(kLogStepEntries); ++s) {
    record.current[s] = static_cast<float>(s);
    record.currentLimit[s] = {static_cast<float>(s), static_cast<float>(s) + 0.5f};
  }
  for (const std::size_t ng : {1u, 4u, 19u}) record.stepResult[ng] = 1;
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), {record}));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  ClickRow(0);
  const QTableWidget* table = window_->steps();
  ASSERT_EQ(table->rowCount(), kLogStepEntries - 1);
  const QList<QByteArray> header =
      SaveWith(window_->exportSpreadsheetButton(), QStringLiteral("sheet.csv")).split('\r').value(0).split(',');
  ASSERT_EQ(header.size(), 10 + 8 * (kLogStepEntries - 1));
  window_->charts()->setCurrentIndex(HistoryCharts::kSteps);
  Settle();
  const BarChart ngByStep = window_->charts()->drawn(HistoryCharts::kSteps);
  ASSERT_EQ(ngByStep.categories.size(), kLogStepEntries - 1);
  ASSERT_EQ(ngByStep.sets.size(), 1);
  window_->charts()->setCurrentIndex(HistoryCharts::kSpread);
  QSpinBox* chooser = window_->charts()->spreadStep();
  EXPECT_EQ(chooser->minimum(), 2);
  EXPECT_EQ(chooser->maximum(), 20);

  const struct {
    int entry;
    QString number;
    QString tip;
  } cases[] = {
      {1, QStringLiteral("2"), u("工程 2: NG 1 件 / 1 件")},
      {4, QStringLiteral("5"), u("工程 5: NG 1 件 / 1 件")},
      {19, QStringLiteral("20"), u("工程 20: NG 1 件 / 1 件")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const int row = c.entry - 1;
    EXPECT_EQ(table->item(row, kStepNo)->text(), c.number);
    EXPECT_EQ(ngByStep.categories[row], c.number);
    EXPECT_EQ(ngByStep.sets[0].tips[row], c.tip);
    EXPECT_EQ(QString::fromUtf8(header[10 + 8 * row]), c.number + u(":方法"));
    EXPECT_EQ(QString::fromUtf8(header[10 + 8 * row + 7]), c.number + u(":判定"));
    chooser->selectAll();
    QTest::keyClicks(chooser, c.number);
    EXPECT_EQ(chooser->value(), c.number.toInt());
    EXPECT_EQ(window_->charts()->drawn(HistoryCharts::kSpread).title,
              u("工程 %1 の電流　下限 %2.0 / 上限 %2.5（最新 1 件）").arg(c.number).arg(c.entry));
  }
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

// The chart shown, with the filter in its title: a PNG picture, or an A4 landscape PDF page drawn in
// vectors rather than a picture of the screen.
TEST_P(HistoryWindowTest, ChartSavesAsPngAndAsPdf) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-A"));
  Settle();
  EXPECT_TRUE(SaveWith(window_->saveChartButton(), QStringLiteral("days.png")).startsWith("\x89PNG\r\n"));
  window_->charts()->setCurrentIndex(HistoryCharts::kSteps);
  EXPECT_EQ(window_->charts()->drawnCurrent().filterText, u("装置 DEVICE-A・全機種・全期間・すべての結果"));
  const QByteArray pdf = SaveWith(window_->saveChartButton(), QStringLiteral("steps.PDF"));
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 841.89") || pdf.contains("/MediaBox [0 0 842")) << "A4 landscape";
  EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "a picture of the screen";
  EXPECT_TRUE(pdf.contains("/Font"));
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

TEST_P(HistoryWindowTest, ExportsWriteTheShownRecords) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  Choose(window_->resultFilter(), QStringLiteral("NG"));

  // The device log CSV, as the log viewer writes it for the same record.
  const LogRecord ngRecord = SummaryFixture()[1].record;
  const std::vector<LogRecord> records = {ngRecord};
  const std::vector<int> rows = {0};
  EXPECT_EQ(SaveWith(window_->exportDeviceLogButton(), QStringLiteral("log.csv")).toStdString(),
            LogCsvText(records, rows));

  const QByteArray sheet = SaveWith(window_->exportSpreadsheetButton(), QStringLiteral("sheet.csv"));
  const QList<QByteArray> lines = sheet.split('\n');
  ASSERT_EQ(lines.size(), 3);  // header, one record, nothing after the last CR LF
  EXPECT_TRUE(
      lines[0].startsWith("\xEF\xBB\xBF"
                          "装置,日付,時刻,no,機種番号,機種,結果,count,sum,工程数,2:方法,2:電流,"));
  QByteArray expected =
      "DEVICE-A,2023-04-01,09:00:00,902,1,LED-A,NG,1,9,2,"
      "SW IN,12.5,0.0,0.0,0.00,2.25,3.50,OK,"
      "SW IN,0.0,0.0,0.0,0.00,0.00,0.00,NG";
  expected += QByteArray(17 * 8, ',');
  expected += '\r';
  EXPECT_EQ(lines[1], expected);
  EXPECT_TRUE(lines[2].isEmpty());

  // A name typed with another extension over an existing file: kept unless the user says to replace it.
  const QString existing = dir_.filePath(QStringLiteral("sheet.txt"));
  QFile::copy(dir_.filePath(QStringLiteral("log.csv")), existing);
  prompts_.log.clear();
  prompts_.yesNoAnswers = {false};
  EXPECT_EQ(SaveWith(window_->exportSpreadsheetButton(), QStringLiteral("sheet.txt")).toStdString(),
            LogCsvText(records, rows));
  EXPECT_EQ(prompts_.log,
            (QStringList{QStringLiteral("save"), u("yesno: sheet.txt は既に存在します。\n上書きしますか?"),
                         QStringLiteral("save")}));
}

// 5,000 records: the first page at once, then a row for each record once the yield has counted them,
// each page read when a row of it is shown and only a few pages held, wherever the table is scrolled.
TEST_P(HistoryWindowTest, ManyRecordsAreReadAPageAtATimeAsTheyAreShownAndFewAreHeld) {
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), sim::GenerateLog(sim::DefaultModels(), 5000, 3)));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  HistoryRecordModel* model = window_->recordModel();
  QTableView* table = window_->records();
  constexpr int kHeldRows = HistoryRecordModel::kHeldPages * HistoryRecordModel::kPageRows;
  // The first page only, no count of every record: that comes with the yield.
  EXPECT_EQ(window_->summary()->text(), u("5,000 件中 -- 件を表示　良品率 --"));
  EXPECT_EQ(model->rowCount(), HistoryRecordModel::kPageRows);
  EXPECT_FALSE(model->counted());
  EXPECT_TRUE(Summary().startsWith(u("5,000 件中 5,000 件を表示"))) << Summary().toStdString();
  EXPECT_EQ(model->rowCount(), 5000);
  EXPECT_TRUE(model->counted());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));  // painted, so that the rows shown are read

  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
  ASSERT_TRUE(archive) << error.toStdString();
  const auto newestFirst = archive->Records({}, {RecordColumn::Taken, true}, 0);
  ASSERT_TRUE(newestFirst && newestFirst->size() == 5000u);
  // The rows the table shows now, against the records newest first.
  const auto expectShownRows = [&] {
    table->viewport()->repaint();  // reads the pages of the rows it paints
    const int top = table->rowAt(0);
    const int bottom = table->rowAt(table->viewport()->height() - 1);
    ASSERT_GE(top, 0);
    for (int row = top; row <= (bottom < 0 ? model->rowCount() - 1 : bottom); ++row) {
      const ArchivedRecord* shown = model->RecordAt(row);
      ASSERT_TRUE(shown) << row;
      EXPECT_EQ(shown->id, (*newestFirst)[static_cast<std::size_t>(row)].id) << row;
    }
    EXPECT_LE(model->rowsHeld(), kHeldRows);
  };
  table->doItemsLayout();  // the rows the table has now, as its next turn lays them out
  QScrollBar* scroll = table->verticalScrollBar();
  EXPECT_EQ(scroll->maximum(), 5000 - scroll->pageStep());
  for (int value = 0; value <= scroll->maximum(); value += scroll->pageStep()) {
    SCOPED_TRACE(value);
    scroll->setValue(value);
    ASSERT_NO_FATAL_FAILURE(expectShownRows());
  }
  // The scroll bar dragged straight to the end, to the middle and back to the top.
  for (const int value : {scroll->maximum(), scroll->maximum() / 2, 0}) {
    SCOPED_TRACE(value);
    scroll->setValue(value);
    ASSERT_NO_FATAL_FAILURE(expectShownRows());
  }
  // A drag reads only where it is let go: on its way the table stays where it was.
  scroll->setSliderDown(true);
  for (const int value : {scroll->maximum() / 4, scroll->maximum() / 2}) {
    scroll->setSliderPosition(value);
    table->viewport()->repaint();
    EXPECT_EQ(table->rowAt(0), 0) << value;
  }
  scroll->setSliderDown(false);
  EXPECT_EQ(table->rowAt(0), scroll->maximum() / 2);
  ASSERT_NO_FATAL_FAILURE(expectShownRows());

  // Ctrl+End reaches the oldest record that passes, also before the yield has counted them, and shows
  // its values; Ctrl+Home the newest again.
  Choose(window_->resultFilter(), QStringLiteral("OK"));
  EXPECT_FALSE(model->counted());
  table->setFocus();
  QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents();
  const ArchiveFilter okOnly = window_->CurrentFilter();
  const auto oldest = archive->Records(okOnly, {RecordColumn::Taken, false}, 1);
  ASSERT_TRUE(oldest && oldest->size() == 1u);
  const int last = model->rowCount() - 1;
  EXPECT_EQ(model->rowCount(), archive->Count(okOnly).value_or(-1));
  EXPECT_EQ(table->currentIndex().row(), last);
  table->viewport()->repaint();
  EXPECT_EQ(table->rowAt(table->visualRect(model->index(last, 0)).center().y()), last) << "not scrolled to";
  ASSERT_TRUE(model->RecordAt(last));
  EXPECT_EQ(model->RecordAt(last)->id, oldest->front().id);
  EXPECT_EQ(model->RecordAt(last)->record, oldest->front().record);
  const LogRecord& record = oldest->front().record;
  EXPECT_EQ(model->index(last, HistoryRecordModel::kTaken).data().toString(),
            ArchiveDateText(record) + QLatin1Char(' ') + ArchiveTimeText(record));
  EXPECT_EQ(model->index(last, HistoryRecordModel::kResult).data().toString(), QStringLiteral("OK"));
  EXPECT_EQ(model->index(last, HistoryRecordModel::kNo).data().toString(), QString::number(LogCsvNo(record)));
  EXPECT_EQ(model->index(last, HistoryRecordModel::kCount).data().toString(), QString::number(record.count));
  EXPECT_EQ(model->index(last, HistoryRecordModel::kSum).data().toString(), QString::number(record.sum));
  EXPECT_LE(model->rowsHeld(), kHeldRows);
  QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
  table->viewport()->repaint();
  const auto newest = archive->Records(okOnly, {RecordColumn::Taken, true}, 1);
  ASSERT_TRUE(newest && newest->size() == 1u);
  EXPECT_EQ(table->currentIndex().row(), 0);
  EXPECT_EQ(table->rowAt(0), 0);
  ASSERT_TRUE(model->RecordAt(0));
  EXPECT_EQ(model->RecordAt(0)->id, newest->front().id);
  EXPECT_LE(model->rowsHeld(), kHeldRows);
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
}

// A record that another program stored with other than 700 bytes: the page that holds it fails whole,
// which empties the table, the charts and the summary and says so once, naming the archive and the
// record; a filter whose records leave it out shows them again.
TEST_P(HistoryWindowTest, APageThatMeetsAStoredRecordOfTheWrongSizeEmptiesTheWindowUntilAFilterLeavesItOut) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  QString error;
  ASSERT_TRUE(location_->Sql(
      QStringLiteral("UPDATE records SET record_bytes = ? WHERE id = (SELECT MIN(id) FROM records WHERE result = 1)"),
      {QByteArray(699, 'x')}, &error))
      << error.toStdString();
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  ASSERT_EQ(prompts_.warnings.size(), 1);
  const QString name = GetParam() == Engine::Sqlite ? location_->sqlitePath() : location_->url();
  EXPECT_TRUE(prompts_.warnings[0].startsWith(u("検査履歴を読めませんでした: ") + name + u(": 検査履歴が壊れています: 記録 ")))
      << prompts_.warnings[0].toStdString();
  EXPECT_TRUE(prompts_.warnings[0].contains(u("（装置 DEVICE-A、2023-04-01 09:00:00）"))) << prompts_.warnings[0].toStdString();
  EXPECT_TRUE(prompts_.warnings[0].endsWith(u("）が 699 バイトです（記録は 700 バイト）")))
      << prompts_.warnings[0].toStdString();
  EXPECT_EQ(window_->records()->model()->rowCount(), 0);
  EXPECT_EQ(Summary(), u("検査履歴を読めませんでした"));
  EXPECT_TRUE(window_->charts()->days().empty());
  EXPECT_TRUE(ChartOf(*window_, HistoryCharts::kDays)->series().isEmpty());
  EXPECT_FALSE(window_->exportDeviceLogButton()->isEnabled());
  EXPECT_FALSE(window_->saveChartButton()->isEnabled()) << "an emptied chart is saved as no chart";

  Choose(window_->resultFilter(), QStringLiteral("OK"));
  EXPECT_EQ(Summary(), u("6 件中 3 件を表示　良品率 100.00%"));
  EXPECT_EQ(window_->records()->model()->rowCount(), 3);
  EXPECT_TRUE(window_->saveChartButton()->isEnabled());
  EXPECT_FALSE(window_->failed());
  EXPECT_EQ(prompts_.warnings.size(), 1);
}

// Bytes of a stored record changed behind the program: the window, asked again, shows none of its
// records, steps or figures and says which record is damaged, once; a filter that leaves the record out
// shows the others, and an export of what meets it writes nothing.
TEST_P(HistoryWindowTest, ARecordWhoseBytesAreNotThoseOfItsDigestIsShownNowhere) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Summary(), u("6 件中 6 件を表示　良品率 50.00%"));
  QString error;
  const auto found = location_->Sql(QStringLiteral("SELECT id FROM records WHERE result = 1"), {}, &error);
  ASSERT_TRUE(found && found->size() == 1) << error.toStdString();
  const qint64 id = found->constFirst().toLongLong();
  ASSERT_TRUE(FlipRecordBits(location_->url(), id, {{684, 0x01}, {16, 0x40}}, &error)) << error.toStdString();
  window_->Refresh();
  const QString name = GetParam() == Engine::Sqlite ? location_->sqlitePath() : location_->url();
  EXPECT_EQ(prompts_.warnings, QStringList{u("検査履歴を読めませんでした: %1: 検査履歴が壊れています: 記録 %2（装置 "
                                             "DEVICE-A、2023-04-01 09:00:00）のバイトが保存したときの SHA-256 と一致しません")
                                               .arg(name)
                                               .arg(id)});
  EXPECT_TRUE(window_->failed());
  EXPECT_EQ(window_->records()->model()->rowCount(), 0);
  EXPECT_EQ(window_->steps()->rowCount(), 0);
  EXPECT_EQ(Summary(), u("検査履歴を読めませんでした"));
  EXPECT_FALSE(window_->exportDeviceLogButton()->isEnabled());

  Choose(window_->resultFilter(), QStringLiteral("OK"));
  EXPECT_EQ(window_->records()->model()->rowCount(), 3);
  window_->charts()->setCurrentIndex(HistoryCharts::kSpread);  // reads the latest records that pass
  EXPECT_FALSE(window_->failed());
  Choose(window_->resultFilter(), u("すべての結果"));
  EXPECT_TRUE(window_->failed());
  EXPECT_EQ(prompts_.warnings.size(), 2);  // a new run of failures after one that passed
  EXPECT_EQ(prompts_.warnings.value(1), prompts_.warnings.value(0));
}

// Names with control characters (a model name's ESC from the device) or bidirectional controls (a
// device name another program wrote) show them as \\xNN in the table, the choices and the charts' titles.
TEST_P(HistoryWindowTest, ControlsInNamesAreShownAsBytes) {
  const LogRecord record = InspectionRecord(2023, 4, 5, 8, 4, "LED\x1B[2J", 0, 2);
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-E"), {record}));
  QString error;
  const QString rlo = QString(QChar(0x202E));
  for (const char* table : {"records", "record_devices", "record_days"}) {
    ASSERT_TRUE(location_->Sql(
        QStringLiteral("UPDATE %1 SET device = ? WHERE device = 'DEVICE-E'").arg(QString::fromLatin1(table)),
        {QStringLiteral("E") + rlo + QStringLiteral("CIVED")}, &error))
        << error.toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  const QString device = u("E\\xE2\\x80\\xAECIVED");
  const QString model = u("5: LED\\x1B[2J");
  EXPECT_EQ(Column(HistoryRecordModel::kDevice), QStringList{device});
  EXPECT_EQ(Column(HistoryRecordModel::kModel), QStringList{model});
  Choose(window_->deviceFilter(), device);
  Choose(window_->modelFilter(), model);
  Settle();
  const QString title = ChartOf(*window_, HistoryCharts::kDays)->title();
  EXPECT_TRUE(title.contains(u("装置 ") + device + u("・") + model)) << title.toStdString();
  for (const QString& shown : {title, window_->deviceFilter()->currentText(), window_->modelFilter()->currentText()}) {
    EXPECT_FALSE(shown.contains(QChar(0x1B))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QChar(0x202E))) << shown.toStdString();
  }
}

// 表示 → 検査履歴の点検: with progress, the figures when all holds, each finding a line below the box
// when not, a message when stopped; an archive file that is not there is not made.
TEST_P(HistoryWindowTest, TheCheckShowsWhatItFoundWithProgressAndStops) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  CheckHistoryArchive(location_->url(), prompts_, nullptr);
  ASSERT_EQ(prompts_.log.size(), 2) << prompts_.log.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(prompts_.log[0], u("progress: 検査履歴を点検しています..."));
  EXPECT_EQ(prompts_.log[1], u("details: 検査履歴を点検しました。問題はありません。"));
  EXPECT_TRUE(prompts_.detailTexts.value(0).startsWith(u("記録 6 件、集計 6 行、"))) << prompts_.detailTexts.value(0).toStdString();
  EXPECT_EQ(prompts_.progressUpdates.constFirst(), QStringLiteral("0/6"));
  EXPECT_EQ(prompts_.progressUpdates.constLast(), QStringLiteral("6/6"));

  QString error;
  const auto found = location_->Sql(QStringLiteral("SELECT id FROM records WHERE result = 1"), {}, &error);
  ASSERT_TRUE(found && found->size() == 1) << error.toStdString();
  const qint64 id = found->constFirst().toLongLong();
  ASSERT_TRUE(FlipRecordBits(location_->url(), id, {{16, 0x40}}, &error)) << error.toStdString();
  CheckHistoryArchive(location_->url(), prompts_, nullptr);
  const QString name = GetParam() == Engine::Sqlite ? location_->sqlitePath() : location_->url();
  EXPECT_EQ(prompts_.log.value(3), u("details: 検査履歴に問題が 1 件見つかりました: ") + name);
  const QStringList lines = prompts_.detailTexts.value(1).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2) << prompts_.detailTexts.value(1).toStdString();
  EXPECT_EQ(lines[0], u("検査履歴が壊れています: 記録 %1（装置 DEVICE-A、2023-04-01 09:00:00）のバイトが保存したときの SHA-256 と一致しません").arg(id));
  EXPECT_TRUE(lines[1].startsWith(u("記録 6 件、"))) << lines[1].toStdString();

  prompts_.cancelProgressAt = 0;
  CheckHistoryArchive(location_->url(), prompts_, nullptr);
  EXPECT_EQ(prompts_.warnings, QStringList{u("点検を中止しました（記録 0 件まで）。")});

  if (GetParam() != Engine::Sqlite) return;
  const QString absent = dir_.filePath(QStringLiteral("none.sqlite"));
  CheckHistoryArchive(QStringLiteral("sqlite:") + absent, prompts_, nullptr);
  EXPECT_EQ(prompts_.warnings.value(1), u("検査履歴を点検できませんでした: ") + absent + u(": ファイルがありません"));
  EXPECT_FALSE(QFile::exists(absent));
}

// The date labels of the day chart, drawn in the program's fonts at the window's default size and at
// the height a 1366 x 768 screen leaves it under a task bar: each label of the axis is drawn whole and
// upright, none over another, by day, week and month. What Qt Charts cannot fit it cuts to "...".
TEST_P(HistoryWindowTest, TheDateLabelsAreWholeAtTheDefaultSize) {
  std::vector<LogRecord> records;
  for (int day = 0; day < 3 * 365; day += 9) {
    const QDate date = QDate(2023, 1, 2).addDays(day);
    records.push_back(InspectionRecord(date.year(), date.month(), date.day(), 8, 0, "LED-A", day % 4 == 0 ? 1 : 0, 2));
  }
  records.push_back(InspectionRecord(2026, 13, 40, 8, 0, "LED-A", 0, 2));  // 日付不明 at the end
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), records));
  InstallJapaneseFonts();
  ApplicationSettings().remove(kHistoryGeometryKey);  // the size of a window of no earlier run
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  const QSize defaultSize = window_->size();
  const struct {
    const char* grouping;
    QDate from;  // no range when not valid
    QDate to;
  } spans[] = {{"月別良品率", {}, {}},
               {"週別良品率", QDate(2024, 1, 1), QDate(2024, 6, 28)},
               {"日別良品率", QDate(2024, 3, 1), QDate(2024, 3, 31)}};
  for (const QSize size : {defaultSize, QSize(defaultSize.width(), 690)}) {
    window_->resize(size);
    for (const auto& span : spans) {
      SCOPED_TRACE(std::string(span.grouping) + " at " + std::to_string(size.height()));
      if (span.from.isValid() != window_->dateRangeOn()->isChecked()) window_->dateRangeOn()->click();
      if (span.from.isValid()) {
        window_->fromDate()->setDate(span.from);
        window_->toDate()->setDate(span.to);
      }
      Settle();
      // The layout of the charts at this size, and of the date axis once more for the labels that fit it.
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      QChartView* view = window_->charts()->view(HistoryCharts::kDays);
      auto* dates = qobject_cast<QCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
      ASSERT_TRUE(dates);
      EXPECT_EQ(window_->charts()->tabText(HistoryCharts::kDays), u(span.grouping));
      const QStringList labels = dates->categoriesLabels();
      EXPECT_GE(labels.size(), 3);
      std::vector<QRectF> drawn;
      for (QGraphicsItem* item : view->scene()->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (!text || !text->isVisible()) continue;
        const QString shown = text->toPlainText();
        EXPECT_FALSE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString() << " rot " << text->rotation() << " w " << text->boundingRect().width();
        if (!labels.contains(shown)) continue;
        EXPECT_EQ(text->rotation(), 0.0) << shown.toStdString();
        EXPECT_GE(text->boundingRect().width(), QFontMetricsF(text->font()).horizontalAdvance(shown))
            << shown.toStdString();
        drawn.push_back(text->sceneBoundingRect());
      }
      EXPECT_EQ(drawn.size(), static_cast<std::size_t>(labels.size()));
      std::sort(drawn.begin(), drawn.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
      for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_LE(drawn[i - 1].right(), drawn[i].left()) << i;
    }
  }
}

// Enter in any field of the window (the name text, a date, the step of the spread, a choice) opens no
// dialog: no button of the window is its default one.
TEST_P(HistoryWindowTest, EnterInAFieldOpensNoDialog) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  window_->dateRangeOn()->click();
  window_->charts()->setCurrentIndex(HistoryCharts::kSpread);
  QTest::keyClicks(window_->nameText(), QStringLiteral("LED"));
  const std::vector<QWidget*> fields = {window_->nameText(),  window_->fromDate(),        window_->toDate(),
                                        window_->charts()->spreadStep(), window_->deviceFilter(),
                                        window_->resultFilter()};
  for (QWidget* field : fields) {
    SCOPED_TRACE(field->metaObject()->className());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      field->setFocus();
      QTest::keyClick(field, key);
      EXPECT_TRUE(prompts_.log.isEmpty()) << prompts_.log.join(QStringLiteral("; ")).toStdString();
      EXPECT_TRUE(window_->isVisible());
    }
  }
  for (const QPushButton* button : window_->findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
    EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
  }
}

// The date boxes are never squeezed below the width their whole date takes in their font (Windows'
// least size for a box with a calendar button was narrower, and cut "2023-04-0").
TEST_P(HistoryWindowTest, TheDateBoxesShowWholeDates) {
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A WITH A NAME OF MANY LETTERS (SN-0123456789ABCDEF)"),
                                {InspectionRecord(2023, 4, 8, 8, 0, "LED-A", 0, 2)}));
  InstallJapaneseFonts();
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  for (const int width : {window_->width(), window_->minimumSizeHint().width()}) {
    window_->resize(width, window_->height());
    QCoreApplication::processEvents();
    for (QDateEdit* edit : {window_->fromDate(), window_->toDate()}) {
      SCOPED_TRACE(width);
      EXPECT_GE(edit->minimumWidth(), edit->sizeHint().width());
      EXPECT_GE(edit->width(), edit->sizeHint().width());
      const auto* text = edit->findChild<QLineEdit*>();
      ASSERT_TRUE(text);
      EXPECT_GE(text->width(), QFontMetrics(text->font()).horizontalAdvance(edit->text())) << edit->text().toStdString();
    }
  }
}

// A device's name of any length (thirty U+202E, each shown as its three bytes) and a long name search
// leave the window at its default size on a 1366 x 768 screen: the boxes cut the name and their tip
// shows it whole.
TEST_P(HistoryWindowTest, ALongNameLeavesTheWindowOnTheScreen) {
  const QString name = QString(30, QChar(0x202E)) + QStringLiteral("LINE-1");
  ASSERT_NO_FATAL_FAILURE(Store(name, {InspectionRecord(2023, 4, 8, 8, 0, "LED-A", 0, 2)}));
  InstallJapaneseFonts();
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  const auto fits = [this](const char* when) {
    SCOPED_TRACE(when);
    QCoreApplication::processEvents();
    EXPECT_LE(window_->frameGeometry().width(), 1366);
    EXPECT_LE(window_->minimumSizeHint().width(), 1366);
    EXPECT_LE(window_->frameGeometry().height(), 768);
  };
  fits("opened");
  ASSERT_NO_FATAL_FAILURE(Choose(window_->deviceFilter(), PeopleText(name)));
  fits("the device chosen");
  EXPECT_EQ(window_->deviceFilter()->toolTip(), PeopleText(name));
  QTest::keyClicks(window_->nameText(), QString(60, QLatin1Char('W')));
  fits("a long name searched");
}

TEST_P(HistoryWindowTest, RemembersItsSize) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  window_->resize(900, 610);
  window_->hide();
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(window_->size(), QSize(900, 610));
}

// Entry 1's current in ten records, 10.0 .. 19.0 mA, against 12.0 .. 16.0 mA; entry 2 only in some.
TEST(HistorySpreadTest, CountsEachValueInItsBinAndSplitsThemByTheRecordsLimits) {
  std::vector<ArchivedRecord> records;
  for (int i = 0; i < 10; ++i) {
    ArchivedRecord stored;
    stored.record.stepCount = i < 4 ? 3 : 2;
    stored.record.current[1] = 10.0f + static_cast<float>(i);
    stored.record.currentLimit[1] = {12.0f, 16.0f};
    stored.record.voltage[2] = 3.0f;
    stored.record.voltageLimit[2] = {2.5f, 3.5f};
    records.push_back(stored);
  }
  const Distribution current = SpreadOf(records, 1, Measured::Current, 9);
  EXPECT_EQ(current.records, 10);
  EXPECT_DOUBLE_EQ(current.low, 10.0);
  EXPECT_DOUBLE_EQ(current.high, 19.0);
  EXPECT_EQ(current.within, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(current.outside, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 1, 2}));  // the highest value in the last bin
  const Distribution voltage = SpreadOf(records, 2, Measured::Voltage, 4);
  EXPECT_EQ(voltage.records, 4);       // the records that have entry 2
  EXPECT_DOUBLE_EQ(voltage.low, 2.5);  // the limits widen the range
  EXPECT_DOUBLE_EQ(voltage.high, 3.5);
  EXPECT_EQ(voltage.within, (std::vector<int>{0, 0, 4, 0}));
  EXPECT_EQ(SpreadOf(records, 5, Measured::Current, 4).records, 0);
}

// The archive of the reproducer: 5,000 records, one page of them damaged on disk. The window
// opens on the first pages; whatever reads the damaged page (scrolling onto it, either export) fails
// whole: the table, the charts and the summary go empty, one box names the file and the reason, and an
// export writes no file.
class HistoryDamagedArchiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QString error;
    {
      const std::unique_ptr<Archive> archive = Archive::Open(QStringLiteral("sqlite:") + Path(), &error);
      ASSERT_TRUE(archive) << error.toStdString();
      ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-A"), sim::GenerateLog(sim::DefaultModels(), 5000, 3)).ok);
    }
    ASSERT_TRUE(DamageLeafPage(Path(), QStringLiteral("records"), &error)) << error.toStdString();
  }
  static QString Path() {
    static const QTemporaryDir dir;
    return dir.filePath(QStringLiteral("archive.sqlite"));
  }

  void OpenWindow() {
    window_ = HistoryWindow::Open(QStringLiteral("sqlite:") + Path(), prompts_);
    ASSERT_TRUE(window_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));  // painted, so that the rows shown are read
    QCoreApplication::sendPostedEvents();
  }
  // Shows every page from the top, a screen at a time, until the table is emptied or at its end.
  void ScrollThroughEveryPage() const {
    window_->records()->doItemsLayout();  // the rows the table has now, as its next turn lays them out
    QScrollBar* scroll = window_->records()->verticalScrollBar();
    for (int value = 0; value <= scroll->maximum() && !window_->failed(); value += scroll->pageStep()) {
      scroll->setValue(value);
      window_->records()->viewport()->repaint();
      QCoreApplication::sendPostedEvents();  // a page that failed while painted empties the table now
    }
  }
  void ExpectEmptiedAndToldOnce() const {
    ASSERT_EQ(prompts_.warnings.size(), 1) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(prompts_.warnings[0], u("検査履歴を読めませんでした: ") + Path() +
                                        u(": ファイルが壊れています（database disk image is malformed）"));
    EXPECT_EQ(window_->records()->model()->rowCount(), 0);
    EXPECT_FALSE(window_->noRecordsNote()->isVisible()) << "a failure is not an archive without records";
    EXPECT_EQ(window_->summary()->text(), u("検査履歴を読めませんでした"));
    EXPECT_TRUE(window_->charts()->days().empty());
    EXPECT_FALSE(window_->exportSpreadsheetButton()->isEnabled());
  }

  FakePrompts prompts_;
  QTemporaryDir dir_;
  std::unique_ptr<HistoryWindow> window_;
};

TEST_F(HistoryDamagedArchiveTest, ScrollingOntoTheDamagedPageEmptiesTheWindowAndSaysSoOncePerRun) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_TRUE(window_->summary()->text().startsWith(u("5,000 件中 5,000 件を表示")))
      << window_->summary()->text().toStdString();
  EXPECT_EQ(window_->records()->model()->rowCount(), 5000);
  ScrollThroughEveryPage();
  ASSERT_NO_FATAL_FAILURE(ExpectEmptiedAndToldOnce());
  // Sorting by the sum reads every record: the same run of failures, no second box.
  QTest::mouseClick(
      window_->records()->horizontalHeader()->viewport(), Qt::LeftButton, {},
      QPoint(window_->records()->horizontalHeader()->sectionViewportPosition(HistoryRecordModel::kSum) + 5, 5));
  ASSERT_NO_FATAL_FAILURE(ExpectEmptiedAndToldOnce());
  // Back in the order of time the first pages answer again; the damaged page is a new failure.
  window_->records()->sortByColumn(HistoryRecordModel::kTaken, Qt::AscendingOrder);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(window_->failed());
  EXPECT_TRUE(window_->summary()->text().startsWith(u("5,000 件中 5,000 件を表示")))
      << window_->summary()->text().toStdString();
  EXPECT_EQ(window_->records()->model()->rowCount(), 5000);
  ScrollThroughEveryPage();
  EXPECT_EQ(prompts_.warnings.size(), 2);
  EXPECT_EQ(window_->records()->model()->rowCount(), 0);
}

// Ctrl+End reads the last page, not the pages before it: the oldest records show, the damage in the
// middle unread. The scroll bar dragged onto it then empties the window and says so once.
TEST_F(HistoryDamagedArchiveTest, CtrlEndReadsTheLastPageOnlyAndTheDamagedPageInTheMiddleEmptiesTheWindowOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  HistoryRecordModel* model = window_->recordModel();
  QTableView* table = window_->records();
  table->setFocus();
  QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
  table->viewport()->repaint();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
  ASSERT_EQ(model->rowCount(), 5000);
  EXPECT_EQ(table->currentIndex().row(), 4999);
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(QStringLiteral("sqlite:") + Path(), &error);
  ASSERT_TRUE(archive) << error.toStdString();
  const auto oldest = archive->Records({}, {RecordColumn::Taken, false}, 1);
  ASSERT_TRUE(oldest && oldest->size() == 1u) << archive->lastError().toStdString();
  ASSERT_TRUE(model->RecordAt(4999));
  EXPECT_EQ(model->RecordAt(4999)->record, oldest->front().record);
  EXPECT_LE(model->rowsHeld(), HistoryRecordModel::kHeldPages * HistoryRecordModel::kPageRows);

  QScrollBar* scroll = table->verticalScrollBar();
  EXPECT_EQ(scroll->maximum(), 5000 - scroll->pageStep());
  scroll->setValue(scroll->maximum() / 2);
  table->viewport()->repaint();
  QCoreApplication::sendPostedEvents();
  ASSERT_NO_FATAL_FAILURE(ExpectEmptiedAndToldOnce());
  EXPECT_TRUE(window_->failed());
  // Scrolling on in the emptied table reads nothing more and says nothing more.
  ScrollThroughEveryPage();
  EXPECT_EQ(prompts_.warnings.size(), 1);
}

TEST_F(HistoryDamagedArchiveTest, AnExportThatMeetsTheDamagedPageWritesNothing) {
  for (const bool spreadsheet : {false, true}) {
    SCOPED_TRACE(spreadsheet);
    prompts_.warnings.clear();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const QString path = dir_.filePath(spreadsheet ? QStringLiteral("sheet.csv") : QStringLiteral("log.csv"));
    prompts_.saveFileAnswers.push_back(path);
    (spreadsheet ? window_->exportSpreadsheetButton() : window_->exportDeviceLogButton())->click();
    ASSERT_NO_FATAL_FAILURE(ExpectEmptiedAndToldOnce());
    EXPECT_FALSE(QFile::exists(path));
  }
}

// A file this user may not write, in a folder this user may not write either (as on read-only media), is
// shown and exported as any other.
TEST(HistoryReadOnlyArchiveTest, AFileThisUserMayNotWriteIsShownAndExported) {
  const QTemporaryDir dir;
  const QTemporaryDir readOnlyDir;
  const QString path = readOnlyDir.filePath(QStringLiteral("archive.sqlite"));
  QString error;
  {
    const std::unique_ptr<Archive> archive = Archive::Open(QStringLiteral("sqlite:") + path, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    for (const DeviceRecord& entry : SummaryFixture()) {
      ASSERT_TRUE(archive->Store(entry.device, std::vector<LogRecord>{entry.record}).ok);
    }
  }
  const ReadOnlyFile readOnly(path, true);
  ASSERT_EQ(readOnly.error(), QString());
  FakePrompts prompts;
  const std::unique_ptr<HistoryWindow> window = HistoryWindow::Open(QStringLiteral("sqlite:") + path, prompts);
  ASSERT_TRUE(window);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(window->summary()->text(), u("6 件中 6 件を表示　良品率 50.00%"));
  const QString csv = dir.filePath(QStringLiteral("log.csv"));
  prompts.saveFileAnswers.push_back(csv);
  window->exportDeviceLogButton()->click();
  std::vector<LogRecord> records;
  for (const DeviceRecord& entry : SummaryFixture()) records.push_back(entry.record);
  std::stable_sort(records.begin(), records.end(), [](const LogRecord& x, const LogRecord& y) {
    return std::tie(x.day, x.hour) > std::tie(y.day, y.hour);  // newest first, as the table shows them
  });
  std::vector<int> rows(records.size());
  std::iota(rows.begin(), rows.end(), 0);
  QFile written(csv);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), LogCsvText(records, rows));
  EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join(QStringLiteral("; ")).toStdString();
}

// The window on the test server, which the case stops and starts again (run alone, see test_server.h).
class HistoryWindowServerRestart : public HistoryWindowTest {
 protected:
  void SetUp() override {
    QString skip;
    if (!TestServerControllable(&skip)) GTEST_SKIP() << skip.toStdString();
    HistoryWindowTest::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(Server, HistoryWindowServerRestart, ::testing::Values(Engine::Postgres), EngineLabel);

// After a restart the next filter change reads on a new connection. While the server is down the window
// is empty and says so once, however many changes fail; once it is back the next change shows the
// records again, and the next outage is told again.
TEST_P(HistoryWindowServerRestart, TheWindowGoesOnAfterARestartAndSaysSoOncePerOutage) {
  ASSERT_NO_FATAL_FAILURE(StoreFixture());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Summary(), u("6 件中 6 件を表示　良品率 50.00%"));
  {
    StoppedTestServer restarted;
    ASSERT_FALSE(restarted.failed()) << restarted.error().toStdString();
    ASSERT_TRUE(restarted.Start()) << restarted.error().toStdString();
  }
  Choose(window_->deviceFilter(), QStringLiteral("DEVICE-B"));
  EXPECT_EQ(Summary(), u("6 件中 1 件を表示　良品率 100.00%"));
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();

  for (int outage = 1; outage <= 2; ++outage) {
    SCOPED_TRACE(outage);
    StoppedTestServer down;
    ASSERT_FALSE(down.failed()) << down.error().toStdString();
    Choose(window_->deviceFilter(), QStringLiteral("DEVICE-A"));
    Choose(window_->resultFilter(), QStringLiteral("NG"));
    window_->Refresh();  // 表示 → 検査履歴 again
    ASSERT_EQ(prompts_.warnings.size(), outage);
    EXPECT_TRUE(prompts_.warnings.back().startsWith(u("検査履歴を読めませんでした: ") + location_->url() +
                                                    u(": サーバーに接続できません（")))
        << prompts_.warnings.back().toStdString();
    EXPECT_EQ(window_->records()->model()->rowCount(), 0);
    EXPECT_EQ(Summary(), u("検査履歴を読めませんでした"));
    EXPECT_TRUE(window_->charts()->days().empty());

    ASSERT_TRUE(down.Start()) << down.error().toStdString();
    Choose(window_->resultFilter(), u("すべての結果"));
    EXPECT_EQ(Summary(), u("6 件中 5 件を表示　良品率 40.00%"));
    EXPECT_EQ(window_->records()->model()->rowCount(), 5);
    EXPECT_EQ(prompts_.warnings.size(), outage);
  }
}

// A restart of the server between two pages of an export stops it: the box says that the connection
// to the server ended and what the server said, no file is written, and the next export, on a
// connection opened again, writes every record.
TEST_P(HistoryWindowServerRestart, AnExportThatTheServersRestartCutsSaysWhyInTheBox) {
  ASSERT_NO_FATAL_FAILURE(Store(QStringLiteral("DEVICE-A"), sim::GenerateLog(sim::DefaultModels(), 2500, 7)));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  const QString path = dir_.filePath(QStringLiteral("log.csv"));
  prompts_.onProgressUpdate = [](int done, int) {
    if (done != 1000) return;
    StoppedTestServer restarted;
    ASSERT_FALSE(restarted.failed()) << restarted.error().toStdString();
    ASSERT_TRUE(restarted.Start()) << restarted.error().toStdString();
  };
  prompts_.saveFileAnswers.push_back(path);
  window_->exportDeviceLogButton()->click();
  ASSERT_EQ(prompts_.warnings.size(), 1);
  const QString said = prompts_.warnings[0];
  EXPECT_TRUE(said.startsWith(u("検査履歴を読めませんでした: ") + location_->url() + u(": サーバーとの接続が切れました（")))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("terminating connection"))) << said.toStdString();
  EXPECT_TRUE(said.endsWith(u("）"))) << said.toStdString();
  EXPECT_FALSE(said.contains(QLatin1Char('\n'))) << said.toStdString();
  EXPECT_FALSE(QFile::exists(path));

  prompts_.onProgressUpdate = {};
  window_->Refresh();
  prompts_.saveFileAnswers.push_back(path);
  window_->exportDeviceLogButton()->click();
  EXPECT_EQ(prompts_.warnings.size(), 1);
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().count('\n'), 2500 + 1);
}

TEST(HistoryWindowOpenTest, ArchiveThatCannotBeOpenedIsOneWarningAndNoWindow) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  FakePrompts prompts;
  EXPECT_FALSE(
      HistoryWindow::Open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("file/archive.sqlite")), prompts));
  EXPECT_EQ(prompts.warnings.size(), 1);
}

// A file cut short is named as such, not as one that cannot be put in WAL mode.
TEST(HistoryWindowOpenTest, AFileCutShortIsNamedAsSuch) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
  QString error;
  ASSERT_TRUE(Archive::Open(QStringLiteral("sqlite:") + path, &error)) << error.toStdString();
  ASSERT_TRUE(QFile::resize(path, 20000));
  FakePrompts prompts;
  EXPECT_FALSE(HistoryWindow::Open(QStringLiteral("sqlite:") + path, prompts));
  ASSERT_EQ(prompts.warnings.size(), 1);
  EXPECT_TRUE(
      prompts.warnings[0].startsWith(u("検査履歴を開けませんでした: ") + path + u(": ファイルが途中で切れています（")))
      << prompts.warnings[0].toStdString();
}

}  // namespace
}  // namespace vordane::test
