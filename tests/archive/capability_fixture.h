#pragma once
// A small set of records whose measurement statistics are worked out by hand, for the archive's, the
// history window's and vordanectl's tests of them:
//
//   DEVICE-A  slot 0 "LED-A"  entry 1 current against 10..20 on 1 and 2 April 2023 (12, 14, 16, 18 OK,
//             22 NG), against 12..22 on 30 April and 1 May (16, 17, 18 OK, NaN NG); its voltage against
//             2..3 (2.5 ×4, 3.5, 2.25, 2.5, 2.75, an infinity)
//   DEVICE-B  slot 1 "LED-B"  entry 1 current 5 against 10..20 on 1 May ("--"), 15 against NaN..20 on
//             2 May (OK)
//
// Each record's entry 2 is a CHECK OK/NG entry, which measures nothing, and entry 3 judges only its
// voltage (1.5 against 1..2): its current limits are 0 and 0.

#include <QString>
#include <array>
#include <vector>

#include "device/log_record.h"
#include "tests/archive/archive_fixture_records.h"

namespace vordane::test {

// One such record of 2023.
LogRecord Measured(int month, int day, int hour, std::int32_t slot, const char* name, std::int32_t result,
                   float current, float voltage, std::array<float, 2> currentLimits);

std::vector<DeviceRecord> CapabilityFixture();

// Writes a spec file to take as the approved one: LED-A with `ledACurrent` as step 2's current limits,
// 2..3 as its voltage limits and 1..2 as step 4's voltage limits; LED-B with 10..20 and 2..3 on step 2,
// its second and last step. False when it cannot be written.
bool WriteApprovedSpec(const QString& path, std::array<float, 2> ledACurrent);

}  // namespace vordane::test
