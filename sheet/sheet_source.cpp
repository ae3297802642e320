#include "sheet/sheet_source.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "specset/spec_file.h"
#include "text/file_io.h"

namespace vordane {
namespace {

QString Digest12(const std::vector<std::uint8_t>& bytes) {
  const QByteArrayView view(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return QString::fromLatin1(QCryptographicHash::hash(view, QCryptographicHash::Sha256).toHex().left(12));
}

// Whether the file's bytes load as the spec set the document holds. The load starts from the document's
// own set, so that only what a file carries is compared.
bool HoldsDocument(const std::vector<std::uint8_t>& bytes, const SpecSet& shown) {
  SpecSet loaded = shown;
  return LoadSpecFile(bytes, loaded) != SpecLoadResult::UnexpectedFormat && loaded == shown;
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
  source.modified = QFileInfo(document.pathName()).lastModified();
  source.digest12 = Digest12(bytes);
  if (!HoldsDocument(bytes, document)) source.unsaved = true;
  return source;
}

}  // namespace vordane
