// The reference for the start-up benchmark: the smallest Qt Widgets program, one label in a window,
// ending as soon as its window is shown and its event loop idle.
#include <QApplication>
#include <QLabel>

#include "bench/startup_idle.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel window(QStringLiteral("Hello"));
  window.show();
  vordane::bench::IdleReporter idle(window);
  return QApplication::exec();
}
