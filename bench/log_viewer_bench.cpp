// The log viewer holding 50,000 records (the simulator's generated log, read over a pseudo-terminal),
// shown offscreen: the time a filter change takes to rebuild and repaint the record list against one
// frame, and the viewer's memory against its budget above the size before it opened. Prints one line
// per budget; exits 1 when one is over.
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

#include "ui/form_fonts.h"
#include "ui/prompts.h"
#include "bench/budget.h"
#include "bench/widget_bench_support.h"
#include "device/discovery.h"
#include "device/qt_port_catalog.h"
#include "device/serial_port_transport.h"
#include "logviewer/log_viewer_dialog.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"

namespace {

constexpr int kRecords = 50000;
constexpr double kFrameBudgetMs = 16.0;
constexpr double kMemoryBudgetMiB = 64.0;

using Clock = std::chrono::steady_clock;

// One filter change as the user makes it, until the list has been laid out and painted.
double FilterChangeMs(QComboBox& filter, int item, QListView& list) {
  const auto start = Clock::now();
  filter.setCurrentIndex(item);
  QApplication::processEvents();  // the view's posted layout
  list.repaint();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf
  vordane::InstallJapaneseFonts();

  const vordane::SpecSet models = vordane::sim::DefaultModels();
  vordane::sim::SimDevice device;
  device.SetLog(vordane::sim::GenerateLog(models, kRecords, 1));
  const auto simulator = vordane::sim::PtySimulator::Start(std::move(device));
  if (!simulator) return 2;
  vordane::bench::BenchPrompts prompts("log_viewer");
  vordane::DeviceLink link(prompts);
  vordane::SerialPortOpener opener;
  if (!vordane::ConnectDeviceAt(link, vordane::QtPortCatalog(), opener, simulator->path())) return 2;

  const double idleMiB = vordane::bench::ResidentMiB();
  double viewerMiB = 0;
  std::vector<double> allRowsMs;  // changes back to a list of every record
  std::vector<double> changeMs;   // every change
  int listed = 0;
  {
    vordane::LogViewerDialog dialog(nullptr, link, models, prompts);
    dialog.show();
    dialog.controls().get<QPushButton>(vordane::LogViewerDialog::kReadButton)->click();
    auto& list = *dialog.controls().get<QListView>(vordane::LogViewerDialog::kRecordList);
    auto& modelFilter = *dialog.controls().get<QComboBox>(vordane::LogViewerDialog::kModelFilter);
    auto& dateFilter = *dialog.controls().get<QComboBox>(vordane::LogViewerDialog::kDateFilter);
    QApplication::processEvents();
    listed = list.model()->rowCount();
    if (prompts.warnings > 0 || listed != kRecords || dateFilter.count() < 2) {
      std::fprintf(stderr, "log_viewer: the read listed %d of %d records\n", listed, kRecords);
      return 2;
    }

    // Each model, then all models again; some dates, then all dates again.
    const int allModels = modelFilter.count() - 1;
    for (int round = 0; round < 3; ++round) {
      for (int item = 0; item < allModels; ++item) {
        changeMs.push_back(FilterChangeMs(modelFilter, item, list));
        changeMs.push_back(FilterChangeMs(modelFilter, allModels, list));
        allRowsMs.push_back(changeMs.back());
      }
      const int allDates = dateFilter.count() - 1;
      for (int item = 0; item < allDates; item += std::max(1, allDates / 20)) {
        changeMs.push_back(FilterChangeMs(dateFilter, item, list));
        changeMs.push_back(FilterChangeMs(dateFilter, allDates, list));
        allRowsMs.push_back(changeMs.back());
      }
    }
    // The last change listed every record: the view must have laid all of them out.
    if (list.model()->rowCount() != kRecords || list.verticalScrollBar()->maximum() < kRecords / 2) {
      std::fprintf(stderr, "log_viewer: the list was not laid out within the change\n");
      return 2;
    }
    viewerMiB = vordane::bench::ResidentMiB() - idleMiB;
  }

  const double median = vordane::bench::Median(allRowsMs);
  const double worst = *std::max_element(changeMs.begin(), changeMs.end());
  std::printf("log_viewer: %d records held, %zu filter changes\n", listed, changeMs.size());
  std::printf("  filter change, rebuild + repaint  %7.2f ms median back to all rows, %7.2f ms worst\n", median, worst);
  std::printf("  viewer memory above idle          %7.1f MiB\n", viewerMiB);
  const bool frameOk = vordane::bench::ReportBudget("filter-change", median, kFrameBudgetMs, "ms");
  const bool memoryOk = vordane::bench::ReportBudget("viewer-memory-above-idle", viewerMiB, kMemoryBudgetMiB, "MiB");
  return frameOk && memoryOk ? 0 : 1;
}
