// The chart module as the history window loads it: found after the places that fail, and where none
// holds it, the reason that the window then shows in place of its charts.
#include <QChartView>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "history/chart_drawing.h"

namespace vordane::test {
namespace {

TEST(ChartDrawingTest, LoadsTheFirstModuleFoundAndTellsWhyWhereNoneIs) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("missing.so"));
  const QString notAModule = dir.filePath(QStringLiteral("text.so"));
  QFile text(notAModule);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a library\n");
  text.close();

  QString error;
  EXPECT_EQ(LoadChartDrawingFrom({missing}, &error), nullptr);
  EXPECT_EQ(error, missing + QString::fromUtf8(" が見つかりません"));
  EXPECT_EQ(LoadChartDrawingFrom({missing, notAModule}, &error), nullptr);
  EXPECT_TRUE(error.contains(notAModule)) << error.toStdString();  // the loader's own reason

  error.clear();
  const ChartDrawing* drawing =
      LoadChartDrawingFrom({missing, notAModule, QStringLiteral(VORDANE_CHART_MODULE_BUILT)}, &error);
  ASSERT_NE(drawing, nullptr);
  EXPECT_TRUE(error.isEmpty());
  const std::unique_ptr<QWidget> view(drawing->NewView());
  auto* chartView = qobject_cast<QChartView*>(view.get());
  ASSERT_NE(chartView, nullptr);
  BarChart chart;
  chart.title = QStringLiteral("days");
  chart.categories = {QStringLiteral("a"), QStringLiteral("b")};
  chart.sets = {{QStringLiteral("OK"), Qt::green, {3, 4}}};
  drawing->Draw(*view, chart);
  EXPECT_EQ(chartView->chart()->title(), QStringLiteral("days"));
  EXPECT_EQ(chartView->chart()->series().size(), 1);
}

}  // namespace
}  // namespace vordane::test
