// The history window over an archive of 1,000,000 records (an SQLite file, the default): a filter
// change until the table's first screen is painted, the yield-by-day chart for a filter, and the
// window's memory above the size before it opened. Prints one line per budget; exits 1 when one is over.
// Filling the archive takes about a minute: VORDANE_BENCH_HISTORY_ARCHIVE=FILE keeps it in FILE for the
// next run (filled when FILE is missing). VORDANE_BENCH_HISTORY_URL=postgresql://... runs it on that
// server instead, over 5,000,000 records (filled when it holds none).
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

#include "ui/form_fonts.h"
#include "ui/prompts.h"
#include "bench/budget.h"
#include "bench/widget_bench_support.h"
#include "history/history_charts.h"
#include "history/history_record_model.h"
#include "history/history_window.h"
#include "archive/archive.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"

namespace {

constexpr int kSqliteRecords = 1000000;
constexpr int kServerRecords = 5000000;
constexpr int kChunk = 50000;  // generated and stored a part at a time, so that the bench itself stays small
constexpr double kFirstScreenBudgetMs = 50.0;
constexpr double kDayChartBudgetMs = 250.0;
constexpr double kMemoryBudgetMiB = 100.0;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool FillArchive(const QString& url, int records) {
  QString error;
  const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(url, &error);
  if (!archive) {
    std::fprintf(stderr, "history_window: %s\n", error.toUtf8().constData());
    return false;
  }
  const vordane::SpecSet models = vordane::sim::DefaultModels();
  for (int stored = 0, seed = 1; stored < records; stored += kChunk, ++seed) {
    const QString device = QStringLiteral("LINE-%1").arg(seed % 4 + 1);
    const vordane::StoreOutcome outcome =
        archive->Store(device, vordane::sim::GenerateLog(models, kChunk, static_cast<std::uint32_t>(seed)));
    if (!outcome.ok) {
      std::fprintf(stderr, "history_window: %s\n", outcome.error.toUtf8().constData());
      return false;
    }
  }
  return archive->Count({}).value_or(0) > records / 2;
}

bool HoldsRecords(const QString& url) {
  QString error;
  const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(url, &error);
  return archive && archive->Count({}).value_or(0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf
  vordane::InstallJapaneseFonts();
  const QTemporaryDir dir;
  const QString keep = qEnvironmentVariable("VORDANE_BENCH_HISTORY_ARCHIVE");
  const QString server = qEnvironmentVariable("VORDANE_BENCH_HISTORY_URL");
  const QString url = !server.isEmpty() ? server
                                        : QStringLiteral("sqlite:") +
                                              (keep.isEmpty() ? dir.filePath(QStringLiteral("archive.sqlite")) : keep);
  if (server.isEmpty() ? !QFile::exists(keep) && !FillArchive(url, kSqliteRecords)
                       : !HoldsRecords(url) && !FillArchive(url, kServerRecords))
    return 2;

  vordane::bench::BenchPrompts prompts("history_window");
  const double idleMiB = vordane::bench::ResidentMiB();
  std::vector<double> screenMs;
  std::vector<double> chartMs;
  std::vector<double> allChartsMs;
  double endMs = 0;
  double middleMs = 0;
  double countMs = 0;
  int rowsHeld = 0;
  double windowMiB = 0;
  qint64 total = 0;
  {
    const auto opening = Clock::now();
    const std::unique_ptr<vordane::HistoryWindow> window = vordane::HistoryWindow::Open(url, prompts);
    if (!window) return 2;
    window->show();
    QApplication::processEvents();
    const double openMs = MsSince(opening);
    QComboBox& models = *window->modelFilter();
    QComboBox& devices = *window->deviceFilter();
    QTableView& table = *window->records();
    QString error;
    const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(url, &error);
    if (!archive || models.count() < 3 || devices.count() < 3) return 2;
    total = archive->Count({}).value_or(0);
    for (int round = 0; round < 3; ++round) {
      for (int item = 0; item < models.count(); item += 3) {
        // A change as the user makes it, until the table's first screen is painted; the charts follow.
        const auto start = Clock::now();
        models.setCurrentIndex(item);
        table.repaint();
        screenMs.push_back(MsSince(start));
        if (window->recordModel()->rowCount() == 0) return 2;  // every filter here has records
        const auto chartsStart = Clock::now();
        QApplication::processEvents();
        if (window->chartsPending()) return 2;
        allChartsMs.push_back(MsSince(chartsStart));
        // The day chart's query for the same filter, as the chart asks it.
        const auto chartStart = Clock::now();
        if (!archive->YieldByDay(window->CurrentFilter())) return 2;
        chartMs.push_back(MsSince(chartStart));
      }
      devices.setCurrentIndex(round % (devices.count() - 1) + 1);
      QApplication::processEvents();
    }
    // Every record: Ctrl+End to the painted last screen, then the scroll bar dragged to the middle, the
    // deepest page there is (read by an offset of half the records).
    models.setCurrentIndex(0);
    devices.setCurrentIndex(0);
    QApplication::processEvents();
    const auto countStart = Clock::now();
    if (archive->Count({}).value_or(-1) != total) return 2;
    countMs = MsSince(countStart);
    const auto endStart = Clock::now();
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&table, &ctrlEnd);
    table.repaint();
    endMs = MsSince(endStart);
    QApplication::processEvents();
    if (table.currentIndex().row() != total - 1) return 2;
    const auto middleStart = Clock::now();
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum() / 2);
    table.repaint();
    middleMs = MsSince(middleStart);
    QApplication::processEvents();
    rowsHeld = window->recordModel()->rowsHeld();
    windowMiB = vordane::bench::ResidentMiB() - idleMiB;
    std::printf("history_window: %lld records, opened in %.1f ms, %zu filter changes\n", static_cast<long long>(total),
                openMs, screenMs.size());
  }
  if (prompts.warnings > 0) return 2;

  const double screen = vordane::bench::Median(screenMs);
  const double chart = vordane::bench::Median(chartMs);
  std::printf("  filter change to the painted first screen  %8.2f ms median, %8.2f ms worst\n", screen,
              *std::max_element(screenMs.begin(), screenMs.end()));
  std::printf("  yield-by-day query                          %8.2f ms median\n", chart);
  std::printf("  all charts after a change                   %8.2f ms median\n", vordane::bench::Median(allChartsMs));
  std::printf("  count of every record                       %8.2f ms\n", countMs);
  std::printf("  Ctrl+End to the painted last screen         %8.2f ms\n", endMs);
  std::printf("  scroll bar to the middle, painted           %8.2f ms\n", middleMs);
  std::printf("  records held by the table                   %8d\n", rowsHeld);
  std::printf("  window memory above idle                    %8.1f MiB\n", windowMiB);
  const bool screenOk = vordane::bench::ReportBudget("history-first-screen", screen, kFirstScreenBudgetMs, "ms");
  const bool chartOk = vordane::bench::ReportBudget("history-day-chart", chart, kDayChartBudgetMs, "ms");
  const bool memoryOk = vordane::bench::ReportBudget("history-memory-above-idle", windowMiB, kMemoryBudgetMiB, "MiB");
  return screenOk && chartOk && memoryOk ? 0 : 1;
}
