/*
 * Measuring a single letter is enough to trigger shaping.
 */
#include "sheet/text_shaping.h"

#include <QByteArray>
#include <QFontMetrics>
#include <clocale>

namespace vordane {

void ShapeFirstTextWithoutLocale(const QFont& font) {
  // A copy, since the next setlocale call may overwrite the returned string.
  const QByteArray locale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  static_cast<void>(QFontMetrics(font).horizontalAdvance(QStringLiteral("A")));
  std::setlocale(LC_CTYPE, locale.constData());
}

}  // namespace vordane
