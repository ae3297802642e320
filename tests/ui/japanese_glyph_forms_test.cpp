// Japanese forms of 直, 入, 機, 置, ... in the form and the menus whatever the user's locale: the text is
// painted by a child process started under each locale, since the locale is taken when the application
// object is made.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vordane::test {
namespace {

struct Painting {
  QString locale;  // LC_CTYPE as the child saw it
  QImage image;
};

Painting PaintUnder(const QString& locale, const QString& family = {}) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("forms.png"));
  QProcess painter;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LOCPATH"), QStringLiteral(VORDANE_TEST_LOCALES));
  environment.insert(QStringLiteral("LANG"), locale);
  environment.insert(QStringLiteral("LC_ALL"), locale);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  painter.setProcessEnvironment(environment);
  QStringList arguments{out};
  if (!family.isEmpty()) arguments << family;
  painter.start(QStringLiteral(VORDANE_GLYPH_FORMS_PAINTER), arguments);
  EXPECT_TRUE(painter.waitForFinished(60000));
  EXPECT_EQ(painter.exitCode(), 0) << painter.readAllStandardError().toStdString();
  return {QString::fromLocal8Bit(painter.readAllStandardOutput()).trimmed(), QImage(out)};
}

TEST(JapaneseGlyphForms, FormAndMenusDrawJapaneseFormsUnderEveryLocale) {
  const Painting japanese = PaintUnder(QStringLiteral("ja_JP.UTF-8"));
  ASSERT_EQ(japanese.locale, QStringLiteral("ja_JP.UTF-8"));
  ASSERT_FALSE(japanese.image.isNull());

  // The Chinese face really draws these characters differently, so equal images mean Japanese forms.
  const Painting chinese = PaintUnder(QStringLiteral("zh_CN.UTF-8"), QStringLiteral("Noto Sans Mono CJK SC"));
  EXPECT_TRUE(chinese.image != japanese.image) << "the Chinese face draws the same shapes";

  for (const QString& locale : {QStringLiteral("zh_CN.UTF-8"), QStringLiteral("ko_KR.UTF-8")}) {
    SCOPED_TRACE(locale.toStdString());
    const Painting painting = PaintUnder(locale);
    ASSERT_EQ(painting.locale, locale);
    EXPECT_TRUE(painting.image == japanese.image) << "shapes other than the Japanese forms";
  }
}

}  // namespace
}  // namespace vordane::test
