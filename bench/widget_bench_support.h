#pragma once
// What the widget benchmarks share: prompts that print a warning instead of waiting for an answer
// nobody gives, and the process's resident memory.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "ui/prompts.h"

namespace vordane::bench {

// The real dialogs, but a message is printed (after `name`) instead of waiting for an answer.
class BenchPrompts : public WidgetPrompts {
 public:
  explicit BenchPrompts(std::string name) : name_(std::move(name)) {}
  int warnings = 0;

 protected:
  void DoShowWarning(QWidget*, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), text.toStdString().c_str());
    ++warnings;
  }

 private:
  std::string name_;
};

inline double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace vordane::bench
