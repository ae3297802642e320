#include "text/shift_jis.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace vordane {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

#ifndef _WIN32
// glibc's "CP932" behaves as Windows code page 932, best-fit forms and extension characters included.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; returns false at the first byte that cannot be converted,
  // leaving `in`/`inLeft` on it. Output goes to `out`.
  bool Run(const char*& in, std::size_t& inLeft, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 512> buffer{};
    while (inLeft > 0) {
      char* outPtr = buffer.data();
      std::size_t outLeft = buffer.size();
      char* inPtr = const_cast<char*>(in);
      const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      in = inPtr;
      out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
      if (result == static_cast<std::size_t>(-1) && error != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& Decoder() {
  thread_local Converter converter("UTF-16LE", "CP932");
  return converter;
}

Converter& Encoder() {
  thread_local Converter converter("CP932", "UTF-16LE");
  return converter;
}
#endif

std::u16string_view AsUtf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Encodes UTF-16; at a character without a form calls onRefused(character) and stops if it says so.
template <typename OnRefused>
bool Encode(std::u16string_view text, std::string& out, OnRefused onRefused) {
#ifdef _WIN32
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t units = (QChar::isHighSurrogate(text[i]) && i + 1 < text.size()) ? 2 : 1;
    BOOL usedDefault = FALSE;
    char buffer[8];
    const int n = WideCharToMultiByte(932, 0, reinterpret_cast<LPCWCH>(text.data() + i), static_cast<int>(units),
                                      buffer, sizeof buffer, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) {
      if (!onRefused(text.substr(i, units))) return false;
    } else {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    i += units;
  }
  return true;
#else
  Converter& encoder = Encoder();
  if (!encoder.valid()) return false;
  const char* in = reinterpret_cast<const char*>(text.data());
  std::size_t inLeft = text.size() * 2;
  while (!encoder.Run(in, inLeft, out)) {
    const auto offset = static_cast<std::size_t>(in - reinterpret_cast<const char*>(text.data())) / 2;
    const std::size_t units = (QChar::isHighSurrogate(text[offset]) && offset + 1 < text.size()) ? 2 : 1;
    if (!onRefused(text.substr(offset, units))) return false;
    in += units * 2;
    inLeft -= std::min(inLeft, units * 2);
  }
  return true;
#endif
}

}  // namespace

bool IsShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::size_t ShiftJisPrefixLength(std::string_view text, std::size_t maxBytes) {
  std::size_t length = 0;
  while (length < text.size()) {
    const std::size_t width = IsShiftJisLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1;
    if (length + width > maxBytes || length + width > text.size()) break;
    length += width;
  }
  return length;
}

QString FromShiftJis(std::string_view bytes) {
  QString result;
  result.reserve(static_cast<qsizetype>(bytes.size()));
#ifdef _WIN32
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t width =
        (IsShiftJisLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
    wchar_t wide[2];
    const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data() + i, static_cast<int>(width), wide, 2);
    if (n > 0) {
      result.append(QString::fromWCharArray(wide, n));
      i += width;
    } else {
      result.append(QChar(kReplacement));
      i += 1;
    }
  }
#else
  Converter& decoder = Decoder();
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  std::string utf16;
  while (true) {
    const bool complete = decoder.Run(in, inLeft, utf16);
    result.append(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.data()), static_cast<qsizetype>(utf16.size() / 2)));
    utf16.clear();
    if (complete || inLeft == 0) break;
    // An invalid byte, or a lead byte without a valid partner: replace that one byte and go on.
    result.append(QChar(kReplacement));
    ++in;
    --inLeft;
  }
#endif
  return result;
}

std::optional<std::string> ToShiftJis(const QString& text, QString* refused) {
  std::string out;
  const bool ok = Encode(AsUtf16(text), out, [&](std::u16string_view character) {
    if (refused) *refused = QString::fromUtf16(character.data(), static_cast<qsizetype>(character.size()));
    return false;
  });
  if (!ok) return std::nullopt;
  return out;
}

std::string ToShiftJisLossy(std::u16string_view text) {
  std::string out;
  Encode(text, out, [&](std::u16string_view) {
    out.push_back('?');
    return true;
  });
  return out;
}

}  // namespace vordane
