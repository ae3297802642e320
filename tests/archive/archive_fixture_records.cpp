/*
 * Builds log records by hand for tests to store and compare. One helper turns a date, slot and
 * result into a filled record, the fixture calls it for two devices and then sets single step
 * entries, and a filter copies out one device's records.
 */
#include "tests/archive/archive_fixture_records.h"

#include <cstring>

namespace vordane::test {

LogRecord InspectionRecord(int year, int month, int day, int hour, std::int32_t slot, const char* name,
                           std::int32_t result, std::int32_t stepCount) {
  LogRecord record;
  // The year is kept as an offset from 1980, so 2023 becomes 43.
  record.year = static_cast<std::int16_t>(year - 1980);
  record.month = static_cast<std::int16_t>(month);
  record.day = static_cast<std::int16_t>(day);
  record.hour = static_cast<std::int16_t>(hour);
  record.modelIndex = slot;
  record.result = result;
  record.stepCount = stepCount;
  // Hour and day make the number, so 09:00 on the 1st gives 901 and 08:00 on the 2nd gives 802.
  record.no = hour * 100 + day;
  record.count = day;
  record.sum = hour;
  record.current[1] = 12.5f;
  record.voltageLimit[1] = {2.25f, 3.5f};
  // Copies the characters without their terminating null; the name has to fit in modelName.
  std::memcpy(record.modelName.data(), name, std::strlen(name));
  return record;
}

std::vector<DeviceRecord> SummaryFixture() {
  const QString a = QStringLiteral("DEVICE-A");
  std::vector<DeviceRecord> records = {
      {a, InspectionRecord(2023, 4, 1, 8, 0, "LED-A", 0, 3)},
      {a, InspectionRecord(2023, 4, 1, 9, 0, "LED-A", 1, 3)},
      {a, InspectionRecord(2023, 4, 1, 10, 2, "LED-C", 2, 1)},
      {a, InspectionRecord(2023, 4, 2, 8, 2, "LED-C", 0, 5)},
      {a, InspectionRecord(2023, 4, 3, 8, 0, "LED-A", 3, 2)},
      {QStringLiteral("DEVICE-B"), InspectionRecord(2023, 4, 3, 12, 19, "LED-T", 0, 20)},
  };
  // The indexes below follow the list above, so a record inserted before the end would shift these
  // entries onto the wrong records.
  records[0].record.stepResult[5] = 9;  // past the record's step count: not an entry
  records[1].record.stepResult[2] = 5;
  records[3].record.stepResult[4] = 1;
  records[3].record.stepResult[0] = 7;
  records[4].record.stepResult[1] = 1;
  records[5].record.stepResult[19] = 2;
  records[5].record.stepMethod[3] = kCheckOkNgMethod;
  return records;
}

std::vector<LogRecord> RecordsOf(const std::vector<DeviceRecord>& records, const QString& device) {
  std::vector<LogRecord> selected;
  for (const DeviceRecord& entry : records) {
    if (entry.device == device) selected.push_back(entry.record);
  }
  return selected;
}

}  // namespace vordane::test
