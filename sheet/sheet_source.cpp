#include "sheet/sheet_source.h"

#include <QCryptographicHash>

#include "specset/spec_file.h"
#include "text/file_io.h"
#include "text/file_system.h"

namespace vordane {
namespace {

QString Digest12(const std::vector<std::uint8_t>& bytes) {
  const QByteArrayView view(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return QString::fromLatin1(QCryptographicHash::hash(view, QCryptographicHash::Sha256).toHex().left(12));
}

// Whether the file's bytes are the models the document has in use, which the sheet shows: loaded into a
// fresh set, they store exactly as the document does. A load over the document would find anything the
// file does not carry in the document already, and an empty file, which loads as nothing, would hold
// every document; it holds only one without models. `commentsUnread` tells whether the file's comments
// could not be read.
bool HoldsDocument(const std::vector<std::uint8_t>& bytes, const SpecSet& shown, bool& commentsUnread) {
  commentsUnread = false;
  if (bytes.empty()) return shown.modelCount == 0;
  SpecSet loaded;
  const SpecLoadResult result = LoadFreshSpecSet(bytes, loaded);
  commentsUnread = result == SpecLoadResult::CommentsUnread;
  return result != SpecLoadResult::UnexpectedFormat && StoreSpecFile(loaded) == StoreSpecFile(shown);
}

}  // namespace

SheetSource SheetSourceOf(const SpecDocument& document) {
  SheetSource source;
  source.set = document;
  source.fileName = document.title();
  source.unsaved = document.isModified() || document.pathName().isEmpty();
  if (document.pathName().isEmpty()) return source;
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(document.pathName(), bytes).ok) {
    source.unsaved = true;
    return source;
  }
  source.modified = FileModified(document.pathName());
  source.digest12 = Digest12(bytes);
  bool commentsUnread = false;
  if (HoldsDocument(bytes, document, commentsUnread)) {
    source.commentsUnread = commentsUnread;  // the empty comments on the sheet are the file's
  } else {
    source.unsaved = true;
  }
  return source;
}

}  // namespace vordane
