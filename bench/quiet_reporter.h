#pragma once
// What the device benchmarks report through: warnings go to stderr and every question is answered yes,
// so a run never waits for a person.

#include <cstdio>
#include <string>

#include "device/reporter.h"

namespace vordane::bench {

class QuietReporter : public Reporter {
 public:
  void Warn(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
  bool ConfirmOkCancel(const std::string&) override { return true; }
};

}  // namespace vordane::bench
