// ファイル → 印刷... and PDF に書き出す... through the real menu: the print preview opens with the
// sheet's pages, the PDF is written through the file writer, and both take in what the user typed first,
// as Save does.
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>

#if VORDANE_PRINT_SUPPORT
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#endif

#include "app/sheet_commands.h"
#include "editor/editor_view.h"
#include "specset/spec_file.h"
#include "tests/app/shell_fixture.h"
#include "tests/sheet/pdf_tools.h"
#include "tests/sheet/sheet_fixtures.h"
#include "tests/support/typing.h"

namespace vordane::test {
namespace {

using namespace command;

// Drives the File menu's print and PDF items as the user would and checks what reaches the
// scripted prompts and the disk. The tests start from a file holding a full sheet set, queue
// answers or set onModal, and then trigger the item. The dialogs run inside trigger(), so answers
// have to be queued first and results can be read as soon as it returns. The print tests depend on
// print support being built in; the PDF tests do not.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

class SheetCommandsTest : public ShellTest {
 protected:
  // The set goes through a real file so that the document has a path: the export test expects its
  // name, models.vrx2022, in the proposed PDF name and the page header.
  void StartOnFullSet() {
    path_ = WriteFile(QStringLiteral("models.vrx2022"), StoreSpecFile(FullSheetSet()));
    Start(WithFile(path_));
    ASSERT_TRUE(started_);
  }

  // The File menu's item with `text`, as the user picks it.
  QAction* FileItem(const char* text) {
    // Matches the whole label, including the mnemonic's & and the shortcut after the tab, so a
    // reworded item is reported here as missing.
    for (QAction* item : frame().fileMenu()->actions()) {
      if (item->text() == Utf8(text)) return item;
    }
    ADD_FAILURE() << "no item " << text;
    return nullptr;
  }

  QWidget* Control(int id) { return app_->view()->controls().widget(id); }

  void TypeComment(const QString& text) {
    // The cast is unchecked: control 1078 has to be a QPlainTextEdit.
    auto* comment = static_cast<QPlainTextEdit*>(Control(1078));
    comment->setFocus();
    // Typing at the end keeps the stored comment in front of the new text, which the PDF test
    // relies on when it looks for the last line plus " typed".
    comment->moveCursor(QTextCursor::End);
    TypeText(comment, text);
  }

  QString path_;
};

#if VORDANE_PRINT_SUPPORT
TEST_F(SheetCommandsTest, PrintOpensThePreviewWithTheSheetsPages) {
  StartOnFullSet();
  QAction* print = FileItem("印刷...\tCtrl+P(&P)");
  ASSERT_TRUE(print);
  EXPECT_TRUE(print->isEnabled());
  EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_TRUE(frame().toolBar()->actions().contains(print)) << "the tool bar's Print button";
  // -1 tells a preview that never opened from one that opened without pages.
  int pages = -1;
  prompts_.onModal = [&pages](QDialog& dialog) {
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(preview);
    // Lays the pages out now, so that the count does not depend on the dialog having been shown.
    preview->updatePreview();
    pages = preview->pageCount();
  };
  print->trigger();
  EXPECT_EQ(prompts_.log, QStringList{Utf8("modal: 印刷プレビュー")});
  EXPECT_EQ(pages, kMaxModels) << "one page for each model of 20 steps";
}

// Qt's print to file writes the PDF itself, straight through a link and over whatever a name stands for:
// 印刷... offers no file, and a printer that would write one anyway is refused. Only PDF に書き出す...
// writes the sheet to a file, through the program's one file writer.
TEST_F(SheetCommandsTest, PrintingNeverWritesAFile) {
  StartOnFullSet();
  const QString victim = WriteFile(QStringLiteral("victim.txt"), {'t', 'h', 'e', 'i', 'r', 's'});
  const QString link = dir_.filePath(QStringLiteral("sheet.pdf"));
  // A write to sheet.pdf would go through the link and change victim.txt, which the byte
  // comparison at the end would show.
  ASSERT_TRUE(QFile::link(victim, link));
  // Taken once the victim and the link exist, so that any difference afterwards is a file that
  // printing added or removed.
  const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  int printDialogs = 0;
  // Entered again from within itself: first for the preview, whose three clicks each bring up a
  // print dialog. Dialog 1 is accepted with a file name, dialog 2 with the PDF format, and both
  // are refused with a warning; dialog 3 is cancelled and gives none. That makes the six log
  // entries expected below.
  prompts_.onModal = [&](QDialog& dialog) {
    if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
      ++printDialogs;
      EXPECT_FALSE(print->testOption(QAbstractPrintDialog::PrintToFile));
      EXPECT_FALSE(print->testOption(QAbstractPrintDialog::PrintPageRange)) << "the sheet prints every page";
      // A printer set to write a file, however it came to be: named, or Qt's PDF printer (what a
      // system without printers has).
      if (printDialogs == 1) print->printer()->setOutputFileName(link);
      if (printDialogs == 2) print->printer()->setOutputFormat(QPrinter::PdfFormat);
      if (printDialogs < 3) {
        // The qualified call skips QPrintDialog's own accept, which on Unix copies the dialog's
        // fields into the printer and could undo the output just set.
        print->QDialog::accept();
      } else {
        print->reject();
      }
      return;
    }
    QPushButton* printButton = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == Utf8("印刷...")) printButton = button;
    }
    ASSERT_TRUE(printButton) << "the preview's 印刷... button";
    for (int click = 0; click < 3; ++click) printButton->click();
  };
  FileItem("印刷...\tCtrl+P(&P)")->trigger();
  EXPECT_EQ(printDialogs, 3);
  const QString refused =
      QStringLiteral("warning: ") +
      Utf8("ファイルへは印刷できません。PDF は ファイル → PDF に書き出す... で書き出してください。");
  EXPECT_EQ(prompts_.log, (QStringList{Utf8("modal: 印刷プレビュー"), Utf8("modal: 印刷"), refused, Utf8("modal: 印刷"),
                                       refused, Utf8("modal: 印刷")}));
  EXPECT_EQ(ReadFile(victim), (std::vector<std::uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
}

TEST_F(SheetCommandsTest, PrintAsksAboutValuesNotTakenInAsSaveDoes) {
  StartOnFullSet();
  // The text is typed but not taken into the document, which is what brings up the question.
  TypeText(static_cast<QLineEdit*>(Control(1029)), QStringLiteral("X"));
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::Cancel);
  prompts_.onModal = [](QDialog&) { ADD_FAILURE() << "the preview opened after キャンセル"; };
  FileItem("印刷...\tCtrl+P(&P)")->trigger();
  EXPECT_EQ(prompts_.log, QStringList{Utf8("yesnocancel: 更新されていない変更があります。更新しますか?")});
}
#endif

TEST_F(SheetCommandsTest, PdfExportWritesTheSheetOfTheFile) {
  StartOnFullSet();
  // The answer has no suffix, yet the result is looked for as sheet.pdf, so the default suffix has
  // to be added on the way.
  prompts_.saveFileAnswers.push_back(dir_.filePath(QStringLiteral("sheet")));
  FileItem("PDF に書き出す(&D)...")->trigger();
  ASSERT_EQ(prompts_.fileRequests.size(), 1u);
  const FileDialogRequest& request = prompts_.fileRequests[0];
  EXPECT_EQ(request.title, Utf8("PDF に書き出す"));
  EXPECT_EQ(request.filters, QStringList{QStringLiteral("PDF(*.pdf)")});
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("pdf"));
  // The proposal is the open file's path with its suffix replaced, so it stays in that file's
  // folder.
  EXPECT_EQ(request.proposedName, dir_.filePath(QStringLiteral("models.pdf")));
  EXPECT_TRUE(prompts_.warnings.isEmpty());
  const QString pdf = dir_.filePath(QStringLiteral("sheet.pdf"));
  EXPECT_EQ(PdfPageCount(pdf), kMaxModels);
  const QString header = PdfPageText(pdf, 1).section(QLatin1Char('\n'), 0, 0);
  EXPECT_TRUE(header.startsWith(QStringLiteral("models.vrx2022 "))) << header.toStdString();
  EXPECT_FALSE(header.contains(Utf8("未保存"))) << header.toStdString();
  EXPECT_TRUE(header.endsWith(QStringLiteral("1 / 20"))) << header.toStdString();
}

TEST_F(SheetCommandsTest, PdfExportTakesInTheTypedCommentAndSaysUnsaved) {
  StartOnFullSet();
  // Nothing here takes the comment in, so it can reach the PDF only if the export does that first.
  TypeComment(QStringLiteral(" typed"));
  prompts_.saveFileAnswers.push_back(dir_.filePath(QStringLiteral("sheet.pdf")));
  FileItem("PDF に書き出す(&D)...")->trigger();
  const QString text = PdfText(dir_.filePath(QStringLiteral("sheet.pdf")));
  const QString lastLine = ExpectedCommentLines(FullSheetSet().models[0]).last() + QStringLiteral(" typed");
  EXPECT_TRUE(text.contains(lastLine)) << lastLine.toStdString();
  EXPECT_TRUE(text.section(QLatin1Char('\n'), 0, 0).contains(Utf8("未保存")));
  // Exporting takes the comment into the document but does not count as saving it.
  EXPECT_TRUE(app_->document().isModified());
}

TEST_F(SheetCommandsTest, PdfExportThatFailsSaysWhyAndACancelWritesNothing) {
  StartOnFullSet();
  prompts_.saveFileAnswers.push_back(dir_.filePath(QStringLiteral("no/such/folder/sheet.pdf")));
  FileItem("PDF に書き出す(&D)...")->trigger();
  EXPECT_EQ(prompts_.warnings,
            QStringList{dir_.filePath(QStringLiteral("no/such/folder/sheet.pdf")) + Utf8(" が見つかりませんでした。")});
  // Cleared so that the check after the cancelled export sees new warnings alone.
  prompts_.warnings.clear();
  FileItem("PDF に書き出す(&D)...")->trigger();  // cancelled: no answer
  EXPECT_TRUE(prompts_.warnings.isEmpty());
  // Covers both attempts: neither the failed export nor the cancelled one leaves a PDF in the
  // test's folder.
  EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*.pdf")}), QStringList{});
}

}  // namespace
}  // namespace vordane::test
