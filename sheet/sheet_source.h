#pragma once
// What a spec sheet shows: the spec set, and the file it stands for, so that a sheet on paper can be
// matched with the file it was printed from.

#include <QDateTime>
#include <QString>

#include "specset/spec_document.h"
#include "specset/spec_set.h"

namespace vordane {

struct SheetSource {
  SpecSet set;
  QString fileName;      // the file's name without its folder, or "無題"
  QDateTime modified;    // when the file was last written; invalid without a file
  QString digest12;      // the first 12 hex digits of the SHA-256 of the file's bytes; empty without a file
  bool unsaved = false;  // what the sheet shows is not what the file holds
  bool commentsUnread = false;  // it is, but the file's comments could not be read: every comment is empty
};

// The document as it is now. It counts as unsaved while it has edits not saved, has never been saved,
// or its file cannot be read or no longer holds what the document shows (another program wrote it).
SheetSource SheetSourceOf(const SpecDocument& document);

}  // namespace vordane
