#pragma once
// The history window's first page and day summaries for a filter, asked on a thread of its own over a
// connection of its own (a database connection serves only the thread that opened it), so that the
// window goes on answering while the archive searches. Only the answer to the last question is given:
// one that comes after a newer question, or after Cancel(), is dropped.

#include <QObject>
#include <QString>
#include <vector>

#include "archive/archive_query.h"

class QThread;

namespace vordane {

struct HistorySearchAnswer {
  ArchiveFilter filter;
  RecordOrder order;
  bool ok = false;
  QString error;  // when !ok, naming the archive
  std::vector<ArchivedRecord> page;
  std::vector<DaySummary> days;
};

class HistorySearch : public QObject {
  Q_OBJECT

 public:
  // Opens the archive at `url` on its thread when first asked.
  explicit HistorySearch(QString url, QObject* parent = nullptr);
  ~HistorySearch() override;

  // Asks for the first `rows` records of `filter` in `order` and its day summaries.
  void Ask(const ArchiveFilter& filter, const RecordOrder& order, int rows);
  // Drops the answer to the question asked last, if it has not come yet.
  void Cancel() { waiting_ = false; }
  // Whether an answer is still to come.
  bool waiting() const { return waiting_; }

 signals:
  void answered(const vordane::HistorySearchAnswer& answer);

 private:
  class Worker;
  QThread* thread_;
  Worker* worker_;  // lives on `thread_`
  quint64 asked_ = 0;
  bool waiting_ = false;
};

}  // namespace vordane
