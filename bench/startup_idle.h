#pragma once
// For the two programs that bench_startup starts: once the main window has been exposed (and so painted)
// and the event loop then has nothing left to do, prints the monotonic clock in nanoseconds on one line
// and quits. The clock is the system's, so the starting process can subtract its own reading from it.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>

namespace vordane::bench {

class IdleReporter : public QObject {
 public:
  // Call after the window has been shown.
  explicit IdleReporter(QWidget& window) { window.windowHandle()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !exposed_) {
      exposed_ = true;
      connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
              &IdleReporter::Report, Qt::SingleShotConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void Report() {
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    std::printf("%lld\n", static_cast<long long>(now.count()));
    std::fflush(stdout);
    QCoreApplication::quit();
  }

  bool exposed_ = false;
};

}  // namespace vordane::bench
