/*
 * Puts Qt's own texts, such as standard button labels, into Japanese; the application object must
 * exist first, as it owns the translator.
 */
#include "app/standard_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vordane {

void InstallJapaneseStandardTexts() {
  static QTranslator* installed = nullptr;
  if (installed) return;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  // Set only on success, so a call after a failed load tries again.
  installed = translator;
}

}  // namespace vordane
