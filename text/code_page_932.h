#pragma once
// The operating system's converter for code page 932 (Shift_JIS with its Windows extensions), which
// shift_jis.cpp builds on: one implementation per platform, the same bytes on each.

#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace vordane {

// Called with a character that has no form in the code page; the encoding stops when it returns false.
using RefusedCharacter = std::function<bool(std::u16string_view character)>;

// Appends the code page's bytes of `text` to `out`. False when a refusal stopped it or there is no
// converter.
bool EncodeCodePage932(std::u16string_view text, std::string& out, const RefusedCharacter& onRefused);

// Appends the characters of `bytes` to `result`, U+FFFD for each byte that starts no character.
void DecodeCodePage932(std::string_view bytes, QString& result);

}  // namespace vordane
