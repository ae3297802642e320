/*
 * Turns the document into a SheetSource and sends it to a print preview or a PDF file. The source
 * is built only after TakeInEdits succeeds, as text not yet taken in would be missing from it.
 * Without print support Print has an empty body.
 */
#include "app/sheet_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#if VORDANE_PRINT_SUPPORT
#include <QPrinter>

#include "app/sheet_preview_dialog.h"
#endif

#include "sheet/sheet_source.h"
#include "sheet/spec_sheet.h"

namespace vordane {
namespace {

// The document's file with ".pdf" for its extension, or the title's name for a document without one.
QString ProposedPdfName(const SpecDocument& document) {
  if (document.pathName().isEmpty()) return document.title() + QStringLiteral(".pdf");
  const QFileInfo file(document.pathName());
  // Only the last suffix is replaced, in the document's own folder: "a/line.v2.dat" proposes
  // "a/line.v2.pdf".
  return file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"));
}

}  // namespace

void SheetCommands::Print() {
#if VORDANE_PRINT_SUPPORT
  if (!TakeInEdits()) return;
  const SheetSource source = SheetSourceOf(document_);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(source.fileName);
  // The dialog and its painter hold printer and source by reference, so both are declared before
  // it and outlive it.
  SheetPreviewDialog preview(
      printer, prompts_, [&source](QPrinter& target) { PaintSpecSheet(source, target); }, window_);
  prompts_.RunModal(preview);
#endif
}

bool SheetCommands::ExportPdf() {
  if (!TakeInEdits()) return false;
  FileDialogRequest request;
  request.title = QString::fromUtf8("PDF に書き出す");
  request.filters = {QStringLiteral("PDF(*.pdf)")};
  request.proposedName = ProposedPdfName(document_);
  request.defaultSuffix = QStringLiteral("pdf");
  const QString path = prompts_.GetSaveFileName(window_, request);
  // An empty path means the user cancelled, which ends without a warning.
  if (path.isEmpty()) return false;
  const FileOutcome written = WriteSpecSheet(path, SheetSourceOf(document_));
  if (!written.ok) prompts_.ShowWarning(window_, written.message);
  return written.ok;
}

}  // namespace vordane
