/*
 * Compares the process environment with a list compiled in as NAME=VALUE lines, and goes on after
 * a mismatch so that one run reports them all.
 */
#include "tests/support/test_environment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vordane::test {

bool HasTestEnvironment() {
  bool complete = true;
  std::string_view entries = VORDANE_TEST_ENVIRONMENT;  // NAME=VALUE lines
  while (!entries.empty()) {
    const std::string_view entry = entries.substr(0, entries.find('\n'));
    // The last line may have no newline; without the min, remove_prefix would go past the end,
    // which is undefined.
    entries.remove_prefix(std::min(entries.size(), entry.size() + 1));
    const std::size_t equals = entry.find('=');
    const std::string name(entry.substr(0, equals));
    const char* value = std::getenv(name.c_str());
    if (!value || entry.substr(equals + 1) != value) {
      std::fprintf(stderr, "test environment: %s is %s, not \"%.*s\" (run the tests through ctest)\n", name.c_str(),
                   value ? "set otherwise" : "missing", static_cast<int>(entry.size() - equals - 1),
                   entry.data() + equals + 1);
      complete = false;
    }
  }
  return complete;
}

}  // namespace vordane::test
