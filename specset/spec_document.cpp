#include "specset/spec_document.h"

#include <QFileInfo>

#include "specset/spec_file.h"

namespace vordane {

QString CommentsUnreadNotice() {
  return QString::fromUtf8("コメントを読み込めませんでした。保存するとコメントは空になります。");
}

bool SpecDocument::OnNewDocument() {
  pathName_.clear();
  modified_ = false;
  return true;
}

FileOutcome SpecDocument::OnOpenDocument(const QString& path) {
  std::vector<std::uint8_t> bytes;
  if (FileOutcome read = ReadWholeFile(path, bytes); !read.ok) return read;
  const SpecLoadResult loaded = LoadSpecFile(bytes, *this);
  if (loaded == SpecLoadResult::UnexpectedFormat) return FileOutcome::Failure(UnexpectedFormatMessage());
  pathName_ = QFileInfo(path).absoluteFilePath();
  modified_ = false;
  FileOutcome outcome = FileOutcome::Success();
  if (loaded == SpecLoadResult::CommentsUnread) outcome.notice = CommentsUnreadNotice();
  return outcome;
}

FileOutcome SpecDocument::OnSaveDocument(const QString& path) {
  const std::vector<std::uint8_t> bytes = StoreSpecFile(*this);
  if (FileOutcome written = WriteWholeFile(path, bytes); !written.ok) return written;
  pathName_ = QFileInfo(path).absoluteFilePath();
  modified_ = false;
  return FileOutcome::Success();
}

QString SpecDocument::title() const {
  return pathName_.isEmpty() ? QString::fromUtf8("無題") : QFileInfo(pathName_).fileName();
}

}  // namespace vordane
