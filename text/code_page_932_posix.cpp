#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "text/code_page_932.h"

namespace vordane {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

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

}  // namespace

bool EncodeCodePage932(std::u16string_view text, std::string& out, const RefusedCharacter& onRefused) {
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
}

void DecodeCodePage932(std::string_view bytes, QString& result) {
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
}

}  // namespace vordane
