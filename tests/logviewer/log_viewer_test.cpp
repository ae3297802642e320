// The log viewer driven through its widgets, headless, against the simulated device over a real
// pseudo-terminal (or in memory, where a case must not hang on the machine's speed): what the filters
// offer, what the lists show, what a cancelled or broken read keeps, and the CSV of a filtered list.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/settings_keys.h"
#include "archive/archive.h"
#include "logviewer/chosen_archive.h"
#include "logviewer/log_viewer_dialog.h"
#include "device/discovery.h"
#include "device/serial_port_transport.h"
#include "inspectionlog/log_read.h"
#include "sim/device_images.h"
#include "sim/pty_simulator.h"
#include "text/shift_jis.h"
#include "tests/archive/archive_location.h"
#include "tests/device/device_test_support.h"
#include "tests/support/fake_prompts.h"

namespace vordane::test {
namespace {

// The conversion result is dereferenced without a test, so pass only text that Shift-JIS can
// represent, as the literals in these tests are.
std::string ShiftJis(const char* utf8) { return *ToShiftJis(QString::fromUtf8(utf8)); }

// The dialog's spec set holds three models; log records name these models (or none, past slot 2).
const char* const kModelNames[] = {"ALPHA", "ベータ", "G,AMMA"};

// Slot numbers match the indexes of kModelNames and the modelIndex of the records, while the texts
// on screen count from one: slot 2 appears as "# 3: G,AMMA" in the filter and as "G,AMMA(3)" in a
// list line.
SpecSet ThreeModels() {
  SpecSet set;
  set.modelCount = 3;
  for (std::size_t slot = 0; slot < 3; ++slot) set.models[slot].SetNameText(ShiftJis(kModelNames[slot]));
  return set;
}

// A date as a person writes it, with the full year and with month and day counted from one. Record
// turns the year into the form the log stores.
struct Day {
  int year, month, day;
};

// Record `no` of the log: inspected at 9:mm:ss with mm:ss taken from `no`, so every line is its own.
LogRecord Record(int no, Day date, std::int32_t modelIndex, std::int32_t result = 0) {
  LogRecord record;
  // The log keeps years as an offset from 1980, so 2023 is stored as 43.
  record.year = static_cast<std::int16_t>(date.year - 1980);
  record.month = static_cast<std::int16_t>(date.month);
  record.day = static_cast<std::int16_t>(date.day);
  record.hour = 9;
  // Record 611 gives 611 / 60 % 60 = 10 minutes and 611 % 60 = 11 seconds, hence 9:10:11. The
  // times repeat after 3600 records, far more than these logs hold.
  record.minute = static_cast<std::int16_t>(no / 60 % 60);
  record.second = static_cast<std::int16_t>(no % 60);
  record.no = no;
  record.modelIndex = modelIndex;
  record.result = result;
  // Count and sum get different offsets, so record 1 carries 101 and 201 and a swapped pair of
  // columns would show in the CSV.
  record.count = 100 + no;
  record.sum = 200 + no;
  record.device = 7;
  // An index outside the three slots gets a name that the spec set does not contain, so a line
  // showing GHOST must have taken the name from the record itself.
  const std::string name = modelIndex >= 0 && modelIndex < 3 ? ShiftJis(kModelNames[modelIndex]) : "GHOST";
  // Only the bytes of the name are copied, without a terminator, so the name has to fit into the
  // array.
  std::copy(name.begin(), name.end(), record.modelName.begin());
  return record;
}

// Steps 1..stepCount-1 measured 10+s mA against 10..15 mA and 3.3 V against 3.00..3.60 V; entry 0
// holds values that must never show.
void SetMeasuredSteps(LogRecord& record, int stepCount) {
  record.stepCount = stepCount;
  record.current[0] = 99.0f;
  // A count of 0 or 1 fills no step, and 20 fills entries 1 to 19. The count must not be negative,
  // because the cast would turn it into an enormous bound.
  for (std::size_t s = 1; s < static_cast<std::size_t>(stepCount); ++s) {
    record.current[s] = 10.0f + static_cast<float>(s);
    record.currentLimit[s] = {10.0f, 15.0f};
    record.voltage[s] = 3.3f;
    record.voltageLimit[s] = {3.0f, 3.6f};
  }
}

constexpr Day kApril5{2023, 4, 5};
constexpr Day kApril6{2023, 4, 6};

class LogViewerTest : public ::testing::Test {
 protected:
  // The reads here are full ones, whose requests the cases count; LogViewerArchiveTest reads the new
  // records only.
  void SetUp() override { ApplicationSettings().setValue(kReadNewRecordsOnlyKey, false); }
  void TearDown() override { ApplicationSettings().remove(kReadNewRecordsOnlyKey); }

  // Starts the simulated device with `log` and opens the viewer over the editor's models.
  void Open(const std::vector<LogRecord>& log, std::optional<sim::SimFault> fault = std::nullopt) {
    // The device is fully set up before it is moved into the simulator. From then on tests reach
    // it through WithDevice.
    sim::SimDevice device;
    device.SetLog(log);
    if (fault) device.SetFault(*fault);
    simulator_ = sim::PtySimulator::Start(std::move(device));
    // A fatal assertion leaves only this function, so callers wrap Open in
    // ASSERT_NO_FATAL_FAILURE. Without that, a test would go on with a null simulator or dialog.
    ASSERT_TRUE(simulator_);
    AttachPty(link_, *simulator_);
    // On a repeated Open the new dialog is built before the assignment destroys the old one, so
    // for a moment both exist on the same link.
    dialog_ = std::make_unique<LogViewerDialog>(nullptr, link_, ThreeModels(), prompts_);
    dialog_->show();
  }

  // The same over the simulated device in memory: each reply is there as soon as it is asked for, and a
  // reply that does not come is known at once, so no outcome depends on how busy the machine is.
  void OpenInMemory(const std::vector<LogRecord>& log) {
    memoryDevice_.emplace();
    memoryDevice_->SetLog(log);
    link_.Attach(std::make_unique<MemoryTransport>([this](std::span<const std::uint8_t> request) {
                   std::vector<std::uint8_t> reply;
                   memoryDevice_->Feed(request, reply);
                   return reply;
                 }),
                 "memory");
    dialog_ = std::make_unique<LogViewerDialog>(nullptr, link_, ThreeModels(), prompts_);
    dialog_->show();
  }

  template <typename T>
  T* control(int id) const {
    // ASSERT_TRUE needs a function returning void, so a missing widget is reported here with its
    // id and the null pointer is still returned to the caller.
    T* widget = dialog_->controls().get<T>(id);
    EXPECT_TRUE(widget) << id;
    return widget;
  }
  QComboBox* modelFilter() const { return control<QComboBox>(LogViewerDialog::kModelFilter); }
  QComboBox* dateFilter() const { return control<QComboBox>(LogViewerDialog::kDateFilter); }
  QListView* recordList() const { return control<QListView>(LogViewerDialog::kRecordList); }
  QPushButton* saveButton() const { return control<QPushButton>(LogViewerDialog::kSaveButton); }

  // The tests look at the widgets as soon as this returns, so they rely on the whole read,
  // including its prompts, running inside the click.
  void Read() { control<QPushButton>(LogViewerDialog::kReadButton)->click(); }
  QString ReadCountText() const { return control<QLabel>(LogViewerDialog::kReadCount)->text(); }

  // The entry for all dates or all models is part of the result, as the last item. A date filter
  // offering two dates therefore gives three strings.
  static QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    return items;
  }
  QStringList ListLines() const {
    // The lines come from the model and not from what is painted, so rows scrolled out of view are
    // included.
    const QAbstractItemModel* model = recordList()->model();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) lines.append(model->index(row, 0).data().toString());
    return lines;
  }
  QStringList StepLines() const {
    // The step list keeps its own items, unlike the record list, so it is read item by item. An
    // empty list gives an empty result.
    const auto* steps = control<QListWidget>(LogViewerDialog::kStepList);
    QStringList lines;
    for (int i = 0; i < steps->count(); ++i) lines.append(steps->item(i)->text());
    return lines;
  }
  // The lines the list shows for these records of the log, in this order.
  static QStringList LinesOf(const std::vector<LogRecord>& log, std::initializer_list<int> indexes) {
    QStringList lines;
    // The expected text comes from LogListLine itself, so comparisons with LinesOf prove which
    // records are listed and in what order. The format of a line is pinned by the literal strings
    // in ResultCodeEndsTheLine.
    for (const int i : indexes) lines.append(FromShiftJis(LogListLine(log[static_cast<std::size_t>(i)])));
    return lines;
  }

  // Clicks a row of the record list as the user does.
  void ClickRow(int row) {
    QListView* list = recordList();
    const QModelIndex index = list->model()->index(row, 0);
    // The click goes to the centre of the row's rectangle in viewport coordinates, so the row has
    // to be scrolled into view first or the click would miss it.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
  }

  // The state before a successful read and after one that brought nothing. The date filter must be
  // empty, but the model filter is only disabled, because its items come from the spec set and not
  // from the log.
  void ExpectNothingToFilter() {
    EXPECT_FALSE(modelFilter()->isEnabled());
    EXPECT_FALSE(dateFilter()->isEnabled());
    EXPECT_EQ(dateFilter()->count(), 0);
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_EQ(recordList()->model()->rowCount(), 0);
  }

  FakePrompts prompts_;
  DeviceLink link_{prompts_};
  std::unique_ptr<sim::PtySimulator> simulator_;
  std::optional<sim::SimDevice> memoryDevice_;
  std::unique_ptr<LogViewerDialog> dialog_;
};

TEST_F(LogViewerTest, OpensWithTheModelsListedAndNothingToFilter) {
  // The device does hold a record, so the empty widgets below show that opening the viewer reads
  // nothing by itself.
  ASSERT_NO_FATAL_FAILURE(Open({Record(0, kApril5, 0)}));
  EXPECT_EQ(dialog_->windowTitle(), QString::fromUtf8("記録データ表示"));
  EXPECT_EQ(Items(modelFilter()), (QStringList{QString::fromUtf8("# 1: ALPHA"), QString::fromUtf8("# 2: ベータ"),
                                               QString::fromUtf8("# 3: G,AMMA"), QString::fromUtf8("全機種")}));
  // An index of -1 means that a combo box has no current item. The models are listed, but none is
  // chosen until a read sets the filter.
  EXPECT_EQ(modelFilter()->currentIndex(), -1);
  EXPECT_EQ(dateFilter()->currentIndex(), -1);
  ExpectNothingToFilter();
  EXPECT_TRUE(control<QPushButton>(LogViewerDialog::kReadButton)->isEnabled());
  EXPECT_TRUE(StepLines().isEmpty());
  // Nothing is read before the user asks.
  EXPECT_EQ(simulator_->WithDevice([](sim::SimDevice& d) { return d.transactions(); }), 0);
}

TEST_F(LogViewerTest, EscapeClosesTheDialog) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  QTest::keyClick(dialog_.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog_->isVisible());
}

// An empty log is a normal answer from the device, so in contrast to a device that stays silent it
// leaves the widgets disabled without a warning.
TEST_F(LogViewerTest, EmptyLogOffersNoDatesAndLeavesEverythingDisabled) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  Read();
  ExpectNothingToFilter();
  EXPECT_EQ(dateFilter()->currentIndex(), -1);
  EXPECT_TRUE(prompts_.warnings.isEmpty());
}

TEST_F(LogViewerTest, DeviceThatDoesNotAnswerTheCountLeavesEverythingDisabled) {
  ASSERT_NO_FATAL_FAILURE(Open({Record(0, kApril5, 0)}, sim::ParseSimFault("silent")));
  Read();
  ExpectNothingToFilter();
  // One failed read gives one warning. Its wording is checked in the table of device faults
  // further down.
  EXPECT_EQ(prompts_.warnings.size(), 1);
}

TEST_F(LogViewerTest, OneDateIsOfferedWithAllDatesChosen) {
  const std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(1, kApril5, 2), Record(2, kApril5, 1)};
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  // Three records share one date, which is offered once, followed by the entry for all dates.
  EXPECT_EQ(Items(dateFilter()), (QStringList{QStringLiteral("2023/ 4/ 5"), QString::fromUtf8("全日程")}));
  EXPECT_EQ(dateFilter()->currentIndex(), 1);
  // The entry for all models follows the three models, so it has index 3. A read selects it
  // together with the entry for all dates.
  EXPECT_EQ(modelFilter()->currentIndex(), 3);
  EXPECT_TRUE(modelFilter()->isEnabled());
  EXPECT_TRUE(dateFilter()->isEnabled());
  EXPECT_TRUE(saveButton()->isEnabled());
  EXPECT_EQ(ListLines(), LinesOf(log, {0, 1, 2}));
  // Filling the list must not select a row.
  EXPECT_TRUE(recordList()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(LogViewerTest, AtMost356DatesAreOfferedInOrderOfFirstAppearance) {
  // 400 distinct dates, later years first so that the order of appearance is not the sorted one; the
  // first date comes back at the end.
  auto dateOf = [](int k) { return Day{2040 - k / 336, 1 + k / 28 % 12, 1 + k % 28}; };
  // With 28 days in each of 12 months a year takes 336 values of k and each date is valid. k = 336
  // gives 2039/1/1, and k = 355 gives month 1 + 12 % 12 = 1 and day 1 + 355 % 28 = 20, hence
  // 2039/1/20.
  std::vector<LogRecord> log;
  for (int k = 0; k < 400; ++k) log.push_back(Record(k, dateOf(k), 0));
  log.push_back(Record(400, dateOf(0), 1));
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();

  const QStringList items = Items(dateFilter());
  // The extra item is the entry for all dates, which the limit does not count. With 356 dates on
  // offer it sits at index 356.
  ASSERT_EQ(items.size(), kMaxLogDates + 1);
  EXPECT_EQ(items[0], QStringLiteral("2040/ 1/ 1"));
  EXPECT_EQ(items[1], QStringLiteral("2040/ 1/ 2"));
  EXPECT_EQ(items[336], QStringLiteral("2039/ 1/ 1"));
  EXPECT_EQ(items[355], QStringLiteral("2039/ 1/20"));
  EXPECT_EQ(items[356], QString::fromUtf8("全日程"));
  EXPECT_FALSE(items.contains(QStringLiteral("2039/ 1/21")));  // the 357th date
  EXPECT_EQ(dateFilter()->currentIndex(), 356);
  // The limit cuts only what the filter offers. Records of the dates left out are still listed
  // under all dates: 400 plus the one that repeats the first date.
  EXPECT_EQ(ListLines().size(), 401);

  // The first date matches both record 0 and record 400. A date that comes back later adds no
  // second item, and its records are found wherever they stand in the log.
  dateFilter()->setCurrentIndex(0);
  EXPECT_EQ(ListLines(), LinesOf(log, {0, 400}));
  dateFilter()->setCurrentIndex(355);
  EXPECT_EQ(ListLines(), LinesOf(log, {355}));
}

TEST_F(LogViewerTest, ModelAndDateFiltersTogether) {
  const std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(1, kApril5, 2), Record(2, kApril6, 2),
                                      Record(3, kApril6, 1), Record(4, kApril5, 2), Record(5, kApril6, 0),
                                      Record(6, kApril6, 25)};
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  ASSERT_EQ(Items(dateFilter()),
            (QStringList{QStringLiteral("2023/ 4/ 5"), QStringLiteral("2023/ 4/ 6"), QString::fromUtf8("全日程")}));
  const struct {
    int modelItem;
    int dateItem;
    QStringList lines;
  } cases[] = {
      {2, 2, LinesOf(log, {1, 2, 4})},  // the third model item is slot 2
      {2, 0, LinesOf(log, {1, 4})},       {2, 1, LinesOf(log, {2})},
      {0, 1, LinesOf(log, {5})},          {1, 0, {}},
      {3, 1, LinesOf(log, {2, 3, 5, 6})}, {3, 2, LinesOf(log, {0, 1, 2, 3, 4, 5, 6})},
  };
  for (const auto& c : cases) {
    modelFilter()->setCurrentIndex(c.modelItem);
    dateFilter()->setCurrentIndex(c.dateItem);
    EXPECT_EQ(ListLines(), c.lines) << c.modelItem << "/" << c.dateItem;
    EXPECT_EQ(saveButton()->isEnabled(), !c.lines.isEmpty()) << c.modelItem << "/" << c.dateItem;
  }
}

TEST_F(LogViewerTest, RecordOfAModelOutsideTheSpecSetIsListedOnlyUnderAllModels) {
  const std::vector<LogRecord> log = {Record(0, kApril5, 25), Record(1, kApril5, 2)};
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  // The number in brackets is the model index plus one, so index 25 reads as 26 although no such
  // slot is filled.
  EXPECT_EQ(ListLines(), (QStringList{QStringLiteral("2023/ 4/ 5  9: 0: 0 GHOST(26)OK"),
                                      QStringLiteral("2023/ 4/ 5  9: 0: 1 G,AMMA(3)OK")}));
  for (int item = 0; item < 3; ++item) {
    modelFilter()->setCurrentIndex(item);
    EXPECT_FALSE(ListLines().contains(QStringLiteral("2023/ 4/ 5  9: 0: 0 GHOST(26)OK"))) << item;
  }
}

TEST_F(LogViewerTest, ResultCodeEndsTheLine) {
  // Result 0 ends the line with OK, 1 with NG and 2 with two dashes. Codes outside these, here 3
  // and -1, add nothing after the bracket.
  const std::vector<LogRecord> log = {Record(7, kApril5, 0, 0), Record(8, kApril5, 1, 1), Record(9, kApril5, 0, 2),
                                      Record(10, kApril5, 0, 3), Record(611, kApril6, 0, -1)};
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  EXPECT_EQ(ListLines(), (QStringList{
                             QStringLiteral("2023/ 4/ 5  9: 0: 7 ALPHA(1)OK"),
                             QString::fromUtf8("2023/ 4/ 5  9: 0: 8 ベータ(2)NG"),
                             QStringLiteral("2023/ 4/ 5  9: 0: 9 ALPHA(1)--"),
                             QStringLiteral("2023/ 4/ 5  9: 0:10 ALPHA(1)"),
                             QStringLiteral("2023/ 4/ 6  9:10:11 ALPHA(1)"),
                         }));
}

TEST_F(LogViewerTest, StepLinesShowEntriesOneToStepCountLessOne) {
  std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(1, kApril5, 0), Record(2, kApril5, 0),
                                Record(3, kApril5, 0)};
  // The counts cover a usual record, one without entries, one that holds only the hidden entry 0,
  // and one of 20 entries. A count of 5 gives four lines and 20 gives nineteen.
  SetMeasuredSteps(log[0], 5);
  SetMeasuredSteps(log[1], 0);
  SetMeasuredSteps(log[2], 1);
  SetMeasuredSteps(log[3], 20);
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();

  ClickRow(0);
  EXPECT_EQ(StepLines(), (QStringList{
                             QStringLiteral(" 1:  11.0( 10.0- 15.0)   3.3( 3.00- 3.60)"),
                             QStringLiteral(" 2:  12.0( 10.0- 15.0)   3.3( 3.00- 3.60)"),
                             QStringLiteral(" 3:  13.0( 10.0- 15.0)   3.3( 3.00- 3.60)"),
                             QStringLiteral(" 4:  14.0( 10.0- 15.0)   3.3( 3.00- 3.60)"),
                         }));
  ClickRow(3);
  // This has to be fatal, because back() on an empty list is undefined.
  ASSERT_EQ(StepLines().size(), 19);
  EXPECT_EQ(StepLines().back(), QStringLiteral("19:  29.0( 10.0- 15.0)   3.3( 3.00- 3.60)"));
  // The nineteen lines of row 3 are still on show here, so an empty list proves that choosing a
  // record without steps clears them.
  ClickRow(1);
  EXPECT_TRUE(StepLines().isEmpty());
  // Row 0 fills the list again. Otherwise it would already be empty from row 1 and the check of
  // row 2 would prove nothing.
  ClickRow(0);
  ClickRow(2);
  EXPECT_TRUE(StepLines().isEmpty());
}

// The lines keep numbering a step by its entry; their tips name it as the editor's step list does, entry
// 4 "step 5", so that an engineer who sees an NG here opens that step in the editor. Entry 0 holds no
// step: its code is named nowhere.
TEST_F(LogViewerTest, TipsNameTheEditorsStepOfALine) {
  std::vector<LogRecord> log = {Record(0, kApril5, 0, 1), Record(1, kApril5, 0, 0)};
  SetMeasuredSteps(log[0], 20);
  SetMeasuredSteps(log[1], 5);
  for (const std::size_t ng : {0u, 1u, 4u, 19u}) log[0].stepResult[ng] = 1;
  log[1].stepResult[0] = 1;
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();

  // The tip that shows with the pointer on a record's line.
  const auto shownTip = [this](int row) {
    QListView* list = recordList();
    const QRect line = list->visualRect(list->model()->index(row, 0));
    QHelpEvent help(QEvent::ToolTip, line.center(), list->viewport()->mapToGlobal(line.center()));
    QCoreApplication::sendEvent(list->viewport(), &help);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return text;
  };
  EXPECT_EQ(shownTip(0), QStringLiteral("NG: step 2, step 5, step 20"));
  EXPECT_EQ(recordList()->model()->index(1, 0).data(Qt::ToolTipRole), QVariant());  // no step NG

  ClickRow(0);
  const auto* steps = control<QListWidget>(LogViewerDialog::kStepList);
  ASSERT_EQ(steps->count(), kLogStepEntries - 1);
  const struct {
    int entry;
    QString line;  // how the line begins: the entry, as ever
    QString tip;
  } cases[] = {
      {1, QStringLiteral(" 1:"), QStringLiteral("step 2: NG")},
      {2, QStringLiteral(" 2:"), QStringLiteral("step 3: OK")},
      {4, QStringLiteral(" 4:"), QStringLiteral("step 5: NG")},
      {19, QStringLiteral("19:"), QStringLiteral("step 20: NG")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const QListWidgetItem* item = steps->item(c.entry - 1);
    EXPECT_TRUE(item->text().startsWith(c.line)) << item->text().toStdString();
    EXPECT_EQ(item->toolTip(), c.tip);
  }
}

TEST_F(LogViewerTest, FilterChangeKeepsTheStepsShownAndClearsTheSelection) {
  std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(1, kApril6, 1)};
  // A step count of 3 gives two lines, for the entries 1 and 2.
  SetMeasuredSteps(log[1], 3);
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  ClickRow(1);
  const QStringList steps = StepLines();
  ASSERT_EQ(steps.size(), 2);
  ASSERT_FALSE(recordList()->selectionModel()->selectedIndexes().isEmpty());

  // This filter removes record 1, the one whose steps are on show, from the list. The steps stay
  // all the same.
  modelFilter()->setCurrentIndex(0);
  EXPECT_EQ(ListLines(), LinesOf(log, {0}));
  EXPECT_EQ(StepLines(), steps);
  // Date item 1 is April 6, whose only record belongs to model slot 1, so together with model item
  // 0 nothing is left to list.
  dateFilter()->setCurrentIndex(1);
  EXPECT_TRUE(ListLines().isEmpty());
  EXPECT_EQ(StepLines(), steps);
  EXPECT_TRUE(recordList()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(LogViewerTest, ReadingTwiceGivesTheSameListWithFiltersBackOnAll) {
  const std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(1, kApril6, 1), Record(2, kApril5, 2)};
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  const QStringList lines = ListLines();
  const QStringList dates = Items(dateFilter());
  const QStringList models = Items(modelFilter());
  modelFilter()->setCurrentIndex(1);
  dateFilter()->setCurrentIndex(1);
  ASSERT_EQ(ListLines().size(), 1);

  Read();
  EXPECT_EQ(ListLines(), lines);
  EXPECT_EQ(lines.size(), 3);
  EXPECT_EQ(Items(dateFilter()), dates);
  EXPECT_EQ(Items(modelFilter()), models);
  EXPECT_EQ(modelFilter()->currentIndex(), 3);
  EXPECT_EQ(dateFilter()->currentIndex(), 2);
  // Each read starts again from the first record, and ends reading it again.
  EXPECT_EQ(simulator_->WithDevice([](sim::SimDevice& d) { return d.logReadPosition(); }), 1);
}

// Records 0 to 49 are from April 5 and 50 to 99 from April 6, and the model slots repeat as 0, 1,
// 2. A read that stops within the first half therefore offers one date only, and a longer one
// offers both.
std::vector<LogRecord> HundredRecords() {
  std::vector<LogRecord> log;
  for (int i = 0; i < 100; ++i) log.push_back(Record(i, i < 50 ? kApril5 : kApril6, i % 3));
  return log;
}

TEST_F(LogViewerTest, CancelledReadKeepsTheRecordsThatArrived) {
  const std::vector<LogRecord> log = HundredRecords();
  ASSERT_NO_FATAL_FAILURE(Open(log));
  // The fake prompts cancel once the progress reaches this value, so exactly records 0 to 59 have
  // arrived.
  prompts_.cancelProgressAt = 60;
  Read();
  EXPECT_EQ(prompts_.progressUpdates.constLast(), QStringLiteral("60/100"));
  const QStringList lines = ListLines();
  ASSERT_EQ(lines.size(), 60);
  EXPECT_EQ(lines.constFirst(), LinesOf(log, {0}).constFirst());
  EXPECT_EQ(lines.constLast(), LinesOf(log, {59}).constFirst());
  // The sixty records reach past record 49, so both dates and the entry for all dates are offered.
  EXPECT_EQ(Items(dateFilter()).size(), 3);
  EXPECT_TRUE(modelFilter()->isEnabled());
  EXPECT_TRUE(saveButton()->isEnabled());
  // The user stopped the read, so unlike a broken one it needs no report.
  EXPECT_TRUE(prompts_.warnings.isEmpty());
}

TEST_F(LogViewerTest, BrokenReadKeepsTheRecordsThatArrivedAndSaysHowMany) {
  const std::vector<LogRecord> log = HundredRecords();
  ASSERT_NO_FATAL_FAILURE(Open(log, sim::ParseSimFault("drop-after=13")));  // selection, count, index, ten records
  Read();
  const QStringList lines = ListLines();
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines.constLast(), LinesOf(log, {9}).constFirst());
  EXPECT_EQ(prompts_.warnings,
            QStringList{QString::fromUtf8("記録 100 件のうち 10 件を読み込みました。装置からの応答が途切れました。")});
  // The filters are built from the records that arrived. The ten kept are all from April 5, and
  // April 6 is not offered although the device holds it.
  EXPECT_EQ(Items(dateFilter()), (QStringList{QStringLiteral("2023/ 4/ 5"), QString::fromUtf8("全日程")}));
  EXPECT_TRUE(saveButton()->isEnabled());
}

// A read position acknowledged and not taken (the device's position was 12), or a log refilled while it
// was read: the list shows what the device holds when the read is proven, never a mixture.
TEST_F(LogViewerTest, ALogReadThatIsNotProvenIsReadAgainBeforeItIsListed) {
  const std::vector<LogRecord> log = HundredRecords();
  for (const char* fault : {"forget=86:1", "refill-log=20:100"}) {
    SCOPED_TRACE(fault);
    ASSERT_NO_FATAL_FAILURE(Open(log, sim::ParseSimFault(fault)));
    simulator_->WithDevice([](sim::SimDevice& d) { d.SetLogReadPosition(12); });
    Read();
    std::vector<LogRecord> now;
    simulator_->WithDevice([&](sim::SimDevice& d) {
      for (std::size_t at = 0; at < d.logImages().size(); at += kLogRecordBytes) {
        now.push_back(DecodeLogRecord(d.logImages().subspan(at).first<kLogRecordBytes>()));
      }
    });
    QStringList lines;
    for (const LogRecord& record : now) lines.append(FromShiftJis(LogListLine(record)));
    EXPECT_EQ(ListLines(), lines);
    EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(control<QLabel>(LogViewerDialog::kReadKind)->text().endsWith(QString::fromUtf8("2 回目）")));
  }
}

TEST_F(LogViewerTest, FaultyDeviceStopsTheReadWithOneReportAndKeepsOnlyWholeRecords) {
  // Transactions of a read: 1 the selected model, 2 the count, 3 the read position, then one per
  // record, and the selected model again.
  struct Case {
    const char* fault;  // a fault of the simulator, or "unplugged": its pseudo-terminal closes
    std::vector<const char*> warnings;
    int kept;  // the leading records listed
  };
  // The three transactions ahead of the records explain the numbers: drop-after=102 leaves 102 - 3
  // = 99 records, and 103 delivers all 100 and loses only the closing query of the selected model.
  // That last case still warns but keeps the whole log.
  const Case cases[] = {
      {"silent", {"装置が応答しません。記録を読み込めませんでした。"}, 0},
      {"unplugged", {"装置が応答しません。記録を読み込めませんでした。"}, 0},
      {"drop-after=1", {"装置から記録の件数を読めませんでした。"}, 0},
      {"drop-after=2", {"error SetUSBTool Rx"}, 0},
      {"short-ack", {"error SetUSBTool Rx"}, 0},
      {"drop-after=3", {"記録 100 件のうち 0 件を読み込みました。装置からの応答が途切れました。"}, 0},
      {"drop-after=102", {"記録 100 件のうち 99 件を読み込みました。装置からの応答が途切れました。"}, 99},
      {"drop-after=103", {"記録 100 件を読み込みましたが、装置が最後の確認に応答しません。"}, 100},
      // Junk behind the selected model's reply: nothing of the line can be trusted.
      {"extra-bytes", {"装置が応答しません。記録を読み込めませんでした。"}, 0},
  };
  const std::vector<LogRecord> log = HundredRecords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The object is overwritten in place because link_ was constructed with it. Without the reset,
    // warnings of earlier cases would pile up in the comparison.
    prompts_ = FakePrompts();
    const bool unplugged = std::string_view(c.fault) == "unplugged";
    ASSERT_NO_FATAL_FAILURE(Open(log, unplugged ? std::nullopt : sim::ParseSimFault(c.fault)));
    // This is not a fault of the simulated device, so Open runs without one, and the
    // pseudo-terminal is destroyed between opening the dialog and reading.
    if (unplugged) simulator_.reset();
    Read();
    QStringList warnings;
    for (const char* warning : c.warnings) warnings.append(QString::fromUtf8(warning));
    EXPECT_EQ(prompts_.warnings, warnings);
    QStringList expected;
    for (int i = 0; i < c.kept; ++i) expected.append(LinesOf(log, {i}));
    EXPECT_EQ(ListLines(), expected);
    // Even after a warning the filters and the save button depend only on whether a record was
    // kept, so 99 records can be filtered and saved as usual.
    EXPECT_EQ(modelFilter()->isEnabled(), c.kept > 0);
    EXPECT_EQ(saveButton()->isEnabled(), c.kept > 0);
    EXPECT_TRUE(control<QPushButton>(LogViewerDialog::kReadButton)->isEnabled()) << "the user may read again";
  }
}

TEST_F(LogViewerTest, ProgressIsShownBeforeTheFirstTransaction) {
  ASSERT_NO_FATAL_FAILURE(Open(HundredRecords(), sim::ParseSimFault("silent")));
  int transactionsWhenShown = -1;
  prompts_.whileShown = [&](const QString& what) {
    if (what.startsWith(QStringLiteral("progress: "))) {
      transactionsWhenShown = simulator_->WithDevice([](sim::SimDevice& d) { return d.transactions(); });
    }
  };
  Read();
  EXPECT_EQ(transactionsWhenShown, 0);
  // Before the count arrives the display says only that work is going on.
  EXPECT_EQ(prompts_.progressUpdates, QStringList{QStringLiteral("0/0")});
  EXPECT_EQ(prompts_.log,
            (QStringList{QString::fromUtf8("progress: 装置から記録を読み込んでいます…"),
                         QString::fromUtf8("warning: 装置が応答しません。記録を読み込めませんでした。")}));
}

TEST_F(LogViewerTest, ReReadThatBringsNoRecordKeepsTheListAndItsFilters) {
  // Transactions of a read: 1 the selected model, 2 the count, 3 the read position, then one per record.
  struct Case {
    const char* what;
    int answeredOfNextRead;  // the device stops answering after this many transactions of the re-read
    const char* warning;
  };
  const Case cases[] = {
      {"selected model lost", 0, "装置が応答しません。記録を読み込めませんでした。"},
      {"count lost", 1, "装置から記録の件数を読めませんでした。"},
      {"read position lost", 2, "error SetUSBTool Rx"},
      {"first record lost", 3, "記録 100 件のうち 0 件を読み込みました。装置からの応答が途切れました。"},
  };
  const std::vector<LogRecord> log = HundredRecords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts_ = FakePrompts();
    OpenInMemory(log);
    prompts_.cancelProgressAt = 60;
    Read();
    prompts_.cancelProgressAt = -1;
    modelFilter()->setCurrentIndex(1);
    dateFilter()->setCurrentIndex(0);
    const QStringList lines = ListLines();
    ASSERT_EQ(lines, LinesOf(log, {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49}));
    const QStringList dates = Items(dateFilter());
    ASSERT_EQ(ReadCountText(), QString::fromUtf8("60 / 100 件を読み込みました"));
    memoryDevice_->SetFault({sim::SimFault::Kind::DropAfter, memoryDevice_->transactions() + c.answeredOfNextRead});

    Read();
    EXPECT_EQ(prompts_.warnings, QStringList{QString::fromUtf8(c.warning)});
    EXPECT_EQ(ListLines(), lines);
    EXPECT_EQ(Items(dateFilter()), dates);
    EXPECT_EQ(modelFilter()->currentIndex(), 1);
    EXPECT_EQ(dateFilter()->currentIndex(), 0);
    EXPECT_TRUE(modelFilter()->isEnabled());
    EXPECT_TRUE(dateFilter()->isEnabled());
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_EQ(ReadCountText(), QString::fromUtf8("60 / 100 件を読み込みました"));
  }
}

TEST_F(LogViewerTest, ShortReadSaysHowManyOfHowManyWhileItsRecordsAreListed) {
  struct Case {
    const char* what;
    std::optional<sim::SimFault> fault;
    int cancelAt;
    const char* readCount;  // the text shown after the read
  };
  // A text appears only when fewer records arrived than the device announced. Of the 13
  // transactions in the broken case three come before the records, which leaves 10, and a whole
  // read leaves the label empty.
  const Case cases[] = {
      {"cancelled", std::nullopt, 60, "60 / 100 件を読み込みました"},
      {"broken", sim::ParseSimFault("drop-after=13"), -1, "10 / 100 件を読み込みました"},
      {"whole", std::nullopt, -1, ""},
  };
  const std::vector<LogRecord> log = HundredRecords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts_ = FakePrompts();
    ASSERT_NO_FATAL_FAILURE(Open(log, c.fault));
    EXPECT_EQ(ReadCountText(), QString());
    prompts_.cancelProgressAt = c.cancelAt;
    Read();
    EXPECT_EQ(ReadCountText(), QString::fromUtf8(c.readCount));
  }

  // A log longer than the viewer holds (a device in memory, which answers at once): the first records
  // are read, and the count says so.
  prompts_ = FakePrompts();
  ASSERT_NO_FATAL_FAILURE(Open({}));
  // The transport below refers to this local record, so the record must outlive its use. The link
  // is attached to the simulator again before the test ends.
  const LogRecordBytes record = EncodeLogRecord(Record(0, kApril5, 0));
  // The first byte of a request selects the reply, and a request with another first byte gets an
  // empty one. The same record is returned however often it is asked for, so no log of 50001
  // records has to be built.
  link_.Attach(std::make_unique<MemoryTransport>([&record](std::span<const std::uint8_t> request) {
                 std::vector<std::uint8_t> reply;
                 if (request[0] == 0x04) reply = {0, 0, 0, 0};
                 if (request[0] == 0x08) reply = {0x51, 0xC3, 0, 0};  // 50001
                 if (request[0] == 0x86) reply.assign(2, 0);
                 if (request[0] == 0x09) reply.assign(record.begin(), record.end());
                 return reply;
               }),
               "memory");
  Read();
  EXPECT_EQ(ReadCountText(), QString::fromUtf8("50000 / 50001 件を読み込みました"));
  // The read stops at the limit of the viewer, one record short of what the device announced.
  EXPECT_EQ(recordList()->model()->rowCount(), kMaxLogRecords);

  // A whole read that follows replaces the short one's records and its count.
  AttachPty(link_, *simulator_);
  simulator_->WithDevice([](sim::SimDevice& d) { d.SetLog(HundredRecords()); });
  simulator_->WithDevice([](sim::SimDevice& d) { d.SetFault({}); });
  // A short read comes first, so that the label is not empty and the whole read after it has a
  // text to remove.
  prompts_.cancelProgressAt = 30;
  Read();
  ASSERT_EQ(ReadCountText(), QString::fromUtf8("30 / 100 件を読み込みました"));
  prompts_.cancelProgressAt = -1;
  Read();
  EXPECT_EQ(ReadCountText(), QString());
  EXPECT_EQ(ListLines().size(), 100);
}

// A CSV line's fields: quoted fields lose their quotes and doubled inner quotes.
QStringList CsvFields(const QString& line) {
  // The list starts with one empty field, to which the characters are added. An empty line thus
  // gives one field, and a comma at the end of a line gives a last empty field, which the expected
  // rows below include.
  QStringList fields(QString{});
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    // The doubled quote has to be tested before the single one, which would otherwise end the
    // quoted part. Inside quotes a"" followed by b becomes a"b, and the index skips the second
    // quote. The bounds check covers a closing quote at the end of the line.
    if (c == u'"' && quoted && i + 1 < line.size() && line[i + 1] == u'"') {
      fields.last() += c;
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
    } else if (c == u',' && !quoted) {
      fields.append(QString{});
    } else {
      fields.last() += c;
    }
  }
  return fields;
}

// Adds a log with differing step data, a temporary folder and SaveTo for the tests of the CSV
// file.
class LogViewerSaveTest : public LogViewerTest {
 protected:
  // Model slot 2 ("G,AMMA") on two dates, among records of other models.
  std::vector<LogRecord> MixedLog() {
    // Slot 2 has records 1, 3 and 4, which the CSV numbers 2, 4 and 5, because its first column
    // counts from one.
    std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(1, kApril5, 2, 0), Record(2, kApril6, 1),
                                  Record(3, kApril6, 2, 1), Record(4, kApril6, 2, 2)};
    SetMeasuredSteps(log[1], 3);
    // With this method the row shows a selection text in place of measured values. Step 1 of the
    // same record keeps its measurements, so one row covers both forms.
    log[1].stepMethod[2] = kCheckOkNgMethod;
    log[1].stepResult[1] = 1;
    log[1].stepResult[2] = 0;
    SetMeasuredSteps(log[4], 2);
    log[4].stepMethod[1] = kCheckOkNgMethod;
    // The code 11 is written as the single digit B, which shows that step codes are hexadecimal.
    log[4].stepResult[1] = 11;
    return log;
  }

  QByteArray SaveTo(const QString& path) {
    // The answer has to be queued before the click, because the dialog asks for the file name
    // while the click is running.
    prompts_.saveFileAnswers.push_back(path);
    saveButton()->click();
    QFile file(path);
    // An empty result means that the file could not be opened or that it holds nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
};

TEST_F(LogViewerSaveTest, SavesTheListedRecordsFieldByField) {
  ASSERT_NO_FATAL_FAILURE(Open(MixedLog()));
  Read();
  modelFilter()->setCurrentIndex(2);
  const QString path = dir_.filePath(QStringLiteral("log.csv"));
  {
    QFile existing(path);  // replaced after the question
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old contents that are longer than nothing\r\n");
  }
  prompts_.yesNoAnswers = {true};
  const QByteArray bytes = SaveTo(path);

  ASSERT_EQ(prompts_.fileRequests.size(), 1u);
  const FileDialogRequest& request = prompts_.fileRequests[0];
  EXPECT_EQ(request.filters, QStringList{QStringLiteral("csv file(*.csv)")});
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("csv"));
  EXPECT_TRUE(request.proposedName.isEmpty());
  EXPECT_EQ(prompts_.log,
            (QStringList{QString::fromUtf8("progress: 装置から記録を読み込んでいます…"), QStringLiteral("save"),
                         QString::fromUtf8("yesno: log.csv は既に存在します。\n上書きしますか?")}));

  ASSERT_TRUE(bytes.endsWith("\r\n"));
  const QStringList lines = QString::fromLatin1(bytes.chopped(2)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);
  const QStringList group = {
      QStringLiteral("step ok/ng code"), QStringLiteral("current"), QStringLiteral(" L"), QStringLiteral(" H"),
      QStringLiteral(" voltage"),        QStringLiteral(" L"),      QStringLiteral(" H")};
  EXPECT_EQ(CsvFields(lines[0]),
            (QStringList{QStringLiteral("no"), QStringLiteral("name"), QStringLiteral("date"), QStringLiteral("time"),
                         QStringLiteral("ok/ng code"), QStringLiteral("state"), QStringLiteral("count"),
                         QStringLiteral("sum"), QStringLiteral("device")} +
             group + group + QStringList{QString{}}));
  // The name holds a comma, so it is quoted; the fields after it stay in their columns.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2,\"G,AMMA\",2023/ 4/ 5,")));
  EXPECT_EQ(CsvFields(lines[1]), (QStringList{QStringLiteral("2"),
                                              QStringLiteral("G,AMMA"),
                                              QStringLiteral("2023/ 4/ 5"),
                                              QStringLiteral(" 9: 0: 1"),
                                              QStringLiteral("00"),
                                              QStringLiteral("OK"),
                                              QStringLiteral("101"),
                                              QStringLiteral("201"),
                                              QStringLiteral("7"),
                                              QStringLiteral("1"),
                                              QStringLiteral("11.0"),
                                              QStringLiteral("10.0"),
                                              QStringLiteral("15.0"),
                                              QStringLiteral("3.30"),
                                              QStringLiteral("3.00"),
                                              QStringLiteral("3.60"),
                                              QStringLiteral("0"),
                                              QStringLiteral(" OK selected"),
                                              QString{},
                                              QString{},
                                              QString{},
                                              QString{},
                                              QString{},
                                              QString{}}));
  EXPECT_EQ(CsvFields(lines[2]),
            (QStringList{QStringLiteral("4"), QStringLiteral("G,AMMA"), QStringLiteral("2023/ 4/ 6"),
                         QStringLiteral(" 9: 0: 3"), QStringLiteral("01"), QStringLiteral("NG"), QStringLiteral("103"),
                         QStringLiteral("203"), QStringLiteral("7"), QString{}}));
  EXPECT_EQ(
      CsvFields(lines[3]),
      (QStringList{QStringLiteral("5"), QStringLiteral("G,AMMA"), QStringLiteral("2023/ 4/ 6"),
                   QStringLiteral(" 9: 0: 4"), QStringLiteral("02"), QStringLiteral("NG"), QStringLiteral("104"),
                   QStringLiteral("204"), QStringLiteral("7"), QStringLiteral("B"), QStringLiteral(" NG selected"),
                   QString{}, QString{}, QString{}, QString{}, QString{}, QString{}}));
}

TEST_F(LogViewerSaveTest, SavesTheRowsOfADateInListOrder) {
  ASSERT_NO_FATAL_FAILURE(Open(MixedLog()));
  Read();
  dateFilter()->setCurrentIndex(1);
  const QByteArray bytes = SaveTo(dir_.filePath(QStringLiteral("april6.csv")));
  QStringList numbers;
  // Latin-1 turns each byte into one character, and no byte of a Shift-JIS kana equals a comma, a
  // quote or a line break, so the name does not disturb the split. mid(1, 3) skips the header and
  // takes the three rows.
  for (const QString& line : QString::fromLatin1(bytes).split(QStringLiteral("\r\n")).mid(1, 3)) {
    numbers.append(CsvFields(line).constFirst());
  }
  EXPECT_EQ(numbers, (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
  // One line break for the header and one for each of the three rows, so no other record was
  // written.
  EXPECT_EQ(bytes.count("\r\n"), 4);
}

TEST_F(LogViewerSaveTest, ModelNameIsWrittenAsItsShiftJisBytes) {
  ASSERT_NO_FATAL_FAILURE(Open(MixedLog()));
  Read();
  modelFilter()->setCurrentIndex(1);
  const QByteArray bytes = SaveTo(dir_.filePath(QStringLiteral("beta.csv")));
  const std::string name = ShiftJis("ベータ");
  // Slot 1 has only record 2, numbered 3 in the file. The bytes between the commas must be the
  // encoded name itself, without quotes and not as UTF-8.
  EXPECT_TRUE(bytes.contains(QByteArray("\r\n3,") + QByteArray::fromStdString(name) + ",2023/ 4/ 6,"));
}

// Whatever the name typed, with the default extension, another one or none, an existing file is replaced
// only when the user says so; いいえ brings the dialog back with that name.
TEST_F(LogViewerSaveTest, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
  ASSERT_NO_FATAL_FAILURE(Open(MixedLog()));
  Read();
  struct Case {
    const char* typed;
    const char* existing;  // the file the name means
  };
  for (const Case& c : {Case{"kept.txt", "kept.txt"}, Case{"kept", "kept.csv"}, Case{"kept.csv", "kept.csv"}}) {
    SCOPED_TRACE(c.typed);
    const QString existing = dir_.filePath(QString::fromUtf8(c.existing));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("theirs");
    file.close();
    const QString question =
        QString::fromUtf8("yesno: %1 は既に存在します。\n上書きしますか?").arg(QString::fromUtf8(c.existing));
    const auto saveAnswering = [&](bool replace) {
      prompts_ = FakePrompts();
      prompts_.saveFileAnswers = {dir_.filePath(QString::fromUtf8(c.typed))};  // the second dialog is cancelled
      prompts_.yesNoAnswers = {replace};
      saveButton()->click();
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      file.close();
      return bytes;
    };

    EXPECT_EQ(saveAnswering(false), QByteArray("theirs"));
    EXPECT_EQ(prompts_.log, (QStringList{QStringLiteral("save"), question, QStringLiteral("save")}));
    ASSERT_EQ(prompts_.fileRequests.size(), 2u);
    EXPECT_EQ(prompts_.fileRequests[1].proposedName, existing);

    EXPECT_TRUE(saveAnswering(true).startsWith("no,name,"));
    EXPECT_EQ(prompts_.log, (QStringList{QStringLiteral("save"), question}));
    EXPECT_TRUE(prompts_.warnings.isEmpty());
  }
}

TEST_F(LogViewerSaveTest, CancelledDialogWritesNothingAndSaysNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(MixedLog()));
  Read();
  saveButton()->click();  // no answer scripted: the dialog is cancelled
  EXPECT_EQ(prompts_.fileRequests.size(), 1u);
  // The folder belongs to this test alone, so any file in it would have been written by the
  // cancelled save.
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
  EXPECT_TRUE(prompts_.warnings.isEmpty());
}

TEST_F(LogViewerSaveTest, FileThatCannotBeWrittenIsReported) {
  ASSERT_NO_FATAL_FAILURE(Open(MixedLog()));
  Read();
  // The folder "missing" does not exist, so the file cannot be created. SaveTo then returns
  // nothing, and the single warning must name the path.
  const QString path = dir_.filePath(QStringLiteral("missing/log.csv"));
  EXPECT_TRUE(SaveTo(path).isEmpty());
  ASSERT_EQ(prompts_.warnings.size(), 1);
  EXPECT_TRUE(prompts_.warnings[0].contains(path)) << prompts_.warnings[0].toStdString();
}

// Each read goes into the inspection archive, here an SQLite file of the test's own.
class LogViewerArchiveTest : public LogViewerTest {
 protected:
  void SetUp() override {
    LogViewerTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    ApplicationSettings().remove(kStoreReadLogKey);
    ApplicationSettings().remove(kReadNewRecordsOnlyKey);
    SetSessionArchiveUrl(url_);
  }
  void TearDown() override {
    SetSessionArchiveUrl({});
    ApplicationSettings().remove(kStoreReadLogKey);
    ApplicationSettings().remove(kReadNewRecordsOnlyKey);
  }
  QCheckBox* storeBox() const { return control<QCheckBox>(LogViewerDialog::kStoreInArchive); }
  QTemporaryDir dir_;
  QString url_ = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("archive.sqlite"));
};

TEST_F(LogViewerArchiveTest, ReadingTwiceStoresEachRecordOnceUnderTheDevicesName) {
  ASSERT_NO_FATAL_FAILURE(Open({Record(0, kApril5, 0), Record(1, kApril5, 1, 1), Record(2, kApril6, 2)}));
  EXPECT_TRUE(storeBox()->isChecked());
  Read();
  // The second read brings the same three records again. The counts below must stay at 3 and not
  // become 6.
  Read();
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(url_, &error);
  ASSERT_TRUE(archive) << error.toStdString();
  EXPECT_EQ(archive->Count({}), 3);
  // The filter on the link's name gives the same count, so all the records were stored under that
  // device.
  ArchiveFilter ofDevice;
  ofDevice.device = FromShiftJis(link_.name());
  EXPECT_EQ(archive->Count(ofDevice), 3);
  // Sorted by record number, the entries come back in the order of the log, so index 1 is the
  // record with result 1 and index 2 the one of model slot 2.
  const auto records = archive->Records({}, {RecordColumn::No, false}, 0);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 3u);
  EXPECT_EQ((*records)[1].record.result, 1);
  EXPECT_EQ((*records)[2].record.modelIndex, 2);
}

// The archive keeps the bytes the device sent: records that differ only in a step count above 20 are
// two records, each with its own bytes.
TEST_F(LogViewerArchiveTest, TheBytesTheDeviceSentAreKept) {
  std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(0, kApril5, 0)};
  log[0].stepCount = 21;
  log[1].stepCount = 25;
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
  QString error;
  const auto kept = SqlOnArchive(url_, QStringLiteral("SELECT record_bytes FROM records ORDER BY id"), {}, &error);
  ASSERT_TRUE(kept) << error.toStdString();
  ASSERT_EQ(kept->size(), 2);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const sim::LogImage sent = sim::MakeLogImage(log[i]);
    EXPECT_EQ((*kept)[static_cast<qsizetype>(i)].toByteArray(),
              QByteArray(reinterpret_cast<const char*>(sent.data()), static_cast<qsizetype>(sent.size())));
  }
}

// The system's list of ports as it would show the simulator's pseudo-terminal were it a USB device with
// a serial number.
class PortWithSerialNumber : public PortCatalog {
 public:
  PortWithSerialNumber(std::string path, std::string serialNumber)
      : path_(std::move(path)), serialNumber_(std::move(serialNumber)) {}
  std::vector<CandidatePort> Ports() const override { return {{"ttyACM0", path_, serialNumber_}}; }
  std::optional<std::vector<SerialDevice>> Devices() const override { return std::vector<SerialDevice>{}; }

 private:
  std::string path_;
  std::string serialNumber_;
};

// Two devices of one name, on ports with different serial numbers, are two devices in the archive: the
// same records read from each are kept for each, under the serial number of the port they came from.
TEST_F(LogViewerArchiveTest, ARecordIsStoredUnderTheSerialNumberOfThePortItWasReadFrom) {
  ASSERT_NO_FATAL_FAILURE(Open({Record(0, kApril5, 0), Record(1, kApril6, 1)}));
  SerialPortOpener opener;
  for (const char* serialNumber : {"SN-7", "SN-8", "SN-7"}) {
    link_.ClosePort();  // the port is opened exclusively
    ASSERT_TRUE(
        ConnectDeviceAt(link_, PortWithSerialNumber(simulator_->path(), serialNumber), opener, simulator_->path()));
    Read();
  }
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(url_, &error);
  ASSERT_TRUE(archive) << error.toStdString();
  const QString name = FromShiftJis(link_.name());
  EXPECT_EQ(archive->Devices(), (std::vector<ArchivedDevice>{ArchivedDevice(name, QStringLiteral("SN-7")),
                                                             ArchivedDevice(name, QStringLiteral("SN-8"))}));
  EXPECT_EQ(archive->Count({}), 4);
  ArchiveFilter first;
  first.device = ArchivedDevice(name, QStringLiteral("SN-7"));
  EXPECT_EQ(archive->Count(first), 2);
}

// With an earlier read in the archive, 読込 asks the device only for the record at the earlier read's
// last position and the new ones, lists exactly what a full read lists, counts only those records in
// its progress and says which read it made; 新しい記録だけ読む turned off makes it a full read again.
TEST_F(LogViewerArchiveTest, AReadAsksOnlyForTheNewRecordsAndListsThemAll) {
  std::vector<LogRecord> log;
  for (int i = 0; i < 30; ++i) log.push_back(Record(i, i < 20 ? kApril5 : kApril6, i % 3));
  ASSERT_NO_FATAL_FAILURE(Open(std::vector<LogRecord>(log.begin(), log.begin() + 25)));
  const QLabel* kind = control<QLabel>(LogViewerDialog::kReadKind);
  Read();
  EXPECT_EQ(kind->text(), QString::fromUtf8("すべての記録を読み込み（履歴にこの装置の前回の読み込みがありません）"));
  simulator_->WithDevice([&](sim::SimDevice& d) { d.AppendLog(std::span(log).subspan(25)); });
  const auto requests = [this] { return simulator_->WithDevice([](sim::SimDevice& d) { return d.transactions(); }); };

  prompts_.progressUpdates.clear();
  int before = requests();
  Read();
  EXPECT_TRUE(prompts_.warnings.isEmpty()) << prompts_.warnings.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(requests() - before, 5 + 5 + 3 + 1)
      << "selection, count, position 23, its two records, 5 new, the count and record 0 again, selection";
  EXPECT_EQ(prompts_.progressUpdates.last(), QStringLiteral("7/7"));
  EXPECT_EQ(kind->text(), QString::fromUtf8("新しい記録だけを読み込み: 装置から 5 件、履歴から 25 件"));
  QStringList all;
  for (int i = 0; i < 30; ++i) all.append(LinesOf(log, {i}));
  EXPECT_EQ(ListLines(), all);
  EXPECT_EQ(Items(dateFilter()).size(), 3) << "both dates and 全日程";

  ApplicationSettings().setValue(kReadNewRecordsOnlyKey, false);
  before = requests();
  Read();
  EXPECT_EQ(requests() - before, 3 + 30 + 3 + 1);
  EXPECT_EQ(kind->text(), QString::fromUtf8("すべての記録を読み込み（新しい記録だけ読む がオフ）"));
  EXPECT_EQ(ListLines(), all);
}

// A read that breaks off stores the records that came, but the device's last read stays the last whole
// one: the next read builds on that.
TEST_F(LogViewerArchiveTest, AReadThatBreaksOffLeavesTheLastReadAsItWas) {
  const std::vector<LogRecord> log = HundredRecords();
  ASSERT_NO_FATAL_FAILURE(Open(std::vector<LogRecord>(log.begin(), log.begin() + 50)));
  Read();
  const ArchivedDevice device(FromShiftJis(link_.name()));
  const auto lastRead = [&] {
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(url_, &error);
    EXPECT_TRUE(archive) << error.toStdString();
    return archive ? archive->LastRead(device).value_or(StoredRead{}).bytes : QByteArray();
  };
  const QByteArray whole = lastRead();
  ASSERT_EQ(whole.size(), 50 * static_cast<qsizetype>(kLogRecordBytes));
  link_.setTimeout(std::chrono::milliseconds(100));
  link_.setWriteTimeout(std::chrono::milliseconds(100));
  // The selection, the count, the position 48 and its two records, then ten of the fifty new ones.
  simulator_->WithDevice([&](sim::SimDevice& d) {
    d.AppendLog(std::span(log).subspan(50));
    d.SetFault(sim::SimFault{sim::SimFault::Kind::DropAfter, d.transactions() + 5 + 10});
  });
  Read();
  EXPECT_EQ(ReadCountText(), QString::fromUtf8("60 / 100 件を読み込みました"));
  EXPECT_EQ(lastRead(), whole);
  QString error;
  EXPECT_EQ(Archive::Open(url_, &error)->Count({}), 60) << "the records that came are stored";
}

TEST_F(LogViewerArchiveTest, UntickedBoxStoresNothingAndIsRemembered) {
  ASSERT_NO_FATAL_FAILURE(Open({Record(0, kApril5, 0), Record(1, kApril5, 1)}));
  // The box starts ticked, so one click unticks it.
  storeBox()->click();
  Read();
  EXPECT_EQ(ListLines().size(), 2);
  // The archive file is created only when something is to be stored, so with the box unticked it
  // must not exist at all.
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("archive.sqlite"))));
  // The next viewer starts unticked.
  LogViewerDialog again(nullptr, link_, ThreeModels(), prompts_);
  EXPECT_FALSE(again.controls().get<QCheckBox>(LogViewerDialog::kStoreInArchive)->isChecked());
}

TEST_F(LogViewerArchiveTest, ArchiveThatCannotBeOpenedIsReportedOnceAndTheRecordsStay) {
  // A file where the archive's folder should be.
  QFile blocker(dir_.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Replaces the address set by SetUp before the dialog opens. Since "file" is a plain file, no
  // archive can be created below it.
  SetSessionArchiveUrl(QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("file/archive.sqlite")));
  const std::vector<LogRecord> log = {Record(0, kApril5, 0), Record(1, kApril6, 1)};
  ASSERT_NO_FATAL_FAILURE(Open(log));
  Read();
  // The failure is reported once for the whole read and not once for each of the two records. The
  // list and the save button work as if the archive had taken them.
  EXPECT_EQ(prompts_.warnings.size(), 1);
  EXPECT_EQ(ListLines(), LinesOf(log, {0, 1}));
  EXPECT_TRUE(saveButton()->isEnabled());
}

}  // namespace
}  // namespace vordane::test
