#pragma once
// The inspection archive: every log record read from a device, kept whole (its 700 bytes) with the
// columns that queries need beside it, in a SQLite file or on a PostgreSQL server (see archive_url.h).
// A record read again from the same device is stored once, also when several PCs store the same
// records at the same moment. Each store is one transaction: a store that fails or is killed leaves
// the archive as it was.
//
// The queries behind the history window and `vordanectl archive` are here too (archive_query.h):
// yield by day and by model and NG by step come from aggregate queries, records from paged queries.
//
// Every failure is told, never a shorter result: a query whose rows stop on an error (a damaged page of
// a file, a server gone) fails as a whole, and so does one that meets a stored record of the wrong size
// or one whose bytes are not those its SHA-256 was made of when it was stored: every record handed out
// has been checked against its digest.
// Messages name the archive and say why. A server connection that broke (the server restarted) is
// opened again once per query, which then runs once more. An SQLite file this user may not write is
// opened for reading only: queries work, a store fails.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "device/log_record.h"
#include "archive/archive_check.h"
#include "archive/archive_filter_sql.h"
#include "archive/archive_query.h"
#include "archive/archive_url.h"
#include "archive/sql_messages.h"
#include "archive/sqlite_file_hold.h"
#include "archive/step_statistics.h"

namespace vordane {

// The version of the schema this program writes (archive_schema.h): the records with their query
// columns, the lists of devices and models, each device's last read, the name index, and the day and
// step summaries.
inline constexpr int kArchiveSchemaVersion = 9;

struct StoreOutcome {
  bool ok = false;
  qint64 added = 0;  // records that were new to the archive
  QString error;     // when !ok
};

// A device's last stored read: its records from the device's first on, in the order it sent them.
struct StoredRead {
  QByteArray bytes;      // count() × kLogRecordBytes, as the device sent them
  bool damaged = false;  // the stored copy is not whole (its digest or count is wrong): none to build on
  int count() const { return static_cast<int>(bytes.size() / kLogRecordBytes); }
};

// The last read a row of device_reads holds: its records when they are `count` whole records whose
// SHA-256 is `digest`; else an empty damaged one (a copy damaged on disk or changed by hand).
StoredRead StoredReadFrom(qlonglong count, const QByteArray& records, const QByteArray& digest);

// The earlier read a log read of only the new records builds on: the last read of `device` in the
// archive at `url`; an empty one, with `why` saying why for the status line, when the archive holds none
// or cannot be opened or read. An SQLite file that does not exist yet is not made.
StoredRead LastReadOf(const QString& url, const ArchivedDevice& device, QString* why);

// Called now and then while storing with the records handled so far and the number to store.
using StoreProgress = std::function<void(qsizetype done, qsizetype total)>;

// How an archive is opened.
struct ArchiveOptions {
  // How long a query waits for another program's transaction or lock on the archive (SQLite's busy
  // time-out, the server's lock_timeout) before it fails with a message instead of waiting on for good.
  int lockWaitMs = 60000;
};

class Archive {
 public:
  // Opens the archive (creating an SQLite file, mode 0600, and its folder when missing), creating its
  // schema in one transaction when it has none. An archive whose schema is newer than this program
  // knows, or older than it can upgrade, is refused with a message that names its version.
  // A file that is damaged, cut short or not an archive is refused with a message that says which, and
  // left as it is.
  static std::unique_ptr<Archive> Open(const QString& url, QString* error, const ArchiveOptions& options = {});
  // Opens an archive that has the schema this program writes, changing nothing in it: one of an older
  // version is refused, with a message that says so.
  static std::unique_ptr<Archive> OpenAsItIs(const QString& url, QString* error);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  ArchiveUrl::Engine engine() const { return engine_; }
  // Where the archive is, as messages name it: the SQLite file's path or the server's URL.
  const QString& name() const { return name_; }
  // An SQLite file this user may not write: read as it is, and nothing can be stored.
  bool readOnly() const { return readOnly_; }

  // Stores the records read from `device`, in one transaction.
  StoreOutcome Store(const ArchivedDevice& device, std::span<const LogRecord> records,
                     const StoreProgress& progress = {});

  // Stores a read of the device's log from its first record on: its records, and the read itself as the
  // device's last read (LastRead()), in one transaction. Every record is stored (once), also those a read
  // of only the new records took from the last read: the archive then holds what a full read leaves,
  // whatever was taken out of it since.
  StoreOutcome StoreRead(const ArchivedDevice& device, std::span<const LogRecord> records,
                         const StoreProgress& progress = {});
  // The device's last stored read; an empty one when there is none, and an empty damaged one when its
  // stored copy does not match its digest or its count. nullopt when the query failed (lastError()).
  std::optional<StoredRead> LastRead(const ArchivedDevice& device);

  // Summaries over the records that pass `filter`; nullopt when the query failed (lastError()). The day
  // summaries come in date order, the records whose date or time is not real last, as one kUnknownDay.
  std::optional<std::vector<DaySummary>> YieldByDay(const ArchiveFilter& filter);
  std::optional<std::vector<ModelSummary>> YieldByModel(const ArchiveFilter& filter);
  std::optional<std::vector<StepSummary>> NgByStep(const ArchiveFilter& filter);
  // The measurement statistics (step_statistics.h) of the records that pass `filter`, from the step
  // summaries: a row per model, step entry, quantity and set of limits applied, in that order. Summaries
  // left stale by records deleted by hand are built again first (an archive this user may only read
  // fails then). Each nullopt when a query failed (lastError()).
  std::optional<std::vector<CapabilityRow>> Capability(const ArchiveFilter& filter);
  // The limits each device applied to each step (of 0 and 0 too) of the records that pass `filter`,
  // with the period and the number of records, by device and step.
  std::optional<std::vector<StepLimitsInUse>> LimitsApplied(const ArchiveFilter& filter);
  // One step's bins and moments over the records that pass `filter`.
  std::optional<StepHistogram> Histogram(const ArchiveFilter& filter, const StepKey& step);
  // One step's moments for each day of the records that pass `filter` and have a real date, in date order.
  std::optional<std::vector<StepDay>> StepByDay(const ArchiveFilter& filter, const StepKey& step);
  std::optional<ArchiveStats> Stats();
  // Each device (name and serial number) the archive holds records of, in name and serial number order.
  std::optional<std::vector<ArchivedDevice>> Devices();
  // Each model slot with each name of it that the archive holds records of, in slot and name order.
  std::optional<std::vector<ArchivedModel>> Models();

  // The records that pass `filter`: how many, and one page of them in the chosen order (a `limit` of
  // 0 or less: all of them).
  std::optional<qint64> Count(const ArchiveFilter& filter);
  std::optional<std::vector<ArchivedRecord>> Records(const ArchiveFilter& filter, const RecordOrder& order,
                                                     qint64 limit, qint64 offset = 0);

  // The records that pass `filter` in `order`, handed to `take` a page of `pageSize` at a time, each
  // page a query of its own that starts after the last record of the one before: memory holds one page
  // however many records pass, and no page reads past the records before it. Stops early, and returns
  // true, when `take` returns false; false with lastError() set when a query fails.
  bool ForEachPage(const ArchiveFilter& filter, const RecordOrder& order, qint64 pageSize,
                   const std::function<bool(const std::vector<ArchivedRecord>& page)>& take);

  // Reads every record and checks it against its digest and its columns against its bytes; recounts
  // the day summaries from the records' columns and the step summaries from the records' steps; checks
  // that the lists of devices and models hold every one the records name, and each device's last read
  // against its count and digest; and runs the engine's own check: SQLite's integrity_check, or on a
  // server amcheck's checks of the tables and indexes where the extension is installed, else the reads
  // of every table. All of one moment; it changes nothing. A query that fails on damage is a finding
  // too. nullopt when the check could not begin, or could not go on for a reason that is not the
  // archive's content (a connection lost, the disk): lastError() names what failed and why.
  std::optional<ArchiveCheck> Check(const CheckProgress& progress);
  // Counts the day summaries and builds the step summaries anew from the records, in one transaction
  // that keeps stores out meanwhile;
  // nullopt when it failed (lastError()), and nothing changed then.
  std::optional<SummaryRebuild> RebuildSummaries();

  // Why the last query failed, naming the archive: "NAME: reason".
  QString lastError() const { return lastError_; }
  // Whether `path` is this archive's own file or one of its side files.
  bool IsOwnFile(const QString& path) const { return NamesArchiveFile(url_, path); }

  // While one lives, every query of this archive sees it as it was at the first of them, whatever
  // other programs store meanwhile: the count and the pages of an export are of one moment. A
  // connection that breaks then is not opened again, so that no query sees another moment.
  class Snapshot {
   public:
    explicit Snapshot(Archive& archive);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    // False, with the archive's lastError() set, when the read transaction could not begin.
    bool begun() const { return begun_; }

   private:
    Archive& archive_;
    bool begun_ = false;
  };

 private:
  // Takes one row; false with `reason` set for a row that cannot be used.
  using RowTaker = std::function<bool(const QSqlQuery& row, QString* reason)>;

  Archive(QString connectionName, ArchiveUrl url, QString name, const ArchiveOptions& options);
  // Open(), or OpenAsItIs() with `asItIs`.
  static std::unique_ptr<Archive> OpenWith(const QString& url, QString* error, bool asItIs,
                                           const ArchiveOptions& options);
  QSqlDatabase database() const;
  // Runs a query with its values bound and hands each row to `take`. A query that fails on a broken
  // server connection runs once more on a new one, after `restart` has dropped what the failed run
  // took. False with lastError() set when it fails, also when a fetch fails after some rows.
  bool ForEachRow(const QString& statement, const QVariantList& values, const RowTaker& take,
                  const std::function<void()>& restart);
  // Stores `records` and, unless null, `read` as the device's last read.
  StoreOutcome StoreRetried(const ArchivedDevice& device, std::span<const LogRecord> records,
                            const std::span<const LogRecord>* read, const StoreProgress& progress);
  StoreOutcome StoreOnce(const ArchivedDevice& device, std::span<const LogRecord> records,
                         const std::span<const LogRecord>* read, const StoreProgress& progress);
  // After a failure: true when the server connection had broken and has been opened again; false when it
  // had not broken, or with `reason` set when it cannot be opened again.
  bool ReopenIfBroken(QString* reason);
  QString Named(const QString& reason) const;
  // lastError() without the archive's name before it.
  QString LastReason() const;
  // For Check(), after a query of `what` failed: a failure that shows damage is a finding, and true
  // lets the check go on; any other (a connection lost, the disk) leaves the archive unchecked: false
  // with lastError() naming `what` and the reason.
  bool FailedPart(const QString& what, ArchiveCheck& check);
  // The engine's own check, for Check(): SQLite's, or a server's (ServerCheck()); false as FailedPart().
  bool EngineCheck(ArchiveCheck& check);
  bool ServerCheck(ArchiveCheck& check);
  // The filter as filters whose records together are its own: itself, or one per model whose name
  // contains its text, without the text (none: no record passes it), or itself again when the text
  // names more models than a few; nullopt when the lookup failed.
  std::optional<std::vector<ArchiveFilter>> Parts(const ArchiveFilter& filter);
  // Before the step summaries are read: those that records deleted since left stale are built again.
  // False with lastError() set when that fails, or when this archive may only be read.
  bool StepSummariesReady();
  // Appends to `rows` what `convert` makes of each row of "SELECT `columns` ... GROUP BY `groupBy`" over
  // the step summaries of the records that pass `filter`: the month rows of the months it takes whole,
  // the day rows of the days of months it takes in part; `columns` names a row's first and last day
  // %1 and %2. A statement's rows are kept once it has read them all.
  template <typename Row>
  bool ReadStepSummaries(const ArchiveFilter& filter, const QString& columns, const QString& groupBy,
                         Row (*convert)(const QSqlQuery& row), std::vector<Row>& rows);

  QString connectionName_;
  ArchiveUrl url_;
  ArchiveOptions options_;
  ArchiveUrl::Engine engine_;
  QString name_;
  bool readOnly_ = false;
  bool unchanging_ = false;  // an SQLite file read as one that nothing changes (immutable)
  bool inSnapshot_ = false;
  NameLookup nameLookup_ = NameLookup::Server;
  QString lastError_;
  // Whether the last failure of ForEachRow() said that the archive's content is damaged (ShowsDamage()).
  bool lastFailureShowsDamage_ = false;
  ServerWords serverWords_;  // of the server's connection; it outlives the connection (closed first)
  SqliteFileHold fileHold_;  // of the SQLite connection's file; let go once the destructor closed it
};

}  // namespace vordane
