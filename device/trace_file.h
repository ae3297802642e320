#pragma once
// The file a `--trace` goes to, opened the way the platform allows.

#include <cstdio>
#include <string>

namespace vordane {

// A stream for writing the trace to `path`, or null with errno set.
std::FILE* OpenTraceFile(const std::string& path);

}  // namespace vordane
