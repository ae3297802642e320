// The history window's charts as a QA engineer reads them: whole ticks on count axes, titled axes, days
// grouped so that the bars and their labels stay readable over any span, NG by step as a rate with the
// counts in the tip, the filter in the title, a sentence for no records, and a PDF page in vectors.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QToolTip>
#include <QLineSeries>
#include <QValueAxis>
#include <QtNumeric>
#include <gtest/gtest.h>

#include <cmath>

#include "history/bar_chart.h"
#include "history/chart_picture.h"
#include "history/chart_view.h"
#include "history/day_groups.h"
#include "history/history_charts.h"
#include "history/history_summary.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {
namespace {

// Drives the chart code from its plain helpers up to the saved files, without an archive or a
// window. NiceTicks, GroupingFor with GroupDays, and FilterText are checked on tables of inputs.
// Hand-made BarChart values then go through DrawChart, and the axes, series and title are read
// back from the QChart. The last case hands a BarChart to ChartPdf and ChartPng and looks only at
// the bytes returned. The cases share no state, so they run in any order.
QString u(const char* text) { return QString::fromUtf8(text); }

TEST(HistoryAxisTicksTest, CountAxesTickAtWholeNumbersAndReachTheLargestBar) {
  const struct {
    // The largest value to show. 0 still yields a top of 1, so the axis keeps a height when every
    // bar is empty.
    qreal most;
    bool whole;
    qreal top;
    // Counts both ends of the axis: a top of 15 with 4 ticks means 0, 5, 10, 15.
    int ticks;
  } cases[] = {
      {0, true, 1, 2},      {1, true, 1, 2},     {5, true, 5, 6},         {7, true, 8, 5},
      {13, true, 15, 4},    {101, true, 150, 4}, {49999, true, 50000, 6}, {33.3, false, 40, 5},
      {100, false, 100, 6}, {0.5, false, 1, 6},  {0, false, 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.most);
    const AxisTicks ticks = NiceTicks(c.most, c.whole);
    EXPECT_DOUBLE_EQ(ticks.top, c.top);
    EXPECT_EQ(ticks.ticks, c.ticks);
    EXPECT_GE(ticks.top, c.most);
    // One interval fewer than ticks: 150 with 4 ticks gives 150 / 3 = 50. Only count axes must
    // have a whole step; 0.5 on the other kind gives 1 / 5 = 0.2.
    const qreal step = ticks.top / (ticks.ticks - 1);
    if (c.whole) {
      EXPECT_DOUBLE_EQ(step, std::round(step));
    }
  }
}

// Records only on the first, middle and last day of the span, so longer spans leave empty groups
// between them. A span of 1 gives offsets 0, 0, 0: three entries of one date, which grouping has
// to sum into one bar.
std::vector<DaySummary> DaysFrom(const QDate& first, int span) {
  std::vector<DaySummary> days;
  for (const int offset : {0, span / 2, span - 1}) {
    DaySummary day;
    day.date = first.addDays(offset).toString(Qt::ISODate);
    day.tally = {3, 2, 1, 0};
    days.push_back(day);
  }
  return days;
}

TEST(HistoryDayGroupsTest, TheSpanShownChoosesDaysWeeksOrMonths) {
  const QDate first(2023, 4, 3);  // a Monday
  const struct {
    // Days with both ends counted: 31 runs from 4/3 to 5/3. 31 and 32 sit on either side of the
    // change from days to weeks.
    int span;
    DayGrouping grouping;
    // Leaves out the unknown day's group. 182 days from a Monday are exactly 26 weeks; 283 days
    // end on 2024-01-10 and so touch 10 months.
    std::size_t groups;  // from the first day's to the last's, with records or not
    QStringList labels;  // of the groups with records
  } cases[] = {
      {1, DayGrouping::Day, 1, {QStringLiteral("4/3")}},
      {31, DayGrouping::Day, 31, {QStringLiteral("4/3"), QStringLiteral("4/18"), QStringLiteral("5/3")}},
      {32, DayGrouping::Week, 5, {u("2023/4/3週"), u("2023/4/17週"), u("2023/5/1週")}},
      {182, DayGrouping::Week, 26, {u("2023/4/3週"), u("2023/7/3週"), u("2023/9/25週")}},
      {283, DayGrouping::Month, 10, {QStringLiteral("2023/4"), QStringLiteral("2023/8"), QStringLiteral("2024/1")}},
      {1008, DayGrouping::Month, 34, {QStringLiteral("2023/4"), QStringLiteral("2024/8"), QStringLiteral("2026/1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.span);
    std::vector<DaySummary> days = DaysFrom(first, c.span);
    // The unknown day is in the list before the grouping is chosen, so the expected grouping holds
    // only if that entry does not count towards the span.
    days.push_back({kUnknownDay, {1, 0, 0, 1}});
    EXPECT_EQ(GroupingFor(days), c.grouping);
    const std::vector<DayGroup> groups = GroupDays(days, c.grouping);
    ASSERT_EQ(groups.size(), c.groups + 1);
    QStringList withRecords;
    qint64 total = 0;
    for (const DayGroup& group : groups) {
      // Empty groups are drawn but carry no expected label, so they are skipped here, while the
      // size check above has counted them.
      if (group.tally.total > 0) withRecords.append(group.label);
      total += group.tally.total;
    }
    EXPECT_EQ(groups.front().label, c.labels.constFirst());
    // The last group is the unknown day, which puts the last dated group one before it.
    EXPECT_EQ(groups[groups.size() - 2].label, c.labels.constLast());
    QStringList expected = c.labels;
    expected.append(kUnknownDay);  // always last, on its own
    EXPECT_EQ(withRecords, expected);
    EXPECT_EQ(total, 3 * 3 + 1);  // every record in one group or another
  }
  // Days of one week are one bar that sums them.
  std::vector<DaySummary> week = {{QStringLiteral("2023-04-03"), {2, 1, 1, 0}},
                                  {QStringLiteral("2023-04-09"), {4, 4, 0, 0}}};
  // Monday 4/3 and Sunday 4/9 are the two ends of one week, so a week starting on Sunday would
  // split them in two.
  const std::vector<DayGroup> one = GroupDays(week, DayGrouping::Week);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].tally.total, 6);
  EXPECT_EQ(one[0].tally.ok, 5);
  EXPECT_EQ(one[0].tally.ng, 1);
}

TEST(HistoryFilterTextTest, NamesEachChoiceAndWhatIsNotChosen) {
  ArchiveFilter filter;
  // An unset filter still names device, model, dates and result as "all"; only the name text is
  // left out when empty.
  EXPECT_EQ(FilterText(filter), u("全装置・全機種・全期間・すべての結果"));
  filter.device = ArchivedDevice(QStringLiteral("DEVICE-A"), QStringLiteral("SN-1"));
  // Slots count from 0 here and from 1 in the text: slot 0 reads "1: LED-A".
  filter.model = ArchivedModel{0, QStringLiteral("LED-A")};
  filter.from = QDate(2023, 4, 1);
  filter.to = QDate(2023, 4, 3);
  filter.result = ResultClass::Ng;
  filter.nameText = QStringLiteral("led");
  EXPECT_EQ(FilterText(filter), u("装置 DEVICE-A (SN-1)・1: LED-A・2023-04-01～2023-04-03・NG・機種名に「led」を含む"));
}

// Null when no vertical axis is on that side or when the one there is not a QValueAxis, so callers
// assert before use. The chart keeps ownership of the axis.
const QValueAxis* ValueAxisAt(const QChart& chart, Qt::Alignment side) {
  for (QAbstractAxis* axis : chart.axes(Qt::Vertical)) {
    if (axis->alignment() == side) return qobject_cast<const QValueAxis*>(axis);
  }
  return nullptr;
}

TEST(HistoryChartViewTest, AxesHaveTitlesAndCountsTickWhole) {
  BarChart drawn;
  drawn.title = QStringLiteral("T");
  drawn.categories = {QStringLiteral("4/1"), QStringLiteral("4/2")};
  drawn.categoryTitle = u("日付（日ごと）");
  drawn.valueTitle = u("件数");
  drawn.sets = {{QStringLiteral("OK"), Qt::green, {5, 0}, {}}};
  drawn.most = 5;
  drawn.line = PercentLine{QStringLiteral("Y"), {100, 0}, u("良品率(%)")};
  QChart chart;
  DrawChart(chart, drawn);
  const QValueAxis* counts = ValueAxisAt(chart, Qt::AlignLeft);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->titleText(), u("件数"));
  EXPECT_TRUE(counts->labelFormat().endsWith(QStringLiteral("%d"))) << counts->labelFormat().toStdString();
  EXPECT_EQ(counts->max(), 5);
  EXPECT_EQ(counts->tickCount(), 6);  // 0, 1, .. 5: no tick at 1.25 shown as "1"
  const QValueAxis* percent = ValueAxisAt(chart, Qt::AlignRight);
  ASSERT_TRUE(percent);
  EXPECT_EQ(percent->titleText(), u("良品率(%)"));
  // The bars and the yield line share one category axis, though each has a value axis of its own.
  ASSERT_EQ(chart.axes(Qt::Horizontal).size(), 1);
  EXPECT_EQ(chart.axes(Qt::Horizontal)[0]->titleText(), u("日付（日ごと）"));
}

// The yield's axis spans its values, its range in its title when it does not start at 0; a category
// without records has no point of the line, which would read as 0 %.
TEST(HistoryChartViewTest, TheYieldAxisSpansTheYieldsAndSaysItsRange) {
  const struct {
    QList<qreal> values;
    qreal bottom, top;
    const char* title;
    // Values less the NaN ones: four categories with one NaN leave three points.
    qsizetype points;
  } cases[] = {
      {{96.0, qQNaN(), 95.5, 97.0}, 95, 97, "良品率(%)<br>（95～97）", 3},
      {{100.0, 100.0}, 99, 100, "良品率(%)<br>（99～100）", 2},
      {{62.0, 88.0, 100.0}, 60, 100, "良品率(%)<br>（60～100）", 3},
      {{3.0, 100.0}, 0, 100, "良品率(%)", 2},
      {{qQNaN()}, 0, 100, "良品率(%)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    BarChart drawn;
    for (qsizetype i = 0; i < c.values.size(); ++i) drawn.categories.append(QString::number(i));
    drawn.sets = {{QStringLiteral("OK"), Qt::green, QList<qreal>(c.values.size(), 1), {}}};
    drawn.line = PercentLine{QStringLiteral("Y"), c.values, u("良品率(%)")};
    QChart chart;
    DrawChart(chart, drawn);
    const QValueAxis* percent = ValueAxisAt(chart, Qt::AlignRight);
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->min(), c.bottom);
    EXPECT_EQ(percent->max(), c.top);
    EXPECT_EQ(percent->titleText(), u(c.title));
    // The bars are series 0 and the line series 1. With fewer series value(1) is null, the cast
    // passes that on and the assert reports it.
    const auto* line = qobject_cast<const QLineSeries*>(chart.series().value(1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->count(), c.points);
  }
}

TEST(HistoryChartViewTest, NoCategoriesIsASentenceNotAnEmptyAxis) {
  BarChart drawn;
  drawn.title = QStringLiteral("T");
  drawn.emptyText = NoRecordsText();
  QChart chart;
  DrawChart(chart, drawn);
  EXPECT_TRUE(chart.axes().isEmpty());
  EXPECT_TRUE(chart.series().isEmpty());
  // The sentence is carried by the chart's title, after the title proper, since no axes or series
  // are left to hold it.
  EXPECT_TRUE(chart.title().endsWith(NoRecordsText())) << chart.title().toStdString();
}

TEST(HistoryChartViewTest, ABarsTipShowsWhenThePointerIsOnIt) {
  BarChart drawn;
  drawn.categories = {QStringLiteral("1"), QStringLiteral("2")};
  // One tip per category, in the same order. The bar is the rate, 1 of 5 being 20, and the tip
  // holds the counts behind it.
  drawn.sets = {{QStringLiteral("NG"), Qt::red, {20, 0}, {u("工程 1: NG 1 件 / 5 件"), u("工程 2: NG 0 件 / 4 件")}}};
  drawn.percent = true;
  QChartView view;
  DrawChart(*view.chart(), drawn);
  view.show();
  const auto* bars = qobject_cast<QBarSeries*>(view.chart()->series().value(0));
  ASSERT_TRUE(bars);
  // The signal is emitted by hand in place of a mouse move. Index 1 is the bar of height 0, which
  // has its own tip all the same.
  emit bars->barSets()[0]->hovered(true, 1);
  EXPECT_EQ(QToolTip::text(), u("工程 2: NG 0 件 / 4 件"));
  emit bars->barSets()[0]->hovered(false, 1);
}

TEST(HistoryChartPictureTest, ThePdfIsOneA4LandscapePageInVectorsWithTheChartsText) {
  BarChart drawn;
  drawn.title = u("日別良品率");
  drawn.filterText = u("装置 DEVICE-A・全機種・全期間・NG");
  drawn.categories = {QStringLiteral("4/1"), QStringLiteral("4/2")};
  drawn.valueTitle = u("件数");
  drawn.categoryTitle = u("日付（日ごと）");
  drawn.sets = {{QStringLiteral("OK"), Qt::green, {5, 3}, {}}};
  drawn.most = 5;
  const QByteArray pdf = ChartPdf(drawn);
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  // The character after "Page" keeps the page tree's "/Type /Pages" out of the count; the three
  // forms allow for a line feed, a carriage return or a space there.
  EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1) << "one page";
  // The long side comes first: 297 mm is 841.89 points, accepted as it is or rounded to 842.
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 841.89") || pdf.contains("/MediaBox [0 0 842")) << "A4 landscape";
  EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "a picture of the screen";
  EXPECT_TRUE(pdf.contains("/Font")) << "no text drawn as text";
  const QByteArray png = ChartPng(drawn);
  EXPECT_TRUE(png.startsWith("\x89PNG\r\n"));
}

}  // namespace
}  // namespace vordane::test
