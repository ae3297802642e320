#pragma once
// The document: the spec set by value, plus the file it came from and whether it has unsaved edits.

#include <QString>

#include "text/file_io.h"
#include "specset/spec_set.h"

namespace vordane {

// Said after a load that could not read the comments, which a save would then store empty.
QString CommentsUnreadNotice();

class SpecDocument : public SpecSet {
 public:
  // Starts an untitled document. The spec set in memory is kept as it is; only the file is forgotten.
  bool OnNewDocument();

  // Loads a spec file. All or nothing: a failure leaves models, comments, path and title as they were.
  // A file whose comments could not be read loads with every comment empty and CommentsUnreadNotice().
  FileOutcome OnOpenDocument(const QString& path);

  // Saves the spec set; on success the document takes that path.
  FileOutcome OnSaveDocument(const QString& path);

  const QString& pathName() const { return pathName_; }
  // The file's name, or "無題" for a document without a file.
  QString title() const;

  bool isModified() const { return modified_; }
  void setModifiedFlag(bool modified = true) { modified_ = modified; }

 private:
  QString pathName_;
  bool modified_ = false;
};

}  // namespace vordane
