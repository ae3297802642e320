#include "archive/archive.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "archive/archive_columns.h"
#include "archive/archive_filter_sql.h"
#include "archive/archive_insert.h"
#include "archive/archive_schema.h"
#include "archive/archive_sql.h"
#include "archive/sql_messages.h"
#include "archive/sqlite_file_hold.h"
#include "archive/step_summaries.h"
#include "archive/summary_rows.h"
#include "text/file_io.h"
#include "text/file_replace.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

using Engine = ArchiveUrl::Engine;

// Up to this many models named by a name text, each is a part of its own, whose records are read off
// the index within the model; more are one part whose condition names them all (SQLite takes at most
// 500 parts in a statement, and a server's part costs a statement of its own, about 1.4 ms).
constexpr std::size_t kFewNamedModels = 32;
// Records between two progress calls, whose values are made ready together.
constexpr std::size_t kProgressEvery = 1000;

QString NextConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("vordane-archive-%1").arg(next++);
}

// The file SQLite is to open for `path`: a link of another user, or anything but a regular file, is
// refused as for every file the program writes, and a link of the user's is resolved, so that SQLite
// never writes through a planted link. A new file is made readable by its owner only before SQLite first
// opens it (SQLite gives its WAL and shared-memory files the same mode), and never replaces one that a
// program storing at the same moment has just made.
std::optional<QString> PrepareSqliteFile(const QString& path, QString* error) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    if (error) *error = QStringLiteral("フォルダー %1 を作成できません。").arg(ShownPath(info.absolutePath()));
    return std::nullopt;
  }
  const WritePath target = ResolveWritePath(path);
  if (target.error != 0) {
    if (error) *error = FileSystemErrorMessage(target.error, path);
    return std::nullopt;
  }
  if (target.exists) return target.path;
  const int created = CreateNewFile(target.path);
  if (created == 0) return target.path;
  if (created == EEXIST) {  // made meanwhile by a program storing at the same moment: look at it again
    const WritePath made = ResolveWritePath(path);
    if (made.error == 0 && made.exists) return made.path;
  }
  if (error) *error = QStringLiteral("%1 を作成できません。").arg(ShownPath(path));
  return std::nullopt;
}

bool DriverMissing(const char* driver, Engine engine, QString* error) {
  if (QSqlDatabase::isDriverAvailable(QString::fromLatin1(driver))) return false;
  if (error) *error = MissingDriverMessage(driver, engine);
  return true;
}

// The file SQLite is to open for `path` (PrepareSqliteFile()), refused before SQLite opens it when it is
// no archive, saying what it is. nullopt with `error` set; `readOnly` tells whether this user may only
// read the file, `unchanging` whether it must be read as a file that nothing changes
// (SqliteFileCheck::readAsUnchanging). `hold` holds the file for the connection about to open it.
std::optional<QString> AcceptSqliteFile(const QString& path, SqliteFileHold& hold, bool* readOnly, bool* unchanging,
                                        QString* error) {
  *readOnly = false;
  *unchanging = false;
  const std::optional<QString> file = PrepareSqliteFile(path, error);
  if (!file) return std::nullopt;
  const SqliteFileCheck check = hold.Hold(*file);
  switch (check.kind) {
    case SqliteFileCheck::Kind::Absent:  // removed since it was made: SQLite makes it anew
    case SqliteFileCheck::Kind::Empty:
    case SqliteFileCheck::Kind::Database:
      *readOnly = check.kind != SqliteFileCheck::Kind::Absent && !check.writable;
      *unchanging = check.readAsUnchanging;
      return file;
    case SqliteFileCheck::Kind::NotSqlite:
      if (error) *error = QStringLiteral("検査履歴のファイルではありません（SQLite のデータベースではありません）");
      return std::nullopt;
    case SqliteFileCheck::Kind::Truncated:
      if (error) {
        *error = QStringLiteral("ファイルが途中で切れています（%1 バイトのはずが %2 バイトしかありません）")
                     .arg(check.expected)
                     .arg(check.size);
      }
      return std::nullopt;
    case SqliteFileCheck::Kind::Damaged:
      if (error) *error = QStringLiteral("ファイルが壊れています（SQLite の見出しが正しくありません）");
      return std::nullopt;
    case SqliteFileCheck::Kind::Unreadable: {
      const QString why = QString::fromLocal8Bit(std::strerror(check.openError));
      if (error) *error = QStringLiteral("ファイルを読めません（%1）").arg(why);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

QString OpenFailure(const QSqlError& error, Engine engine) {
  if (engine == Engine::Sqlite) return SqlErrorText(error, true);
  return QStringLiteral("サーバーに接続できません（%1）").arg(SqlErrorText(error, false));
}

// What each new connection is set to, also one opened again after the server restarted.
bool PrepareSession(QSqlDatabase& db, const ArchiveUrl& url, bool readOnly, const ArchiveOptions& options,
                    QString* error) {
  // The server's notices ("already exists, skipping") are not the user's business.
  if (url.engine == Engine::Postgres) {
    return RunSql(db, QStringLiteral("SET client_min_messages = warning"), error) &&
           RunSql(db, QStringLiteral("SET lock_timeout = %1").arg(options.lockWaitMs), error);
  }
  // Nothing is written to a file that holds another database; reading its list of tables also tells a
  // damaged first page at once.
  bool holdsArchive = false;
  if (!SqliteHoldsArchiveOrNothing(db, &holdsArchive, error)) return false;
  if (readOnly) return true;
  // A new archive gets pages of 16 KiB (a record is 700 bytes): a store of a whole device log then makes a
  // quarter of the writes into the log and of the checkpoint's copies that pages of 4 KiB take. The size
  // must be set before the first table and before WAL mode; an archive made earlier keeps its own.
  if (!RunSql(db, QStringLiteral("PRAGMA page_size=16384"), error)) return false;
  // Readers go on while a writer stores, and a writer killed half-way leaves only its log behind.
  QSqlQuery wal(db);
  if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !wal.next()) {
    if (error) *error = SqlErrorText(wal);
    return false;
  }
  if (wal.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
    if (error) *error = QStringLiteral("WAL モードにできません（%1 のままです）").arg(wal.value(0).toString());
    return false;
  }
  // In WAL mode NORMAL still keeps every transaction whole, a crash or power loss only may drop the last
  // ones. SQLite's own page cache (2 MiB) is kept: a larger one made a store slower (each page of it new
  // memory to fault in and clear) and a large archive no faster, and a reader's cache is its memory.
  return RunSql(db, QStringLiteral("PRAGMA synchronous=NORMAL"), error);
}

bool Connect(const ArchiveUrl& url, const QString& name, const ArchiveOptions& options, SqliteFileHold& hold,
             bool* readOnly, bool* unchanging, QString* error) {
  QSqlDatabase db;
  *readOnly = false;
  *unchanging = false;
  if (url.engine == Engine::Sqlite) {
    if (DriverMissing("QSQLITE", Engine::Sqlite, error)) return false;
    const std::optional<QString> file = AcceptSqliteFile(url.path, hold, readOnly, unchanging, error);
    if (!file) return false;
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    QString driverOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.lockWaitMs);
    if (*readOnly) driverOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    if (*unchanging) {
      // SQLite reads such a file without its shared memory only when told that nothing changes it; a
      // program that could change it would need the folder this user may not write. Records still in
      // its write-ahead log would then go unread: the archive is refused rather than shown short.
      if (QFileInfo(*file + QStringLiteral("-wal")).size() > 0) {
        if (error) {
          *error = QStringLiteral("%1: 書き込めないフォルダーにあり、%1-wal にまだ取り込まれていない記録があるため、"
                                  "すべての記録を読めません。")
                       .arg(ShownPath(url.path));
        }
        return false;
      }
      db.setDatabaseName(QUrl::fromLocalFile(*file).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
      driverOptions += QStringLiteral(";QSQLITE_OPEN_URI");
    } else {
      db.setDatabaseName(*file);
    }
    db.setConnectOptions(driverOptions);
  } else {
    if (DriverMissing("QPSQL", Engine::Postgres, error)) return false;
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host);
    db.setUserName(url.user);
    db.setDatabaseName(url.database);
    db.setPort(url.port);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
  }
  if (!db.open()) {
    if (error) *error = OpenFailure(db.lastError(), url.engine);
    return false;
  }
  // The store writes through SQLite's own interface on the driver's connection: only one SQLite may
  // keep the file and its write-ahead log.
  if (url.engine == Engine::Sqlite && !SqliteIsTheDrivers(db, error)) return false;
  return PrepareSession(db, url, *readOnly, options, error);
}

// The tally of a row's sums from column `first` on; nullopt with `reason` set for sums no records give.
std::optional<Tally> TallyAt(const QSqlQuery& row, int first, QString* reason) {
  const qint64 total = row.value(first).toLongLong();
  const qint64 ok = row.value(first + 1).toLongLong();
  const qint64 ng = row.value(first + 2).toLongLong();
  std::optional<Tally> tally = TallyOfSums(total, ok, ng);
  if (!tally) *reason = RefusedRowText(QStringLiteral("集計の件数（全 %1 件、OK %2 件、NG %3 件）").arg(total).arg(ok).arg(ng));
  return tally;
}

// The slot of a row's column `at`; nullopt with `reason` set for one that no device sends.
std::optional<std::int32_t> SlotAt(const QSqlQuery& row, int at, QString* reason) {
  const std::optional<std::int32_t> slot = SlotOfRow(row.value(at));
  if (!slot) *reason = RefusedRowText(QStringLiteral("機種の番号 %1").arg(row.value(at).toString()));
  return slot;
}

// The device and the models (slot and name) of stored records in the tables the history window's
// choices come from; the few distinct ones of a store, each once.
bool StoreChoices(QSqlDatabase& db, const ArchivedDevice& device, std::span<const LogRecord> records,
                  QString* error) {
  if (records.empty()) return true;
  QSqlQuery insertDevice(db);
  insertDevice.prepare(
      QStringLiteral("INSERT INTO record_devices (device, device_serial) VALUES (?, ?) ON CONFLICT DO NOTHING"));
  insertDevice.bindValue(0, device.name);
  insertDevice.bindValue(1, device.serial);
  if (!RunPrepared(insertDevice, error)) return false;
  std::set<std::pair<std::int32_t, std::string_view>> models;
  for (const LogRecord& record : records) models.emplace(record.modelIndex, record.ModelNameText());
  QSqlQuery insertModel(db);
  insertModel.prepare(
      QStringLiteral("INSERT INTO record_models (model_slot, model_name) VALUES (?, ?) ON CONFLICT DO NOTHING"));
  for (const auto& [slot, name] : models) {
    insertModel.bindValue(0, slot);
    insertModel.bindValue(1, FromShiftJis(name));
    if (!RunPrepared(insertModel, error)) return false;
  }
  return true;
}

std::span<const std::uint8_t> BytesOf(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The read as the device's last read, in place of the one before.
bool StoreLastRead(QSqlDatabase& db, const ArchivedDevice& device, std::span<const LogRecord> read, QString* error) {
  QByteArray bytes(static_cast<qsizetype>(read.size() * kLogRecordBytes), Qt::Uninitialized);
  for (std::size_t i = 0; i < read.size(); ++i) {
    const LogRecordBytes image = EncodeLogRecord(read[i]);
    std::memcpy(bytes.data() + i * kLogRecordBytes, image.data(), image.size());
  }
  QSqlQuery upsert(db);
  upsert.prepare(
      QStringLiteral("INSERT INTO device_reads (device, device_serial, record_count, records, records_sha256) "
                     "VALUES (?, ?, ?, ?, ?) ON CONFLICT (device, device_serial) DO UPDATE SET "
                     "record_count = excluded.record_count, records = excluded.records, "
                     "records_sha256 = excluded.records_sha256"));
  upsert.bindValue(0, device.name);
  upsert.bindValue(1, device.serial);
  upsert.bindValue(2, static_cast<qlonglong>(read.size()));
  upsert.bindValue(3, bytes);
  upsert.bindValue(4, RecordDigest(BytesOf(bytes)));
  return RunPrepared(upsert, error);
}

}  // namespace

StoredRead StoredReadFrom(qlonglong count, const QByteArray& records, const QByteArray& digest) {
  const bool whole = count >= 0 && count <= kMaxLogRecords &&
                     records.size() == count * static_cast<qlonglong>(kLogRecordBytes) &&
                     MatchesDigest(BytesOf(records), digest);
  if (!whole) return StoredRead{{}, true};
  return StoredRead{records, false};
}

std::unique_ptr<Archive> Archive::Open(const QString& text, QString* error, const ArchiveOptions& options) {
  return OpenWith(text, error, false, options);
}

std::unique_ptr<Archive> Archive::OpenAsItIs(const QString& text, QString* error) {
  return OpenWith(text, error, true, {});
}

std::unique_ptr<Archive> Archive::OpenWith(const QString& text, QString* error, bool asItIs,
                                           const ArchiveOptions& options) {
  const std::optional<ArchiveUrl> url = ParseArchiveUrl(text, error);
  if (!url) return nullptr;
  CatchSqlMessages();  // the drivers' own words of a failure are no second line of it
  std::unique_ptr<Archive> archive(
      new Archive(NextConnectionName(), *url, url->engine == Engine::Sqlite ? url->path : text, options));
  QString reason;
  if (!Connect(*url, archive->connectionName_, options, archive->fileHold_, &archive->readOnly_, &archive->unchanging_,
               &reason)) {
    if (error) *error = archive->Named(reason);
    return nullptr;
  }
  QSqlDatabase db = archive->database();
  KeepServerWords(db, &archive->serverWords_);
  const int version = asItIs ? CurrentSchemaAsItIs(db, url->engine, ArchiveUpgrades(), &reason)
                             : BringSchemaUp(db, url->engine, archive->readOnly_, ArchiveUpgrades(), &reason);
  if (version < 0) {
    if (error) *error = archive->Named(reason);
    return nullptr;
  }
  if (url->engine == Engine::Sqlite) {
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'record_model_names'"))) {
      if (error) *error = archive->Named(SqlErrorText(names));
      return nullptr;
    }
    archive->nameLookup_ = names.next() ? NameLookup::SqliteTrigram : NameLookup::SqliteScan;
  }
  return archive;
}

Archive::Archive(QString connectionName, ArchiveUrl url, QString name, const ArchiveOptions& options)
    : connectionName_(std::move(connectionName)),
      url_(std::move(url)),
      options_(options),
      engine_(url_.engine),
      name_(std::move(name)) {}

Archive::~Archive() {
  database().close();
  QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Archive::database() const { return QSqlDatabase::database(connectionName_, false); }

// A message that names the archive already (one about its file, as every file's) is left as it is.
QString Archive::Named(const QString& reason) const {
  // A file read as one that nothing changes, which its owner's program then writes, reads as damaged.
  const QString said = unchanging_ && reason.startsWith(kDamagedFileText)
                           ? QStringLiteral("ファイルが壊れているか、読んでいる間にほかのプログラムが書き込みました") +
                                 reason.mid(kDamagedFileText.size())
                           : reason;
  // A connection the server ended outside a query leaves that query without a word: the server's.
  const QString told =
      said == kLostConnectionText && !serverWords_.last.isEmpty() ? LostConnectionText(serverWords_.last) : said;
  return told.startsWith(name_) ? told : name_ + QStringLiteral(": ") + told;
}

QString Archive::LastReason() const {
  const QString prefix = name_ + QStringLiteral(": ");
  return lastError_.startsWith(prefix) ? lastError_.mid(prefix.size()) : lastError_;
}

Archive::Snapshot::Snapshot(Archive& archive) : archive_(archive) {
  // SQLite takes its snapshot at the first read after a deferred BEGIN and keeps it to the end.
  const QString begin = archive_.engine_ == Engine::Sqlite
                            ? QStringLiteral("BEGIN")
                            : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  QString reason;
  QSqlDatabase db = archive_.database();
  // A connection that broke since the last query is opened again, as for any other query.
  begun_ = RunSql(db, begin, &reason);
  if (!begun_ && archive_.ReopenIfBroken(&reason)) {
    db = archive_.database();
    begun_ = RunSql(db, begin, &reason);
  }
  if (!begun_) archive_.lastError_ = archive_.Named(reason);
  archive_.inSnapshot_ = begun_;
}

Archive::Snapshot::~Snapshot() {
  if (!begun_) return;
  QSqlDatabase db = archive_.database();
  RunSql(db, QStringLiteral("ROLLBACK"), nullptr);
  archive_.inSnapshot_ = false;
}

bool Archive::ReopenIfBroken(QString* reason) {
  if (engine_ != Engine::Postgres || inSnapshot_) return false;
  QSqlDatabase db = database();
  // A statement that failed on a live connection fails again; one on a broken connection says nothing
  // more than the probe does.
  if (RunSql(db, QStringLiteral("SELECT 1"), nullptr)) return false;
  db.close();
  if (!db.open()) {
    *reason = OpenFailure(db.lastError(), engine_);
    return false;
  }
  serverWords_.last.clear();
  KeepServerWords(db, &serverWords_);
  return PrepareSession(db, url_, false, options_, reason);
}

StoreOutcome Archive::Store(const ArchivedDevice& device, std::span<const LogRecord> records,
                            const StoreProgress& progress) {
  return StoreRetried(device, records, nullptr, progress);
}

StoreOutcome Archive::StoreRead(const ArchivedDevice& device, std::span<const LogRecord> records,
                                const StoreProgress& progress) {
  return StoreRetried(device, records, &records, progress);
}

StoreOutcome Archive::StoreRetried(const ArchivedDevice& device, std::span<const LogRecord> records,
                                   const std::span<const LogRecord>* read, const StoreProgress& progress) {
  StoreOutcome outcome;
  if (readOnly_) {
    outcome.error = Named(QStringLiteral("書き込めないファイルなので、記録を保存できません"));
    return outcome;
  }
  outcome = StoreOnce(device, records, read, progress);
  // A store is one transaction, which a broken connection has rolled back: it runs once more whole.
  if (!outcome.ok) {
    if (ReopenIfBroken(&outcome.error)) outcome = StoreOnce(device, records, read, progress);
    if (!outcome.ok) outcome.error = Named(outcome.error);
  }
  return outcome;
}

StoreOutcome Archive::StoreOnce(const ArchivedDevice& device, std::span<const LogRecord> records,
                                const std::span<const LogRecord>* read, const StoreProgress& progress) {
  StoreOutcome outcome;
  QSqlDatabase db = database();
  SqlTransaction transaction(db, engine_, &outcome.error);
  if (!transaction.begun()) return outcome;
  const std::unique_ptr<RecordInserter> inserter = RecordInserter::Make(db, engine_, &outcome.error);
  if (!inserter) return outcome;
  // The values of the next part (its digests, texts and bytes) are made on another thread while SQLite or
  // the server stores this part: making them took about a quarter of a store's time.
  const auto valuesFrom = [&records, &device](std::size_t from) {
    const std::span<const LogRecord> part = records.subspan(from, std::min(kProgressEvery, records.size() - from));
    return std::async(std::launch::async, [part, &device] { return RecordValues(device, part); });
  };
  qint64 added = 0;
  std::future<QVariantList> next = valuesFrom(0);
  // The steps of the records that were new, for the step summaries.
  StepSummaryGatherer steps;
  std::vector<std::size_t> fresh;
  for (std::size_t done = 0; done < records.size();) {
    const std::size_t part = std::min(kProgressEvery, records.size() - done);
    const QVariantList values = next.get();
    if (done + part < records.size()) next = valuesFrom(done + part);
    fresh.clear();
    if (!inserter->Insert(values, part, added, &outcome.error, fresh)) return outcome;
    for (const std::size_t at : fresh) {
      const LogRecord& record = records[done + at];
      steps.Add({StoredDateText(record), device, record.modelIndex, FromShiftJis(record.ModelNameText())}, record);
    }
    done += part;
    if (progress && done < records.size())
      progress(static_cast<qsizetype>(done), static_cast<qsizetype>(records.size()));
  }
  if (!steps.Write(db, engine_, true, &outcome.error)) return outcome;
  if (!StoreChoices(db, device, records, &outcome.error)) return outcome;
  if (read && !StoreLastRead(db, device, *read, &outcome.error)) return outcome;
  if (!transaction.Commit(&outcome.error)) return outcome;
  if (progress) progress(static_cast<qsizetype>(records.size()), static_cast<qsizetype>(records.size()));
  outcome.ok = true;
  outcome.added = added;
  return outcome;
}

StoredRead LastReadOf(const QString& url, const ArchivedDevice& device, QString* why) {
  QString error;
  // Only a read is to be made: an SQLite file that is not there yet is not made for it.
  const std::optional<ArchiveUrl> parsed = ParseArchiveUrl(url, &error);
  if (parsed && !ArchiveIsThere(*parsed)) {
    *why = QStringLiteral("履歴にこの装置の前回の読み込みがありません");
    return {};
  }
  const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
  if (!archive) {
    *why = QStringLiteral("履歴を開けません: ") + error;
    return {};
  }
  std::optional<StoredRead> read = archive->LastRead(device);
  if (!read) {
    *why = QStringLiteral("履歴から前回の読み込みを読めません: ") + archive->lastError();
    return {};
  }
  if (read->damaged) {
    *why = QStringLiteral("履歴の前回の読み込みが壊れています");
  } else if (read->count() == 0) {
    *why = QStringLiteral("履歴にこの装置の前回の読み込みがありません");
  }
  return std::move(*read);
}


std::optional<StoredRead> Archive::LastRead(const ArchivedDevice& device) {
  StoredRead read;
  const bool ok = ForEachRow(
      QStringLiteral(
          "SELECT record_count, records, records_sha256 FROM device_reads WHERE device = ? AND device_serial = ?"),
      {device.name, device.serial},
      [&read](const QSqlQuery& row, QString*) {
        // A copy damaged on disk or changed by hand is no read to build on; the read after it replaces it.
        read = StoredReadFrom(row.value(0).toLongLong(), row.value(1).toByteArray(), row.value(2).toByteArray());
        return true;
      },
      [&read] { read = StoredRead{}; });
  if (!ok) return std::nullopt;
  return read;
}

bool Archive::ForEachRow(const QString& statement, const QVariantList& values, const RowTaker& take,
                         const std::function<void()>& restart) {
  QString reason;
  for (int run = 0; run < 2; ++run) {
    if (run > 0) restart();
    {
      QSqlQuery query(database());
      query.setForwardOnly(true);
      bool ran = query.prepare(statement);
      for (qsizetype i = 0; ran && i < values.size(); ++i) query.bindValue(static_cast<int>(i), values[i]);
      ran = ran && query.exec();
      if (ran) {
        while (query.next()) {
          if (!take(query, &reason)) {
            lastError_ = Named(reason);
            lastFailureShowsDamage_ = true;  // a row no store makes
            return false;
          }
        }
        if (!FetchFailed(query, &reason)) return true;
      } else {
        reason = SqlErrorText(query);
      }
      lastFailureShowsDamage_ = ShowsDamage(query);
    }  // the failed query is let go before its connection is opened again
    if (run > 0 || !ReopenIfBroken(&reason)) break;
  }
  lastError_ = Named(reason);
  return false;
}

std::optional<std::vector<ArchiveFilter>> Archive::Parts(const ArchiveFilter& filter) {
  if (filter.nameText.isEmpty()) return std::vector<ArchiveFilter>{filter};
  const SqlStatement statement = NamedModelsStatement(filter.nameText, nameLookup_);
  std::vector<ArchiveFilter> parts;
  const bool ok = ForEachRow(
      statement.text, statement.values,
      [&filter, &parts](const QSqlQuery& row, QString* reason) {
        const std::optional<std::int32_t> slot = SlotAt(row, 0, reason);
        if (!slot) return false;
        const ArchivedModel model{*slot, row.value(1).toString()};
        if (filter.model && !(*filter.model == model)) return true;  // both must hold
        ArchiveFilter part = filter;
        part.nameText.clear();
        part.model = model;
        parts.push_back(std::move(part));
        return true;
      },
      [&parts] { parts.clear(); });
  if (!ok) return std::nullopt;
  if (parts.size() > kFewNamedModels) return std::vector<ArchiveFilter>{filter};
  return parts;
}

std::optional<std::vector<DaySummary>> Archive::YieldByDay(const ArchiveFilter& filter) {
  const std::optional<std::vector<ArchiveFilter>> parts = Parts(filter);
  if (!parts) return std::nullopt;
  std::map<QString, Tally> byDate;  // the empty date comes first; it is shown last
  Tally all;  // what the days hold together must fit too: the window and the chart add them up
  for (const ArchiveFilter& part : *parts) {
    const SqlStatement statement = YieldByDayStatement(part, nameLookup_);
    std::map<QString, Tally> days;
    const bool ok = ForEachRow(
        statement.text, statement.values,
        [&days](const QSqlQuery& row, QString* reason) {
          const std::optional<Tally> tally = TallyAt(row, 1, reason);
          return tally && AddTally(days[SummaryDay(row.value(0).toString())], *tally);
        },
        [&days] { days.clear(); });
    if (!ok) return std::nullopt;
    for (const auto& [date, tally] : days) {
      if (!AddTally(byDate[date], tally) || !AddTally(all, tally)) {
        lastError_ = Named(RefusedRowText(QStringLiteral("%1 の集計の件数").arg(date.isEmpty() ? kUnknownDay : date)));
        return std::nullopt;
      }
    }
  }
  return DaysInOrder(byDate);
}

std::optional<std::vector<ModelSummary>> Archive::YieldByModel(const ArchiveFilter& filter) {
  const std::optional<std::vector<ArchiveFilter>> parts = Parts(filter);
  if (!parts) return std::nullopt;
  // The parts of a name text are models in slot and name order, each its own rows.
  std::vector<ModelSummary> models;
  for (const ArchiveFilter& part : *parts) {
    const SqlCondition condition = FilterCondition(part, nameLookup_);
    std::vector<ModelSummary> found;
    const bool ok = ForEachRow(
        QStringLiteral("SELECT model_slot, model_name, ") + TallyColumns() + QStringLiteral(" FROM record_days") +
            condition.where + QStringLiteral(" GROUP BY model_slot, model_name ORDER BY model_slot, model_name"),
        condition.values,
        [&found](const QSqlQuery& row, QString* reason) {
          const std::optional<std::int32_t> slot = SlotAt(row, 0, reason);
          const std::optional<Tally> tally = slot ? TallyAt(row, 2, reason) : std::nullopt;
          if (!tally) return false;
          found.push_back({*slot, row.value(1).toString(), *tally});
          return true;
        },
        [&found] { found.clear(); });
    if (!ok) return std::nullopt;
    models.insert(models.end(), found.begin(), found.end());
  }
  return models;
}

std::optional<std::vector<StepSummary>> Archive::NgByStep(const ArchiveFilter& filter) {
  const std::optional<std::vector<ArchiveFilter>> parts = Parts(filter);
  if (!parts) return std::nullopt;
  std::vector<StepSummary> steps = NoSteps();
  // One row per step count and set of NG entries (a few dozen, summed from the day summaries), the
  // entries counted here: a statement that summed each entry's two conditions took twice as long.
  for (const ArchiveFilter& part : *parts) {
    const SqlCondition condition = FilterCondition(part, nameLookup_);
    std::vector<std::array<qint64, 3>> groups;  // step count, NG bits, records
    const bool ok = ForEachRow(
        QStringLiteral("SELECT step_count, ng_steps, SUM(records) FROM record_days") + condition.where +
            QStringLiteral(" GROUP BY step_count, ng_steps"),
        condition.values,
        [&groups](const QSqlQuery& row, QString*) {
          groups.push_back({row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toLongLong()});
          return true;
        },
        [&groups] { groups.clear(); });
    if (!ok) return std::nullopt;
    for (const auto& [stepCount, bits, records] : groups) {
      if (!AddStepRow(steps, stepCount, bits, records)) {
        lastError_ = Named(RefusedRowText(QStringLiteral("工程数 %1 の集計の件数 %2").arg(stepCount).arg(records)));
        return std::nullopt;
      }
    }
  }
  return steps;
}

std::optional<ArchiveStats> Archive::Stats() {
  // Three statements in one: the count from the day summaries, the first and last date each off the
  // end of an index.
  // A record whose date is not real has the empty date, before every real one.
  std::optional<ArchiveStats> stats;
  const bool spanOk = ForEachRow(
      QStringLiteral("SELECT (SELECT COALESCE(SUM(records), 0) FROM record_days), "
                     "(SELECT MIN(rec_date) FROM records WHERE rec_date > ''), "
                     "(SELECT MAX(rec_date) FROM records)"),
      {},
      [&stats](const QSqlQuery& row, QString*) {
        stats = ArchiveStats{row.value(0).toLongLong(), {}, row.value(1).toString(), row.value(2).toString()};
        return true;
      },
      [&stats] { stats.reset(); });
  if (!spanOk) return std::nullopt;
  if (!stats) {
    lastError_ = Named(QStringLiteral("件数の問い合わせが結果を返しませんでした"));
    return std::nullopt;
  }
  std::optional<std::vector<ArchivedDevice>> devices = Devices();
  if (!devices) return std::nullopt;
  stats->devices = std::move(*devices);
  return stats;
}

std::optional<std::vector<ArchivedDevice>> Archive::Devices() {
  std::vector<ArchivedDevice> devices;
  const bool ok = ForEachRow(
      QStringLiteral("SELECT device, device_serial FROM record_devices WHERE EXISTS (SELECT 1 FROM records "
                     "WHERE records.device = record_devices.device AND "
                     "records.device_serial = record_devices.device_serial) ORDER BY device, device_serial"),
      {},
      [&devices](const QSqlQuery& row, QString*) {
        devices.emplace_back(row.value(0).toString(), row.value(1).toString());
        return true;
      },
      [&devices] { devices.clear(); });
  if (!ok) return std::nullopt;
  return devices;
}

std::optional<std::vector<ArchivedModel>> Archive::Models() {
  std::vector<ArchivedModel> models;
  const bool ok = ForEachRow(
      QStringLiteral("SELECT model_slot, model_name FROM record_models WHERE EXISTS (SELECT 1 FROM records "
                     "WHERE records.model_slot = record_models.model_slot AND "
                     "records.model_name = record_models.model_name) ORDER BY model_slot, model_name"),
      {},
      [&models](const QSqlQuery& row, QString* reason) {
        const std::optional<std::int32_t> slot = SlotAt(row, 0, reason);
        if (!slot) return false;
        models.push_back({*slot, row.value(1).toString()});
        return true;
      },
      [&models] { models.clear(); });
  if (!ok) return std::nullopt;
  return models;
}

std::optional<qint64> Archive::Count(const ArchiveFilter& filter) {
  const std::optional<std::vector<ArchiveFilter>> parts = Parts(filter);
  if (!parts) return std::nullopt;
  qint64 total = 0;
  for (const ArchiveFilter& part : *parts) {
    const SqlCondition condition = FilterCondition(part, nameLookup_);
    std::optional<qint64> count;
    const bool ok = ForEachRow(
        QStringLiteral("SELECT COALESCE(SUM(records), 0) FROM record_days") + condition.where, condition.values,
        [&count](const QSqlQuery& row, QString*) {
          count = row.value(0).toLongLong();
          return true;
        },
        [&count] { count.reset(); });
    if (!ok) return std::nullopt;
    if (!count) {
      lastError_ = Named(QStringLiteral("件数の問い合わせが結果を返しませんでした"));
      return std::nullopt;
    }
    if (*count < 0 || __builtin_add_overflow(total, *count, &total)) {
      lastError_ = Named(RefusedRowText(QStringLiteral("集計の件数 %1").arg(*count)));
      return std::nullopt;
    }
  }
  return total;
}

namespace {

// Adds the record of a row that starts with its id, device, device serial number, bytes, digest, date
// and time. Bytes that are not those the digest was made of (a disk or a hand changed them) are handed
// out nowhere: the query fails, naming the record.
bool TakeRecord(const QSqlQuery& row, std::vector<ArchivedRecord>& records, QString* reason) {
  const QByteArray bytes = row.value(3).toByteArray();
  const qint64 id = row.value(0).toLongLong();
  ArchivedDevice device(row.value(1).toString(), row.value(2).toString());
  const auto name = [&] { return StoredRecordName(id, device, row.value(5).toString(), row.value(6).toString()); };
  const std::optional<LogRecord> record = DecodeStoredRecord(bytes);
  if (!record) {
    *reason = WrongSizeRecordText(name(), bytes.size());
    return false;
  }
  if (!MatchesDigest(BytesOf(bytes), row.value(4).toByteArray())) {
    *reason = DamagedRecordText(name());
    return false;
  }
  records.push_back({id, std::move(device), *record});
  return true;
}

}  // namespace

std::optional<std::vector<ArchivedRecord>> Archive::Records(const ArchiveFilter& filter, const RecordOrder& order,
                                                            qint64 limit, qint64 offset) {
  const std::optional<std::vector<ArchiveFilter>> parts = Parts(filter);
  if (!parts) return std::nullopt;
  std::vector<ArchivedRecord> records;
  if (parts->empty()) return records;
  SqlStatement statement = RecordsStatement(*parts, nameLookup_, order, limit, offset);
  // A page after others: the key of the record before it is read off an index, and the page from there
  // on. An offset in the page's own statement read each whole row it skipped (3.7 s on a server for the
  // middle of 5,000,000 records).
  if (limit > 0 && offset > 0) {
    const SqlStatement keyAt = RecordKeyAtStatement(*parts, nameLookup_, order, offset - 1);
    const auto columns = static_cast<int>(RecordKeyColumns(order).size());
    QVariantList before;
    const bool found = ForEachRow(
        keyAt.text, keyAt.values,
        [&before, columns](const QSqlQuery& row, QString*) {
          for (int i = 0; i < columns; ++i) before.append(row.value(i));
          return true;
        },
        [&before] { before.clear(); });
    if (!found) return std::nullopt;
    if (before.isEmpty()) return records;  // no record so far on
    statement = RecordsAfterStatement(*parts, nameLookup_, order, before, limit);
  }
  const bool ok = ForEachRow(
      statement.text, statement.values,
      [&records](const QSqlQuery& row, QString* reason) { return TakeRecord(row, records, reason); },
      [&records] { records.clear(); });
  if (!ok) return std::nullopt;
  return records;
}

bool Archive::ForEachPage(const ArchiveFilter& filter, const RecordOrder& order, qint64 pageSize,
                          const std::function<bool(const std::vector<ArchivedRecord>& page)>& take) {
  const std::optional<std::vector<ArchiveFilter>> parts = Parts(filter);
  if (!parts) return false;
  if (parts->empty()) return true;
  const QStringList key = RecordKeyColumns(order);
  QVariantList after;
  std::vector<ArchivedRecord> page;
  for (;;) {
    const SqlStatement statement = RecordsAfterStatement(*parts, nameLookup_, order, after, pageSize);
    page.clear();
    QVariantList last;
    // The next page starts after the key of a full page's last row, the only key taken.
    const bool ok = ForEachRow(
        statement.text, statement.values,
        [&page, &last, &key, pageSize](const QSqlQuery& row, QString* reason) {
          if (!TakeRecord(row, page, reason)) return false;
          if (static_cast<qint64>(page.size()) == pageSize) {
            for (const QString& column : key) last.append(row.value(column));
          }
          return true;
        },
        [&page, &last] {
          page.clear();
          last.clear();
        });
    if (!ok) return false;
    if (page.empty() || !take(page)) return true;
    if (static_cast<qint64>(page.size()) < pageSize) return true;
    after = std::move(last);
  }
}

}  // namespace vordane
