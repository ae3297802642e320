// The log viewer opens at its template's size and grows: its lists take the room, and every line of
// the record list shows its date and its result whatever the font's width, the model's name giving
// way. The device is simulated in memory, so that this runs under Wine as well.
#include <QListView>
#include <QListWidget>
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "logviewer/log_line_delegate.h"
#include "logviewer/log_list_model.h"
#include "logviewer/log_viewer_dialog.h"
#include "sim/sim_device.h"
#include "tests/device/device_test_support.h"
#include "tests/support/fake_prompts.h"
#include "text/shift_jis.h"
#include "ui/settings_keys.h"

namespace vordane::test {
namespace {

// Fifteen bytes, as long as a name may be.
const char* const kLongNames[] = {"パイロット灯 赤", "LED-ABCDEFGHIJK"};

// Forty lines, each with every date and time field but the seconds at two digits. Even rows carry
// the first name, model index 19 and result 0; odd rows the second name, index 18 and result 1.
// The viewer shows the index plus one, so the lines end in (20)OK and (19)NG, which the test below
// tells apart by the row's parity.
std::vector<LogRecord> LongNamedLog() {
  std::vector<LogRecord> log;
  for (int no = 0; no < 40; ++no) {
    LogRecord record;
    // The year is held as an offset from 1980: 43 here is shown as 2023.
    record.year = 2023 - 1980;
    record.month = 12;
    record.day = 31;
    record.hour = 23;
    record.minute = 59;
    record.second = static_cast<std::int16_t>(no % 60);
    record.no = no;
    record.modelIndex = 19 - no % 2;
    record.result = no % 2;
    const std::string name = *ToShiftJis(QString::fromUtf8(kLongNames[no % 2]));
    // The copy has no length check of its own, so a name added to kLongNames must fit the record's
    // name field once it is in Shift-JIS.
    std::copy(name.begin(), name.end(), record.modelName.begin());
    log.push_back(record);
  }
  return log;
}

// Members are destroyed in reverse order, so the dialog goes before the link, the device and the
// prompts it works with. prompts_ must stay declared ahead of link_, which is constructed from it.
class LogViewerSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both settings are fixed before the dialog is built, so that what an earlier test or run left
    // in them cannot decide how it starts.
    ApplicationSettings().setValue(kStoreReadLogKey, false);
    ApplicationSettings().setValue(kReadNewRecordsOnlyKey, false);
    device_.SetLog(LongNamedLog());
    AttachSimulated(link_, device_);
    dialog_ = std::make_unique<LogViewerDialog>(nullptr, link_, SpecSet{}, prompts_);
    dialog_->show();
  }
  void TearDown() override {
    ApplicationSettings().remove(kStoreReadLogKey);
    ApplicationSettings().remove(kReadNewRecordsOnlyKey);
  }

  QWidget* control(int id) const { return dialog_->controls().widget(id); }
  QListView* recordList() const { return dialog_->controls().get<QListView>(LogViewerDialog::kRecordList); }

  FakePrompts prompts_;
  sim::SimDevice device_;
  DeviceLink link_{prompts_};
  std::unique_ptr<LogViewerDialog> dialog_;
};

TEST_F(LogViewerSizeTest, OpensAtTheTemplatesSizeAndItsListsGrowWithIt) {
  const QSize least = dialog_->controls().size();
  EXPECT_EQ(dialog_->size(), least);
  EXPECT_EQ(dialog_->minimumSize(), least);
  EXPECT_GT(dialog_->maximumWidth(), least.width());
  EXPECT_TRUE(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint);
  const QRect records = control(LogViewerDialog::kRecordList)->geometry();
  const QRect steps = control(LogViewerDialog::kStepList)->geometry();
  const QRect store = control(LogViewerDialog::kStoreInArchive)->geometry();
  const QRect read = control(LogViewerDialog::kReadButton)->geometry();

  dialog_->resize(least + QSize(300, 200));
  // The 300 extra pixels of width are shared evenly. The record list's right edge moves by 150;
  // the step list's left edge moves by 150 and its right edge by 300, so it too is 150 wider. Both
  // take the whole 200 of height.
  EXPECT_EQ(control(LogViewerDialog::kRecordList)->geometry(), records.adjusted(0, 0, 150, 200));
  EXPECT_EQ(control(LogViewerDialog::kStepList)->geometry(), steps.adjusted(150, 0, 300, 200));
  EXPECT_EQ(control(LogViewerDialog::kStoreInArchive)->geometry(), store.translated(0, 200));
  EXPECT_EQ(control(LogViewerDialog::kReadButton)->geometry(), read);

  // Back at the least size the lists must have exactly their first rectangles: resizing leaves no
  // drift behind.
  dialog_->resize(least);
  EXPECT_EQ(control(LogViewerDialog::kRecordList)->geometry(), records);
  EXPECT_EQ(control(LogViewerDialog::kStepList)->geometry(), steps);
}

TEST_F(LogViewerSizeTest, EveryLineShowsItsDateAndResultWhateverTheFontsWidth) {
  // The rows are counted right after the click, so the whole read has to end before click()
  // returns.
  dialog_->controls().get<QPushButton>(LogViewerDialog::kReadButton)->click();
  QListView* list = recordList();
  ASSERT_EQ(list->model()->rowCount(), 40);
  const auto* delegate = dynamic_cast<const LogLineDelegate*>(list->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  QFont wide = list->font();
  wide.setPointSizeF(wide.pointSizeF() * 1.6);
  struct Case {
    const char* what;
    QFont font;
    int widerBy;
  } const cases[] = {
      {"the template's font and size", list->font(), 0},
      {"a font 1.6 times as wide", wide, 0},
      {"a font 1.6 times as wide, the dialog wider", wide, 400},
  };
  bool cut = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->setFont(c.font);
    dialog_->resize(dialog_->controls().size() + QSize(c.widerBy, 0));
    // Lays the rows out at once, so that the rectangles asked for below belong to this font and
    // width.
    list->doItemsLayout();
    for (int row = 0; row < 40; ++row) {
      const QModelIndex index = list->model()->index(row, 0);
      QStyleOptionViewItem option;
      // initFrom sets the rectangle and the metrics from the viewport and leaves the item's font
      // alone, so the row's own values have to be assigned after it.
      option.initFrom(list->viewport());
      option.widget = list;
      option.font = c.font;
      option.fontMetrics = QFontMetrics(c.font);
      option.rect = list->visualRect(index);
      EXPECT_LE(option.rect.right(), list->viewport()->width());  // the row ends where the list does
      const QString whole = index.data().toString();
      const QString shown = delegate->ShownText(option, index);
      // The prefix stops before the seconds, which differ from row to row.
      EXPECT_TRUE(shown.startsWith(QStringLiteral("2023/12/31 23:59:"))) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith(row % 2 == 0 ? QStringLiteral("(20)OK") : QStringLiteral("(19)NG")))
          << shown.toStdString();
      EXPECT_LE(option.fontMetrics.horizontalAdvance(shown), option.rect.width());
      cut = cut || shown != whole;
    }
  }
  EXPECT_TRUE(cut);  // at least one case was too narrow for the whole line
}

TEST(FittedLogLine, TheNameGivesWayBeforeTheDateAndTheResult) {
  const QFont font;
  const QFontMetrics metrics(font);
  const QStringList parts = {QStringLiteral("2023/ 4/ 5  9: 0: 7 "), QString::fromUtf8("パイロット灯 赤"),
                             QStringLiteral("(12)NG")};
  const QString whole = parts.join(QString());
  const int all = metrics.horizontalAdvance(whole);
  const int ends = metrics.horizontalAdvance(parts[0] + parts[2]);
  // A width that is exactly enough cuts nothing.
  EXPECT_EQ(FittedLogLine(parts, metrics, all), whole);
  // One pixel too few, about half the name's room, and room for little more than the ellipsis. If
  // the whole line took 300 pixels, the two ends 200 and the ellipsis 10, the widths would be 299,
  // 250 and 211.
  for (const int width : {all - 1, (all + ends) / 2, ends + metrics.horizontalAdvance(QStringLiteral("…")) + 1}) {
    SCOPED_TRACE(width);
    const QString fitted = FittedLogLine(parts, metrics, width);
    EXPECT_TRUE(fitted.startsWith(parts[0]));
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("…(12)NG"))) << fitted.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(fitted), width);
  }
}

}  // namespace
}  // namespace vordane::test
