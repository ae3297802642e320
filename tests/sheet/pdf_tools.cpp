/*
 * Runs poppler's command-line programs as child processes and turns what they print into Qt
 * strings, lists and bytes. The readers go through Run, the page facts by way of InfoField. A
 * program that fails records a test failure there and yields no bytes, so its caller ends with
 * empty text or 0.
 */
#include "tests/sheet/pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vordane::test {
namespace {

QByteArray Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // False from waitForFinished() covers both a program that did not start and one still running
  // after 60 seconds; the exit checks then count only for a process that ended.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                  << process.readAllStandardError().toStdString();
    // After a timeout the process still runs, so it is killed and waited for before QProcess is
    // destroyed.
    process.kill();
    process.waitForFinished();
    return {};
  }
  return process.readAllStandardOutput();
}

// `field` enters the pattern unescaped, so it must hold no regex special characters.
QString InfoField(const QString& path, const QString& field) {
  const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^") + field + QStringLiteral(":\\s*(.*)$"),
                                                           QRegularExpression::MultilineOption)
                                            .match(info);
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

}  // namespace

QString PdfText(const QString& path) {
  return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                                             QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
}

QString PdfPageText(const QString& path, int page) {
  const QString number = QString::number(page);
  return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                                             QStringLiteral("UTF-8"), QStringLiteral("-f"), number,
                                                             QStringLiteral("-l"), number, path, QStringLiteral("-")}));
}

QStringList PdfFonts(const QString& path) {
  QStringList lines =
      QString::fromUtf8(Run(QStringLiteral("pdffonts"), {path})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // mid(2) of a shorter list is empty, so a failed run gives no fonts.
  return lines.mid(2);
}

int PdfPageCount(const QString& path) { return InfoField(path, QStringLiteral("Pages")).toInt(); }

QString PdfPageSize(const QString& path) { return InfoField(path, QStringLiteral("Page size")); }

QByteArray PdfPagePicture(const QString& path, int page, int dpi) {
  const QString number = QString::number(page);
  // With no output name after the path, pdftoppm writes to standard output, which Run returns.
  return Run(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                          QStringLiteral("-f"), number, QStringLiteral("-l"), number, path});
}

QString Squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

}  // namespace vordane::test
