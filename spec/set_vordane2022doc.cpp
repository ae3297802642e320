/*
 * Ties a spec set to its file: opening reads the whole file and parses it into this object, saving
 * serialises this object and writes the bytes. Both take the new path and clear the modified flag
 * only as their last step, so a failed save still counts as unsaved under the old path.
 */
#include "spec/set_vordane2022doc.h"

#include <QFileInfo>

#include "spec/spec_file.h"

namespace vordane {

bool Cset_vordane2022Doc::OnNewDocument() {
  pathName_.clear();
  modified_ = false;
  return true;
}

FileOutcome Cset_vordane2022Doc::OnOpenDocument(const QString& path) {
  std::vector<std::uint8_t> bytes;
  if (FileOutcome read = ReadWholeFile(path, bytes); !read.ok) return read;
  if (LoadSpecFile(bytes, *this) != SpecLoadResult::Ok) {
    return FileOutcome::Failure(QString::fromUtf8("予期しないファイル形式です。"));
  }
  pathName_ = QFileInfo(path).absoluteFilePath();
  modified_ = false;
  return FileOutcome::Success();
}

FileOutcome Cset_vordane2022Doc::OnSaveDocument(const QString& path) {
  const std::vector<std::uint8_t> bytes = StoreSpecFile(*this);
  if (FileOutcome written = WriteWholeFile(path, bytes); !written.ok) return written;
  pathName_ = QFileInfo(path).absoluteFilePath();
  modified_ = false;
  return FileOutcome::Success();
}

QString Cset_vordane2022Doc::title() const {
  return pathName_.isEmpty() ? QString::fromUtf8("無題") : QFileInfo(pathName_).fileName();
}

}  // namespace vordane
