#pragma once
// A throwaway archive for one test on either engine: an SQLite file in a temporary folder, or a fresh
// database on the PostgreSQL server that scripts/test starts (its URL in VORDANE_TEST_POSTGRES_URL),
// dropped when the test ends.

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <optional>

#include "archive/archive_url.h"

namespace vordane::test {

class ArchiveLocation {
 public:
  // nullptr when the engine is not at hand (`skipReason` says why) or when the server refused a test
  // database (`failure` says why).
  static std::unique_ptr<ArchiveLocation> Make(ArchiveUrl::Engine engine, QString* skipReason, QString* failure);
  ~ArchiveLocation();
  ArchiveLocation(const ArchiveLocation&) = delete;
  ArchiveLocation& operator=(const ArchiveLocation&) = delete;

  const QString& url() const { return url_; }
  QString sqlitePath() const { return dir_.filePath(QStringLiteral("archive.sqlite")); }

  // Runs `statement` with `values` on the archive itself through a connection of its own, past the
  // program's code, for what a test reads or changes behind the program's back; the first column of
  // each row it gives. nullopt with `error` set when it fails.
  std::optional<QVariantList> Sql(const QString& statement, const QVariantList& values = {},
                                  QString* error = nullptr) const;

 private:
  ArchiveLocation() = default;
  QTemporaryDir dir_;
  QString url_;
  QString serverUrl_;     // PostgreSQL: the server's URL, for dropping the database
  QString databaseName_;  // PostgreSQL: the test's own database
};

const char* EngineName(ArchiveUrl::Engine engine);

// ArchiveLocation::Sql() on the archive at `url`.
std::optional<QVariantList> SqlOnArchive(const QString& url, const QString& statement, const QVariantList& values = {},
                                         QString* error = nullptr);

}  // namespace vordane::test
