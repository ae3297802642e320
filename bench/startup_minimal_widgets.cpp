// The reference for the start-up benchmark: the smallest Qt Widgets program that shows Japanese as the
// program does, one label in a window in the editor form's font, ending as soon as its window is shown
// and its event loop idle. Loading the CJK font is thereby the reference's cost as well.
#include <QApplication>
#include <QLabel>

#include "ui/form_fonts.h"
#include "bench/startup_idle.h"
#include "res/dialog_template.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vordane::InstallJapaneseFonts();
  QLabel window(QString::fromUtf8("検査規格"));
  window.setFont(vordane::TemplateFont(vordane::res::EditorFormTemplate()));
  window.show();
  vordane::bench::IdleReporter idle(window);
  return QApplication::exec();
}
