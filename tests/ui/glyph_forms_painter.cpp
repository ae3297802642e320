// Paints Han characters whose Japanese and Chinese forms differ, as the program sets them, into a PNG:
// the first line in the editor form's font, the second in the font of menus and message boxes. With a
// family name as second argument both lines use that family instead. Prints the C library's LC_CTYPE,
// so that the caller can tell the locale it asked for was really in force.
//   glyph_forms_painter OUT.png [FAMILY]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <clocale>
#include <cstdio>

#include "ui/form_fonts.h"
#include "res/dialog_template.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  vordane::InstallJapaneseFonts();
  QFont form = vordane::TemplateFont(vordane::res::EditorFormTemplate());
  QFont menus = QApplication::font();
  if (argc > 2) {
    form.setFamilies({QString::fromUtf8(argv[2])});
    menus.setFamilies({QString::fromUtf8(argv[2])});
  }
  // Large enough that the strokes that tell the forms apart cover whole pixels.
  form.setPixelSize(32);
  menus.setPixelSize(32);

  const QString text = QString::fromUtf8("直入機置込削電源全以");
  QImage image(400, 90, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(form);
    painter.drawText(4, 38, text);
    painter.setFont(menus);
    painter.drawText(4, 82, text);
  }
  std::printf("%s\n", std::setlocale(LC_CTYPE, nullptr));
  return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
