#include "device/trace_file.h"

namespace vordane {

// Windows has no descriptor of a folder to create the file through: the C library's own open.
std::FILE* OpenTraceFile(const std::string& path) { return std::fopen(path.c_str(), "w"); }

}  // namespace vordane
