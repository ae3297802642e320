#pragma once
// The one line each benchmark prints per budget, in a form that scripts/bench gathers from all of them:
//   budget <name>: <figure> <unit> (budget <limit> <unit>) ok|over
// Numbers are written without the locale (QApplication sets it from the environment).

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vordane::bench {

// Prints the line; true when the figure is within the limit.
inline bool ReportBudget(std::string_view name, double figure, double limit, std::string_view unit) {
  char figureText[32];
  char limitText[32];
  *std::to_chars(figureText, figureText + sizeof figureText - 1, figure, std::chars_format::fixed, 2).ptr = '\0';
  *std::to_chars(limitText, limitText + sizeof limitText - 1, limit, std::chars_format::general).ptr = '\0';
  const bool ok = figure <= limit;
  const std::string line = "budget " + std::string(name) + ": " + figureText + " " + std::string(unit) + " (budget " +
                           limitText + " " + std::string(unit) + ") " + (ok ? "ok" : "over") + "\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  return ok;
}

// The middle of the figures (the upper middle of an even count): one slow run on a busy machine does
// not move it.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace vordane::bench
