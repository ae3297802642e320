#pragma once
// Spec sets and files that several tests build on.

#include <cstdint>
#include <string>
#include <vector>

#include "specset/spec_set.h"

namespace vordane::test {

// The 79-byte worked example: one model "AB", packing count 100, one step, comment "x".
SpecSet WorkedExampleSet();
std::vector<std::uint8_t> WorkedExampleBytes();

std::vector<std::uint8_t> ReadFixture(const std::string& name);

}  // namespace vordane::test
