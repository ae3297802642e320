#pragma once
// What poppler's tools (Debian's poppler-utils) read in a PDF file: its text, its fonts, its pages.

#include <QString>
#include <QStringList>

namespace vordane::test {

// The text in the order it is drawn (pdftotext -raw), one line per line drawn.
QString PdfText(const QString& path);
// The text of one page (from 1).
QString PdfPageText(const QString& path, int page);
// pdffonts' table, without its two heading lines: one line per font.
QStringList PdfFonts(const QString& path);
// pdfinfo's "Pages" and "Page size" ("842 x 595 pts (A4)"); 0 and empty when it cannot read the file.
int PdfPageCount(const QString& path);
QString PdfPageSize(const QString& path);
// The page drawn as a grey-scale picture at `dpi` (pdftoppm), as PGM bytes.
QByteArray PdfPagePicture(const QString& path, int page, int dpi);

// `text` without any blank or line break, so that a text broken over lines compares with its whole.
QString Squeezed(QString text);

}  // namespace vordane::test
