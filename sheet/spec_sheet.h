#pragma once
// The spec sheet: the spec set on A4 pages for people, printed or as PDF. Every page has a header with
// the file's name, when it was last written, the first 12 hex digits of its SHA-256 and "n / N"; the
// first page has the approval block (作成, 確認, 承認). Each model shows its slot, name, 梱包数 and
// comment and a table of its steps. Text is text on the page, in an embedded Japanese font, so that a
// PDF viewer selects and finds it.

#include <QByteArray>
#include <QString>

#include "sheet/sheet_source.h"
#include "text/file_io.h"

class QPagedPaintDevice;

namespace vordane {

// Paints the sheet on `device` (a printer, a PDF writer), whose page it sets to A4 landscape, a page
// at a time. False when the device cannot be painted on.
bool PaintSpecSheet(const SheetSource& source, QPagedPaintDevice& device);

// The sheet as a PDF file's bytes; empty when it could not be made.
QByteArray SpecSheetPdf(const SheetSource& source);

// Writes the sheet as PDF to `path` through the program's one file writer, with its file messages.
FileOutcome WriteSpecSheet(const QString& path, const SheetSource& source);

}  // namespace vordane
