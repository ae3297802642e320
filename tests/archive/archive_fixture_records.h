#pragma once
// A small set of inspection records whose summaries are counted by hand, shared by the archive's core
// tests and vordanectl's archive tests.
//
//   device A  2023-04-01 08:00:00  slot 0 "LED-A"  OK   3 steps
//   device A  2023-04-01 09:00:00  slot 0 "LED-A"  NG   3 steps, entry 2 NG
//   device A  2023-04-01 10:00:00  slot 2 "LED-C"  --   1 step
//   device A  2023-04-02 08:00:00  slot 2 "LED-C"  OK   5 steps, entry 4 NG (entry 0's code never counts)
//   device A  2023-04-03 08:00:00  slot 0 "LED-A"  code 3, 2 steps, entry 1 NG
//   device B  2023-04-03 12:00:00  slot 19 "LED-T" OK  20 steps, entry 19 NG

#include <QString>
#include <vector>

#include "device/log_record.h"

namespace vordane::test {

struct DeviceRecord {
  QString device;
  LogRecord record;
};

LogRecord InspectionRecord(int year, int month, int day, int hour, std::int32_t slot, const char* name,
                           std::int32_t result, std::int32_t stepCount);

std::vector<DeviceRecord> SummaryFixture();
// The fixture's records of one device, in fixture order.
std::vector<LogRecord> RecordsOf(const std::vector<DeviceRecord>& records, const QString& device);

}  // namespace vordane::test
