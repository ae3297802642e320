#include "app/screen_fit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include "editor/editor_view.h"
#include "tests/app/shell_fixture.h"

namespace vordane::test {
namespace {

// The scroll area shows or hides its bars through queued calls once its size has changed.
void FitAndSettle(MainWindow& frame, const QRect& available) {
  frame.FitWithin(available);
  QCoreApplication::processEvents();
}

TEST(FittedViewport, ShowsAsMuchOfTheFormAsFitsWithTheScrollBarsItNeeds) {
  constexpr int kBar = 16;
  struct Case {
    QSize room;
    QSize expected;
  } const cases[] = {
      {{2000, 2000}, {800, 600}},  // fits: the form's own size
      {{800, 600}, {800, 600}},    // fits exactly
      {{1000, 500}, {816, 500}},   // too tall: a vertical bar beside it
      {{700, 1000}, {700, 616}},   // too wide: a horizontal bar beneath it
      {{700, 500}, {700, 500}},    // both
      {{810, 500}, {810, 500}},    // too tall, and the vertical bar makes it too wide
      {{700, 610}, {700, 610}},    // too wide, and the horizontal bar makes it too tall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.room.width() << "x" << c.room.height());
    EXPECT_EQ(FittedViewport({800, 600}, c.room, kBar), c.expected);
  }
}

TEST_F(ShellTest, MainWindowFitsTheScreenAndScrollsTheFormOnlyWhenTooSmall) {
  Start();
  QScrollArea* area = frame().findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  QWidget& form = *app_->view();
  const QSize formSize = form.size();

  FitAndSettle(frame(), QRect(0, 0, 1920, 1040));
  EXPECT_EQ(area->viewport()->size(), formSize);
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
  const QSize roomy = frame().size();
  EXPECT_GT(roomy.height(), formSize.height());

  // A 1366 x 768 laptop screen less its panel.
  const QRect laptop(0, 32, 1366, 736);
  FitAndSettle(frame(), laptop);
  EXPECT_LT(frame().height(), roomy.height());
  EXPECT_LE(frame().frameGeometry().height(), laptop.height());
  EXPECT_TRUE(laptop.contains(frame().frameGeometry().topLeft()));
  EXPECT_EQ(frame().minimumSize(), frame().maximumSize());
  // The whole form is reachable, and its width is shown whole beside the scroll bar.
  EXPECT_EQ(area->verticalScrollBar()->maximum(), formSize.height() - area->viewport()->height());
  EXPECT_EQ(area->viewport()->width(), formSize.width());
  EXPECT_EQ(form.size(), formSize);

  FitAndSettle(frame(), QRect(0, 0, 1920, 1040));
  EXPECT_EQ(frame().size(), roomy);
}

// A 1366 x 768 laptop with Windows' task bar (40 pixels at 100 %), at 100 % and at 125 % scaling (1093 x
// 614 pixels for the program), and with a Linux panel: the window fits, every menu, button and pane
// shows, and every part of the form can be scrolled to.
TEST_F(ShellTest, MainWindowFitsALaptopScreenAtEachScalingWithNothingCut) {
  Start();
  QScrollArea* area = frame().findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  const QSize formSize = app_->view()->size();
  struct Case {
    const char* what;
    QRect available;
  } const cases[] = {
      {"100 %, task bar below", QRect(0, 0, 1366, 728)},
      {"125 %, task bar below", QRect(0, 0, 1093, 574)},
      {"125 %, task bar at the left", QRect(40, 0, 1053, 614)},
      {"a Linux panel above", QRect(0, 32, 1366, 736)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FitAndSettle(frame(), c.available);
    EXPECT_TRUE(c.available.contains(frame().frameGeometry()))
        << frame().frameGeometry().width() << "x" << frame().frameGeometry().height();
    EXPECT_EQ(area->verticalScrollBar()->maximum(), std::max(0, formSize.height() - area->viewport()->height()));
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), std::max(0, formSize.width() - area->viewport()->width()));
    for (QAction* menu : frame().menuBar()->actions()) {
      EXPECT_TRUE(frame().menuBar()->rect().contains(frame().menuBar()->actionGeometry(menu)))
          << menu->text().toStdString();
    }
    for (QAction* button : frame().toolBar()->actions()) {
      if (button->isSeparator()) continue;
      EXPECT_TRUE(frame().toolBar()->widgetForAction(button)->isVisible()) << button->text().toStdString();
    }
    for (QLabel* pane : frame().statusBar()->findChildren<QLabel*>()) {
      if (!pane->isVisible()) continue;
      EXPECT_LE(pane->geometry().right(), frame().statusBar()->width()) << pane->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace vordane::test
