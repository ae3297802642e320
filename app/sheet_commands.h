#pragma once
// The spec sheet's commands on the one document: 印刷... (the print preview, from which it is printed on
// a printer, never to a file) and PDF に書き出す..., which writes the PDF through the one file writer. Both
// take in what the user typed first, as Save does, and show the document as it is then.

#include <QString>
#include <functional>

#include "ui/prompts.h"
#include "specset/spec_document.h"

class QWidget;

namespace vordane {

// Whether this build can print: the Windows build's Qt has no print support, and there the sheet goes
// to PDF only.
inline constexpr bool kCanPrintSheet = VORDANE_PRINT_SUPPORT != 0;

class SheetCommands {
 public:
  SheetCommands(const SpecDocument& document, Prompts& prompts) : document_(document), prompts_(prompts) {}

  // The window that owns the dialogs.
  void setWindow(QWidget* window) { window_ = window; }
  // Takes what the user typed into the document, as before a save; false stops the command.
  void setEditsTakeIn(std::function<bool()> takeIn) { takeInEdits_ = std::move(takeIn); }

  // Shows the sheet in the print preview, which prints it. Only where kCanPrintSheet.
  void Print();
  // Asks for a PDF file and writes the sheet to it; false when cancelled or not written (said why).
  bool ExportPdf();

 private:
  bool TakeInEdits() { return !takeInEdits_ || takeInEdits_(); }

  const SpecDocument& document_;
  Prompts& prompts_;
  QWidget* window_ = nullptr;
  std::function<bool()> takeInEdits_;
};

}  // namespace vordane
