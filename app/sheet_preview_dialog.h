#pragma once
// The spec sheet's print preview, from which it is printed. Printing never writes a file: Qt's print
// to file writes the PDF itself, past the program's one file writer (through a link, over whatever the
// name stands for). So 印刷... offers printers only, and a printer that would still write a file is
// refused with a word on ファイル → PDF に書き出す..., which writes the PDF as every file is written.

#include <QDialog>
#include <functional>

#include "ui/prompts.h"

class QPrinter;
class QPrintPreviewWidget;

namespace vordane {

// Whether printing on `printer` writes a file instead of sending the pages to a printer.
bool PrintsToFile(const QPrinter& printer);

class SheetPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  using Painter = std::function<void(QPrinter& printer)>;

  // Shows the pages that `paint` paints on `printer`; 印刷... asks through `prompts` which printer, and
  // paints on it.
  SheetPreviewDialog(QPrinter& printer, Prompts& prompts, Painter paint, QWidget* parent = nullptr);

 private:
  void Print();

  QPrinter& printer_;
  Prompts& prompts_;
  QPrintPreviewWidget* preview_;
};

}  // namespace vordane
