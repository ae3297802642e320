// Archive::Check and Archive::RebuildSummaries: the archive scrubbed against its own records.
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <string_view>

#include "archive/archive.h"
#include "archive/archive_columns.h"
#include "archive/archive_schema.h"
#include "archive/archive_sql.h"
#include "archive/step_summaries.h"
#include "archive/step_summary_check.h"

namespace vordane {
namespace {

using Engine = ArchiveUrl::Engine;

// Records read and checked together, a query each.
constexpr qint64 kCheckPage = 1000;

// The archive's own tables, whose pages and indexes the engine checks.
constexpr const char* kTables[] = {"records",      "record_days", "record_devices", "record_models", "device_reads",
                                   "step_days",    "step_months", "step_stale",     "schema_version"};

// The order of DaySummaryKey() matters beyond the SQL: SummaryRowName() reads the eight key
// columns by position, 0 to 7, and the callers of SummaryMismatches() find the two counts right
// after them, at 8 and 9. A column added to the key moves all of these.
QString Key() { return DaySummaryKey().join(QStringLiteral(", ")); }

// Each day summary key whose count in the summaries is not the number of records with it: the key's
// columns, then the records counted and the count kept.
QString SummaryMismatches() {
  // Each half fills its own count and puts 0 in the other, so the outer sum compares both sides
  // without a join and also keeps a key that only one side has. Five records whose summary says 3
  // give 5 and 3; five records without a summary row give 5 and 0; a summary row of 3 without
  // records gives 0 and 3.
  return QStringLiteral(
             "SELECT %1, SUM(counted), SUM(kept) FROM (SELECT %1, COUNT(*) AS counted, 0 AS kept FROM records "
             "GROUP BY %1 UNION ALL SELECT %1, 0, records FROM record_days) AS counts GROUP BY %1 "
             "HAVING SUM(counted) <> SUM(kept) ORDER BY %1")
      .arg(Key());
}

// A summary row for people, from a row whose first columns are DaySummaryKey()'s.
QString SummaryRowName(const QSqlQuery& row) {
  const QString date = row.value(0).toString();
  const ArchivedDevice device(row.value(1).toString(), row.value(2).toString());
  // Bit n stands for step entry n, and the loop starts at 1, so bit 0 is not shown. A value of 6
  // (binary 110) names entries 1 and 2, each as the number StepNumberOfEntry() gives it.
  const auto bits = static_cast<std::uint32_t>(row.value(7).toLongLong());
  QStringList ng;
  for (int entry = 1; entry < kLogStepEntries; ++entry) {
    if ((bits & (1u << entry)) != 0) ng.append(QString::number(StepNumberOfEntry(entry)));
  }
  // The strings go in through one arg() call, which replaces the places in a single pass: a device
  // or model name that itself holds "%1" stays as it is. The slot is stored from 0 and shown from
  // 1, and an empty date is shown as kUnknownDay.
  return QStringLiteral("集計（%1、装置 %2、機種 %3: %4、結果 %5、工程 %6 件、NG の工程 %7）")
      .arg(date.isEmpty() ? kUnknownDay : date, DeviceText(device),
           QString::number(row.value(3).toLongLong() + 1), row.value(4).toString(), row.value(5).toString(),
           row.value(6).toString(), ng.isEmpty() ? QStringLiteral("なし") : ng.join(QStringLiteral(", ")));
}

// The columns of `names` whose values in `row` (from column `first` on) are not `expected`, with both.
QStringList ColumnsApart(const QSqlQuery& row, int first, const QStringList& names, const QVariantList& expected) {
  QStringList apart;
  // The columns of `names` must stand in the row one after another from `first` on, in the order
  // of `expected`. Values are compared as text, so the integer type a driver returns makes no
  // difference; a NULL therefore equals an empty string.
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString stored = row.value(first + static_cast<int>(i)).toString();
    const QString made = expected[i].toString();
    if (stored != made) apart.append(QStringLiteral("%1（列 %2、バイトでは %3）").arg(names[i], stored, made));
  }
  return apart;
}

// Every row of step_days or, with `months`, step_months, into `rows`.
bool ReadStepRows(QSqlDatabase& db, bool months, StepRows& rows, QString* reason) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.exec(StepRowsStatement(months))) {
    *reason = SqlErrorText(query);
    return false;
  }
  while (query.next()) rows.insert(StepRowOf(query));
  // next() returns false both at the end of the rows and on an error, so only this test tells a
  // complete set from one cut short. `rows` may hold part of the table when the result is false.
  return !FetchFailed(query, reason);
}

}  // namespace

std::optional<ArchiveCheck> Archive::Check(const CheckProgress& progress) {
  // Taken before the first query and held until the function returns: the records, summaries,
  // lists and last reads are compared with each other, and a store between two of the queries
  // would otherwise look like a mismatch. The savepoints in ServerCheck() also need this open
  // transaction.
  const Snapshot snapshot(*this);
  if (!snapshot.begun()) return std::nullopt;
  ArchiveCheck check;
  // A query that fails on damage is a finding of its own, and the check goes on with the next part.
  const auto failed = [this, &check](const char* what) { return FailedPart(QString::fromUtf8(what), check); };
  qint64 total = 0;
  if (!ForEachRow(
          QStringLiteral("SELECT COUNT(*) FROM records"), {},
          [&total](const QSqlQuery& row, QString*) {
            total = row.value(0).toLongLong();
            return true;
          },
          [] {})) {
    // This pattern recurs for the parts below: when the failure shows damage, FailedPart() has
    // added a finding and the check goes on, here with `total` still 0; any other failure ends the
    // check with nullopt.
    if (!failed("記録を数えられませんでした")) return std::nullopt;
  }
  // `progress` may be empty. When it returns false the caller gets the result so far with
  // `stopped` set, not nullopt, which is kept for a check that failed.
  if (progress && !progress(0, total)) {
    check.stopped = true;
    return check;
  }

  // Each device's last read, whole as stored, and each of its records by its digest, which a stored
  // record of that device must have: the next read of only the new records builds on it.
  std::vector<QString> reads;
  // A vector, because one read can hold the same record more than once; its copies share a digest
  // and so a key. The device is part of the key since an equal record stored for another device
  // does not count as a match.
  std::map<std::tuple<QString, QString, QByteArray>, std::vector<int>> unmatched;  // positions from 1
  if (!ForEachRow(
          QStringLiteral("SELECT device, device_serial, record_count, records, records_sha256 FROM device_reads "
                         "ORDER BY device, device_serial"),
          {},
          [&reads, &unmatched](const QSqlQuery& row, QString*) {
            // A damaged read comes back empty, so the loop below adds nothing to `unmatched` for
            // it: it gives one finding, not a further one for each record it should have held.
            const StoredRead read =
                StoredReadFrom(row.value(2).toLongLong(), row.value(3).toByteArray(), row.value(4).toByteArray());
            if (read.damaged) {
              reads.push_back(QStringLiteral("装置 %1 の前回の読み込みが壊れています（件数か SHA-256 が合いません）")
                                  .arg(DeviceText({row.value(0).toString(), row.value(1).toString()})));
            }
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.constData());
            for (int i = 0; i < read.count(); ++i) {
              // Record i starts at i × kLogRecordBytes: with 700 bytes a record, i = 2 starts at
              // byte 1400 and is kept as position 3.
              const QByteArray digest = RecordDigest({bytes + static_cast<std::size_t>(i) * kLogRecordBytes, kLogRecordBytes});
              unmatched[{row.value(0).toString(), row.value(1).toString(), digest}].push_back(i + 1);
            }
            return true;
          },
          [&reads, &unmatched] {
            // Both are filled by the row taker, so both must be emptied before a second run;
            // otherwise positions would be listed twice and a damaged read told twice.
            reads.clear();
            unmatched.clear();
          })) {
    if (!failed("前回の読み込みを確かめられませんでした")) return std::nullopt;
  }

  // Every record: its bytes against its digest, and its columns against what its bytes give.
  const QStringList columns = QueryColumnNames();
  // Pages go by id and not by OFFSET, so a later page does not read through the earlier ones
  // again. `after` starts at 0, which relies on ids being above 0.
  const QString page = QStringLiteral("SELECT id, digest, record_bytes, %1 FROM records WHERE id > ? ORDER BY id LIMIT ?")
                           .arg(columns.join(QStringLiteral(", ")));
  // 3 is the number of columns before the query columns: id, digest and record_bytes. The
  // positions are looked up by name, so the order of QueryColumnNames() may change, but these six
  // names must stay in it; a missing one gives index -1 and so position 2, which is record_bytes.
  const int deviceAt = 3 + static_cast<int>(columns.indexOf(QStringLiteral("device")));
  const int serialAt = 3 + static_cast<int>(columns.indexOf(QStringLiteral("device_serial")));
  const int dateAt = 3 + static_cast<int>(columns.indexOf(QStringLiteral("rec_date")));
  const int timeAt = 3 + static_cast<int>(columns.indexOf(QStringLiteral("rec_time")));
  const int slotAt = 3 + static_cast<int>(columns.indexOf(QStringLiteral("model_slot")));
  const int modelAt = 3 + static_cast<int>(columns.indexOf(QStringLiteral("model_name")));
  // The steps of the whole records, to count the step summaries again.
  StepSummaryGatherer steps;
  std::set<StepGroup> leftOut;  // the groups of records found wrong, and those whose summaries are stale
  // Set only once the last page has been read. The step summaries and the search for missing
  // records of a last read both need every record: after a partial pass, records merely not
  // reached would be reported as mismatches.
  bool readAll = false;
  for (qint64 after = 0;;) {
    qint64 rows = 0;
    // What a page yields is gathered here and joined to the results only after its query has
    // ended, so that a second run of the query can start from empty lists without counting a
    // record twice.
    std::vector<QString> found;
    std::vector<std::pair<StepGroup, LogRecord>> whole;
    std::vector<StepGroup> wrong;
    // The value of `after` is copied into the bound values before the query runs. The row taker
    // moves `after` on, yet a second run still asks for the same page from its start.
    const bool read = ForEachRow(
        page, {after, kCheckPage},
        [&](const QSqlQuery& row, QString*) {
          ++rows;
          after = row.value(0).toLongLong();
          const ArchivedDevice device(row.value(deviceAt).toString(), row.value(serialAt).toString());
          // One stored record settles every copy of it in the last read, since the archive keeps a
          // record once per device. It is matched by the stored digest alone, even if its bytes
          // prove damaged below: that is told as the record's own finding. Erasing again in a
          // second run changes nothing, so the restart need not undo it.
          if (!unmatched.empty()) unmatched.erase({device.name, device.serial, row.value(1).toByteArray()});
          const QString name =
              StoredRecordName(after, device, row.value(dateAt).toString(), row.value(timeAt).toString());
          const QByteArray bytes = row.value(2).toByteArray();
          const std::size_t findings = found.size();
          // The order of the tests matters: only bytes of the right size can be decoded, and only
          // bytes that match their digest are fit to judge the columns by. The else-if chain stops
          // at the first fault, so a record gives at most one finding, however many columns
          // differ.
          const std::optional<LogRecord> record = DecodeStoredRecord(bytes);
          if (!record) {
            found.push_back(WrongSizeRecordText(name, bytes.size()));
          } else if (!MatchesDigest({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())},
                                    row.value(1).toByteArray())) {
            found.push_back(DamagedRecordText(name));
          } else if (const QStringList apart =
                         ColumnsApart(row, 3, columns, QueryColumnValues(device, *record));
                     !apart.isEmpty()) {
            found.push_back(QStringLiteral("%1の列がバイトと合いません: %2").arg(name, apart.join(QStringLiteral("、"))));
          }
          // The group is taken from the stored columns, not from the decoded bytes, as a wrong
          // record may have no usable bytes. For a record that passed, the two agree, because
          // ColumnsApart() found no difference.
          const StepGroup group{row.value(dateAt).toString(), device, row.value(slotAt).toInt(),
                                row.value(modelAt).toString()};
          if (found.size() > findings) {
            wrong.push_back(group);  // told once, as the record's finding
          } else {
            whole.emplace_back(group, *record);
          }
          return true;
        },
        [&rows, &found, &whole, &wrong] {
          rows = 0;
          found.clear();
          whole.clear();
          wrong.clear();
        });
    // Done before `read` is looked at: what was found in the rows before a damaged place is kept
    // even when the page could not be finished.
    check.findings.insert(check.findings.end(), found.begin(), found.end());
    for (const auto& [group, record] : whole) steps.Add(group, record);
    leftOut.insert(wrong.begin(), wrong.end());
    if (!read) {
      if (!failed("記録を読み通せませんでした")) return std::nullopt;
      // Paging continues from the last id read, so there is no way past a page that fails. The
      // check goes on with the other parts, with `readAll` still false.
      break;
    }
    check.records += rows;
    // The larger of the two is passed because `total` is 0 when counting failed on damage; the
    // number done then never exceeds the total.
    if (progress && !progress(check.records, std::max(total, check.records))) {
      check.stopped = true;
      return check;
    }
    // A page that is not full is the last. 2500 records are read as 1000, 1000 and 500; 2000
    // records need a third query, which returns no rows and ends the loop.
    if (rows < kCheckPage) {
      readAll = true;
      break;
    }
  }

  // The day summaries, counted again from the records.
  if (!ForEachRow(
          QStringLiteral("SELECT COUNT(*) FROM record_days"), {},
          [&check](const QSqlQuery& row, QString*) {
            check.summaryRows = row.value(0).toLongLong();
            return true;
          },
          [] {})) {
    if (!failed("集計を読めませんでした")) return std::nullopt;
  }
  std::vector<QString> apart;
  if (!ForEachRow(
          SummaryMismatches(), {},
          [&apart](const QSqlQuery& row, QString*) {
            apart.push_back(QStringLiteral("%1が記録と合いません（記録 %2 件、集計 %3 件）")
                                .arg(SummaryRowName(row))
                                .arg(row.value(8).toLongLong())
                                .arg(row.value(9).toLongLong()));
            return true;
          },
          [&apart] { apart.clear(); })) {
    if (!failed("集計を数え直せませんでした")) return std::nullopt;
  }
  check.findings.insert(check.findings.end(), apart.begin(), apart.end());

  // The step summaries, counted again from the records read whole (a damaged one is summarised nowhere).
  if (readAll) {
    // Index 0 holds the day rows and index 1 the month rows, so that a bool `months` can pick the
    // set below.
    StepRows kept[2];
    const auto keep = [](StepRows& rows) {
      return [&rows](const QSqlQuery& row, QString*) {
        rows.insert(StepRowOf(row));
        return true;
      };
    };
    // The queries run in turn and stop at the first that fails, so the reason FailedPart() reports
    // is that query's. The stale groups need no clearing on a second run: `leftOut` is a set, and
    // the same groups go in again without effect.
    const bool read =
        ForEachRow(
            QStringLiteral("SELECT rec_date, device, device_serial, model_slot, model_name FROM step_stale"), {},
            [&leftOut](const QSqlQuery& row, QString*) {
              leftOut.insert({row.value(0).toString(), ArchivedDevice(row.value(1).toString(), row.value(2).toString()),
                            row.value(3).toInt(), row.value(4).toString()});
              return true;
            },
            [] {}) &&
        ForEachRow(StepRowsStatement(false), {}, keep(kept[0]), [&kept] { kept[0].clear(); }) &&
        ForEachRow(StepRowsStatement(true), {}, keep(kept[1]), [&kept] { kept[1].clear(); });
    if (!read) {
      if (!failed("工程の集計を読めませんでした")) return std::nullopt;
    } else {
      // The months are made from the recounted days and not from the records again. Groups in
      // `leftOut` are passed along because their recount is known to be incomplete or their kept
      // rows out of date; a difference there says nothing new.
      const StepRows days = steps.DayRows();
      for (const bool months : {false, true}) {
        const std::vector<QString> lines = StepRowsApart(months ? MonthsOfDays(days) : days, kept[months], months, leftOut);
        check.findings.insert(check.findings.end(), lines.begin(), lines.end());
      }
    }
  }

  // The lists the window's choices come from hold every device and model that records name.
  const struct {
    const char* statement;
    const char* what;
  } lists[] = {
      {"SELECT device, device_serial FROM (SELECT DISTINCT device, device_serial FROM records) AS named "
       "WHERE NOT EXISTS (SELECT 1 FROM record_devices AS listed WHERE listed.device = named.device AND "
       "listed.device_serial = named.device_serial) ORDER BY device, device_serial",
       "装置"},
      {"SELECT model_slot, model_name FROM (SELECT DISTINCT model_slot, model_name FROM records) AS named "
       "WHERE NOT EXISTS (SELECT 1 FROM record_models AS listed WHERE listed.model_slot = named.model_slot AND "
       "listed.model_name = named.model_name) ORDER BY model_slot, model_name",
       "機種"},
  };
  for (const auto& list : lists) {
    const bool devices = std::string_view(list.what) == "装置";
    std::vector<QString> missing;
    if (!ForEachRow(
            QString::fromLatin1(list.statement), {},
            [&missing, devices](const QSqlQuery& row, QString*) {
              missing.push_back(
                  devices ? QStringLiteral("装置 %1 の記録がありますが、装置の一覧にありません")
                                .arg(DeviceText({row.value(0).toString(), row.value(1).toString()}))
                          : QStringLiteral("機種 %1: %2 の記録がありますが、機種の一覧にありません")
                                .arg(row.value(0).toLongLong() + 1)
                                .arg(row.value(1).toString()));
              return true;
            },
            [&missing] { missing.clear(); })) {
      if (!failed(devices ? "装置の一覧を確かめられませんでした" : "機種の一覧を確かめられませんでした")) return std::nullopt;
    }
    check.findings.insert(check.findings.end(), missing.begin(), missing.end());
  }

  check.findings.insert(check.findings.end(), reads.begin(), reads.end());
  // Each record of a last read that no stored record of its device matches.
  if (readAll) {
    std::vector<std::pair<ArchivedDevice, int>> missing;
    for (const auto& [key, positions] : unmatched) {
      for (const int position : positions) missing.emplace_back(ArchivedDevice(std::get<0>(key), std::get<1>(key)), position);
    }
    // The map orders a device's records by digest, which has no relation to their place in the
    // read: position 7 may come before position 2. Sorting by name, serial number and position
    // lists them as the device sent them.
    std::sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) {
      return std::tie(a.first.name, a.first.serial, a.second) < std::tie(b.first.name, b.first.serial, b.second);
    });
    for (const auto& [device, position] : missing) {
      check.findings.push_back(
          QStringLiteral("装置 %1 の前回の読み込みの %2 件目の記録が、保存した記録にありません（消されたか、前回の読み込みが書き換えられています）")
              .arg(DeviceText(device))
              .arg(position));
    }
  }

  if (!EngineCheck(check)) return std::nullopt;
  return check;
}

bool Archive::FailedPart(const QString& what, ArchiveCheck& check) {
  // The reason is taken without the archive's name, because Named() puts the name in front again
  // below. This must come before lastError_ is overwritten, and it is valid only straight after
  // the failed ForEachRow(), which also set lastFailureShowsDamage_.
  const QString said = QStringLiteral("%1: %2").arg(what, LastReason());
  // Damage read from a file that another program may write meanwhile may be that program's writing.
  if (lastFailureShowsDamage_ && !unchanging_) {
    check.findings.push_back(said);
    return true;
  }
  lastError_ = Named(said);
  return false;
}

bool Archive::EngineCheck(ArchiveCheck& check) {
  std::vector<QString> said;
  if (engine_ == Engine::Sqlite) {
    const bool ran = ForEachRow(
        QStringLiteral("PRAGMA integrity_check"), {},
        [&said](const QSqlQuery& row, QString*) {
          // A row may hold several lines: one finding each.
          for (const QString& line : row.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            said.push_back(line);
          }
          return true;
        },
        [&said] { said.clear(); });
    if (!ran) {
      check.engineCheck = QStringLiteral("SQLite の integrity_check はできませんでした");
      return FailedPart(QStringLiteral("SQLite の integrity_check ができませんでした"), check);
    }
    check.engineCheck = QStringLiteral("SQLite の integrity_check");
    // SQLite answers with the single row "ok" when it finds nothing wrong; otherwise its lines are
    // the faults, and each becomes a finding.
    if (said != std::vector<QString>{QStringLiteral("ok")}) {
      for (const QString& line : said) check.findings.push_back(QStringLiteral("SQLite の integrity_check: %1").arg(line));
    }
    return true;
  }
  return ServerCheck(check);
}

bool Archive::ServerCheck(ArchiveCheck& check) {
  QSqlDatabase db = database();
  // Without amcheck, which only an administrator can install, the reads above are all the server
  // offers: each read page passes its checksum where the cluster keeps them.
  QString checksums;
  bool amcheck = false;
  bool heap = false;
  const bool asked = ForEachRow(
      QStringLiteral("SELECT current_setting('data_checksums'), "
                     "EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'amcheck'), "
                     "EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'verify_heapam')"),
      {},
      [&](const QSqlQuery& row, QString*) {
        checksums = row.value(0).toString();
        amcheck = row.value(1).toBool();
        // Asked for apart from the extension, since an amcheck that is installed may lack
        // verify_heapam. The indexes are then still checked and the tables left out.
        heap = row.value(2).toBool();
        return true;
      },
      [] {});
  if (!asked) return FailedPart(QStringLiteral("サーバーの点検の機能を調べられませんでした"), check);
  if (!amcheck) {
    check.engineCheck =
        QStringLiteral("PostgreSQL: amcheck がないため、表をすべて読み通して確かめました（ページのチェックサム %1）")
            .arg(checksums);
    return true;
  }
  QStringList tables;
  for (const char* table : kTables) tables.append(QStringLiteral("'%1'").arg(QString::fromLatin1(table)));
  std::vector<QString> indexes;
  // Only B-tree indexes are listed, as bt_index_check() refuses other kinds. pg_table_is_visible()
  // keeps to the tables that an unqualified name reaches, so tables of the same name in another
  // schema on the server are not mixed in.
  const bool listed = ForEachRow(
      QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                     "JOIN pg_class t ON t.oid = i.indrelid JOIN pg_am a ON a.oid = c.relam "
                     "WHERE a.amname = 'btree' AND pg_table_is_visible(t.oid) AND t.relname IN (%1) "
                     "ORDER BY c.relname")
          .arg(tables.join(QStringLiteral(", "))),
      {},
      [&indexes](const QSqlQuery& row, QString*) {
        indexes.push_back(row.value(0).toString());
        return true;
      },
      [&indexes] { indexes.clear(); });
  if (!listed && !FailedPart(QStringLiteral("索引の一覧を読めませんでした"), check)) return false;
  // Each check within a savepoint: one refused (a function this user may not run) leaves the snapshot's
  // transaction usable for the next. A table's check gives a row for each fault it found.
  int refused = 0;
  QString cannot;  // why a check could not run, for no reason of the archive's content
  const auto run = [&](const QString& statement, const QString& relation, const QString& what) {
    // After the first check that could not run, the remaining calls do nothing, and the first
    // reason is the one reported.
    if (!cannot.isEmpty()) return;
    QString reason;
    if (!RunSql(db, QStringLiteral("SAVEPOINT archive_check"), &reason)) {
      cannot = QStringLiteral("PostgreSQL の amcheck: %1 %2: %3").arg(what, relation, reason);
      return;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    query.bindValue(0, relation);
    if (!query.exec()) {
      // The code, the kind of failure and the text are all taken from the query before it is
      // finished and the transaction rolled back.
      const bool mayNot = query.lastError().nativeErrorCode() == QStringLiteral("42501");
      const bool damage = ShowsDamage(query);
      const QString why = QStringLiteral("PostgreSQL の amcheck: %1 %2: %3").arg(what, relation, SqlErrorText(query));
      query.finish();
      // PostgreSQL refuses further statements in a transaction after an error until it is rolled
      // back to a savepoint. If that fails, no later check could run, so even a lack of rights or
      // a sign of damage then ends as `cannot`.
      const bool rolledBack = RunSql(db, QStringLiteral("ROLLBACK TO SAVEPOINT archive_check"), nullptr);
      if (mayNot && rolledBack) {
        ++refused;  // insufficient privilege: nothing said about the archive
      } else if (damage && rolledBack) {
        check.findings.push_back(why);
      } else {
        cannot = why;
      }
      return;
    }
    // Only verify_heapam() returns rows that describe faults. bt_index_check() returns nothing of
    // use when it succeeds and reports a fault as an error, which the branch above handles.
    while (query.next() && what == QStringLiteral("表")) {
      check.findings.push_back(QStringLiteral("PostgreSQL の amcheck: 表 %1 のページ %2、行 %3: %4")
                                   .arg(relation, query.value(0).toString(), query.value(1).toString(),
                                        query.value(2).toString()));
    }
    query.finish();
    RunSql(db, QStringLiteral("RELEASE SAVEPOINT archive_check"), nullptr);
  };
  for (const QString& index : indexes) {
    // The second argument, true, also checks that the table's rows have their entries in the
    // index, beyond the index's own structure. It takes longer, as the whole table is read.
    run(QStringLiteral("SELECT bt_index_check(?::regclass, true)"), index, QStringLiteral("索引"));
  }
  if (heap) {
    for (const char* table : kTables) {
      run(QStringLiteral("SELECT blkno, offnum, msg FROM verify_heapam(?::regclass)"), QString::fromLatin1(table),
              QStringLiteral("表"));
    }
  }
  if (!cannot.isEmpty()) {
    lastError_ = Named(cannot);
    return false;
  }
  // The counts are of the checks asked for, including refused ones, whose number is added after
  // them. With 12 indexes and verify_heapam present the text names 12 indexes and 9 tables.
  check.engineCheck = QStringLiteral("PostgreSQL の amcheck（索引 %1%2）")
                          .arg(indexes.size())
                          .arg(heap ? QStringLiteral("、表 %1").arg(std::size(kTables)) : QString());
  if (refused > 0) check.engineCheck += QStringLiteral("、権限がなく %1 件は点検できませんでした").arg(refused);
  return true;
}

std::optional<SummaryRebuild> Archive::RebuildSummaries() {
  if (readOnly_) {
    lastError_ = Named(QStringLiteral("書き込めないファイルなので、集計を作り直せません"));
    return std::nullopt;
  }
  QSqlDatabase db = database();
  QString reason;
  SummaryRebuild rebuild;
  // The work sits in a lambda so that a failing step can simply return false: `transaction` is
  // then destroyed without a commit, and the changes gathered in `rebuild` are dropped with it.
  const bool done = [&] {
    // The write lock (SQLite) or a lock that lets readers on and keeps stores and deletes out (a
    // server): the records counted are those the summaries then count.
    SqlTransaction transaction(db, engine_, &reason);
    if (!transaction.begun()) return false;
    // This mode conflicts with itself as well as with writes, so two rebuilds at once run one
    // after the other. The tables must be locked before the first count below.
    if (engine_ == Engine::Postgres &&
        !RunSql(db, QStringLiteral("LOCK TABLE records, record_days, step_days, step_months, step_stale "
                                         "IN SHARE ROW EXCLUSIVE MODE"), &reason)) {
      return false;
    }
    {
      // The differences must be read before the rows are deleted, as they describe the old
      // summaries. The inner block ends this query before record_days is changed.
      QSqlQuery apart(db);
      apart.setForwardOnly(true);
      if (!apart.exec(SummaryMismatches())) {
        reason = SqlErrorText(apart);
        return false;
      }
      while (apart.next()) {
        const qlonglong counted = apart.value(8).toLongLong();
        const qlonglong kept = apart.value(9).toLongLong();
        // The counts differ in every row here, so they cannot both be 0. Kept 0 and counted 4 is a
        // row added; counted 0 and kept 3 a row removed; kept 3 and counted 5 a row changed from 3
        // to 5.
        rebuild.changes.push_back(kept == 0      ? QStringLiteral("%1: 加えました（記録 %2 件）").arg(SummaryRowName(apart)).arg(counted)
                                  : counted == 0 ? QStringLiteral("%1: 除きました（記録はなく、集計は %2 件でした）")
                                                       .arg(SummaryRowName(apart))
                                                       .arg(kept)
                                                 : QStringLiteral("%1: %2 件を %3 件にしました")
                                                       .arg(SummaryRowName(apart))
                                                       .arg(kept)
                                                       .arg(counted));
      }
      if (FetchFailed(apart, &reason)) return false;
    }
    if (!RunSql(db, QStringLiteral("DELETE FROM record_days"), &reason) || !RunSql(db, CountDaySummaries(), &reason)) {
      return false;
    }
    QSqlQuery rows(db);
    if (!rows.exec(QStringLiteral("SELECT COUNT(*) FROM record_days")) || !rows.next()) {
      reason = SqlErrorText(rows);
      return false;
    }
    rebuild.rows = rows.value(0).toLongLong();
    // Ends the read of record_days before the step tables are rewritten on the same connection.
    rows.finish();
    StepRows before[2];
    StepRows after[2];
    // The order is the point: old rows, rebuild, new rows, since the rebuild replaces what
    // `before` must hold. The first failure skips the rest and leaves its reason.
    if (!ReadStepRows(db, false, before[0], &reason) || !ReadStepRows(db, true, before[1], &reason) ||
        !RebuildAllStepSummaries(db, engine_, &rebuild.stepRows, &reason) ||
        !ReadStepRows(db, false, after[0], &reason) || !ReadStepRows(db, true, after[1], &reason)) {
      return false;
    }
    for (const bool months : {false, true}) {
      const std::vector<QString> lines = StepRowChanges(before[months], after[months], months);
      rebuild.changes.insert(rebuild.changes.end(), lines.begin(), lines.end());
    }
    // The commit's result decides the outcome: if it fails, the caller gets nullopt and not a list
    // of changes that never took effect.
    return transaction.Commit(&reason);
  }();
  if (!done) {
    lastError_ = Named(reason);
    return std::nullopt;
  }
  return rebuild;
}

}  // namespace vordane
