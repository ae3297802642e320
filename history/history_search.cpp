/*
 * Runs each question on the worker's thread and brings its answer back to the asking one. Ask()
 * queues a call to Run(), and the result returns in a second queued call, which emits it. The
 * number drawn in Ask() goes with both and decides on return whether the answer still counts. Both
 * asked_ and waiting_ are touched only on the asking side, so they need no lock.
 */
#include "history/history_search.h"

#include <QThread>
#include <memory>

#include "archive/archive.h"

namespace vordane {

class HistorySearch::Worker : public QObject {
 public:
  explicit Worker(QString url) : url_(std::move(url)) {}

  HistorySearchAnswer Run(const ArchiveFilter& filter, const RecordOrder& order, int rows) {
    HistorySearchAnswer answer{filter, order, false, {}, {}, {}};
    // A failed open leaves archive_ null, so the next question tries again.
    if (!archive_) archive_ = Archive::Open(url_, &answer.error);
    if (!archive_) return answer;
    auto page = archive_->Records(filter, order, rows);
    auto days = page ? archive_->YieldByDay(filter) : std::nullopt;
    if (!days) {
      answer.error = archive_->lastError();
      return answer;
    }
    answer.ok = true;
    answer.page = std::move(*page);
    answer.days = std::move(*days);
    return answer;
  }

 private:
  QString url_;
  std::unique_ptr<Archive> archive_;
};

HistorySearch::HistorySearch(QString url, QObject* parent)
    : QObject(parent), thread_(new QThread(this)), worker_(new Worker(std::move(url))) {
  // The worker has no parent, as Qt moves no object that has one.
  worker_->moveToThread(thread_);
  // The archive is closed on the thread that opened it.
  connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_->start();
}

HistorySearch::~HistorySearch() {
  // A query under way is not broken off: wait() blocks until it returns, as its call still uses
  // `this`.
  thread_->quit();
  thread_->wait();
}

void HistorySearch::Ask(const ArchiveFilter& filter, const RecordOrder& order, int rows) {
  const quint64 asked = ++asked_;
  waiting_ = true;
  QMetaObject::invokeMethod(
      worker_,
      [this, worker = worker_, filter, order, rows, asked] {
        auto answer = std::make_shared<HistorySearchAnswer>(worker->Run(filter, order, rows));
        QMetaObject::invokeMethod(
            this,
            [this, answer, asked] {
              if (!waiting_ || asked != asked_) return;  // a newer question, or none, is open
              waiting_ = false;
              emit answered(*answer);
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

}  // namespace vordane
