#pragma once
// A plausible device log, the same for the same seed on every machine: inspections on working days over
// several months, production lots of every model, mostly OK with some NG and some interrupted ("--"),
// measured values near the models' limits and the operator's OK/NG at the visual-check steps.

#include <cstdint>
#include <vector>

#include "device/log_record.h"
#include "specset/spec_set.h"

namespace vordane::sim {

std::vector<LogRecord> GenerateLog(const SpecSet& models, int recordCount, std::uint32_t seed);

}  // namespace vordane::sim
