// The key that keeps a record stored once, on both engines: two records of one device taken in the same
// second are two records, whatever byte tells them apart; the same record again is still stored once.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/archive.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/archive/archive_fixture_records.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;

const QString kDevice = QStringLiteral("DEVICE-A");

// The base fixture makes a new archive location for each test, so both engines start without
// records from another test.
class ArchiveKeyTest : public ArchiveEngineTest {};

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveKeyTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineLabel);

TEST_P(ArchiveKeyTest, TwoRecordsOfTheSameSecondAreBothKept) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(LogRecord&);
  };
  const Case cases[] = {
      {"the next product", [](LogRecord& r) { ++r.no; }},
      {"another result", [](LogRecord& r) { r.result = 1; }},
      {"another model", [](LogRecord& r) { r.modelIndex = 2; }},
      {"a measurement", [](LogRecord& r) { r.current[0] = 7.5f; }},
      {"bytes the program does not read", [](LogRecord& r) { r.reserved = 1; }},
  };
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
  ASSERT_TRUE(archive) << error.toStdString();
  // A failed store is reported but does not stop the test; the count of added records is returned
  // for the caller to check.
  const auto store = [&](std::span<const LogRecord> records) {
    const StoreOutcome stored = archive->Store(kDevice, records);
    EXPECT_TRUE(stored.ok) << stored.error.toStdString();
    return stored.added;
  };
  // The day runs on through both passes, five cases each, so the cases use 1 to 10 April. They
  // share one archive, and a repeated day would bring back records already stored by an earlier
  // case.
  int day = 0;
  for (const bool together : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (together ? ", stored together" : ", stored one after the other"));
      // Each case in a second of its own.
      const LogRecord first = InspectionRecord(2023, 4, ++day, 8, 0, "LED-A", 0, 3);
      LogRecord second = first;
      c.change(second);
      const std::vector<LogRecord> both = {first, second};
      // Either one batch of two or two batches of one. The two calls may run in either order, but
      // the sum is 2 both ways.
      const qint64 added = together ? store(both) : store(std::span(both).first(1)) + store(std::span(both).last(1));
      EXPECT_EQ(added, 2);
      EXPECT_EQ(store(both), 0) << "read again, neither is stored a second time";

      // With both ends on the same day, the filter leaves out the records of the other cases.
      ArchiveFilter sameDay;
      sameDay.from = QDate(2023, 4, day);
      sameDay.to = sameDay.from;
      const auto rows = archive->Records(sameDay, {}, 0);
      ASSERT_TRUE(rows) << archive->lastError().toStdString();
      std::vector<LogRecord> kept;
      for (const ArchivedRecord& row : *rows) kept.push_back(row.record);
      // The count is checked first, then each record is looked for anywhere in the rows, so the
      // test does not depend on their order.
      ASSERT_EQ(kept.size(), 2u);
      EXPECT_NE(std::find(kept.begin(), kept.end(), first), kept.end());
      EXPECT_NE(std::find(kept.begin(), kept.end(), second), kept.end());
    }
  }
}

}  // namespace
}  // namespace vordane::test
