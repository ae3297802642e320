#pragma once
// The texts Qt itself puts on standard buttons and dialogs (はい, いいえ, キャンセル, the file dialog's
// captions) in Japanese, like the rest of the program, whatever the user's locale.

namespace vordane {

// Loads Qt's own Japanese texts once; without them installed the standard texts stay in English.
void InstallJapaneseStandardTexts();

}  // namespace vordane
