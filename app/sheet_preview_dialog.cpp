/*
 * Previews the sheet and prints it from the same widget. Preview, print dialog and printing share
 * the caller's one QPrinter, so the choice made in the dialog applies to the pages printed
 * afterwards.
 */
#include "app/sheet_preview_dialog.h"

#include <QBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

namespace vordane {

bool PrintsToFile(const QPrinter& printer) {
  // Either sign is enough: a native printer with an output file name also writes a file.
  return printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty();
}

SheetPreviewDialog::SheetPreviewDialog(QPrinter& printer, Prompts& prompts, Painter paint, QWidget* parent)
    : QDialog(parent), printer_(printer), prompts_(prompts), preview_(new QPrintPreviewWidget(&printer, this)) {
  setWindowTitle(QString::fromUtf8("印刷プレビュー"));
  // The lambda keeps its own copy of the painter, since the widget asks for pages long after the
  // constructor returns.
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, [paint](QPrinter* target) { paint(*target); });
  auto* print = new QPushButton(QString::fromUtf8("印刷..."), this);
  auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
  connect(print, &QPushButton::clicked, this, &SheetPreviewDialog::Print);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(preview_);
  // Four fifths of the available screen: 1920 x 1080 gives 1536 x 864.
  if (const QScreen* shown = screen()) resize(shown->availableSize() * 4 / 5);
}

void SheetPreviewDialog::Print() {
  QPrintDialog dialog(&printer_, this);
  dialog.setWindowTitle(QString::fromUtf8("印刷"));
  // Only what the sheet follows: it prints every page, and never to a file.
  dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies);
  prompts_.RunModal(dialog);
  if (dialog.result() != QDialog::Accepted) return;
  if (PrintsToFile(printer_)) {
    // The shared printer would otherwise keep the file name after this refusal.
    printer_.setOutputFileName(QString());
    prompts_.ShowWarning(this, QString::fromUtf8("ファイルへは印刷できません。PDF は ファイル → PDF に書き出す... で"
                                                 "書き出してください。"));
    return;
  }
  // Emits paintRequested again, so the painter runs afresh on the chosen printer.
  preview_->print();
}

}  // namespace vordane
