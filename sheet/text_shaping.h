#pragma once
// Text shaping takes its language from LC_CTYPE once, when the first text is shaped, and the CJK faces
// then swap in that language's forms: under zh_CN or ko_KR even the Japanese face draws Chinese or
// Korean 直, 入, 機. Shaping the first text under the "C" locale keeps every face's own forms.

#include <QFont>

namespace vordane {

// Shapes a text in `font` under the "C" locale. Call before any other text is shaped, right after the
// application object is made; `font` is then loaded already.
void ShapeFirstTextWithoutLocale(const QFont& font);

}  // namespace vordane
