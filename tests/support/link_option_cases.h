#pragma once
// The device's options as both command lines (the window's and vordanectl's) must read them: the same
// words give the same settings.

#include <QStringList>
#include <vector>

#include "device/link_options.h"

namespace vordane::test {

struct LinkOptionCase {
  QStringList words;
  LinkSettings settings;
};

inline std::vector<LinkOptionCase> LinkOptionCases() {
  using std::chrono::milliseconds;
  const auto words = [](std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* word : list) out.append(QString::fromUtf8(word));
    return out;
  };
  return {
      {{}, {}},
      {words({"--port", "/dev/ttyACM1"}), {QStringLiteral("/dev/ttyACM1"), {}, {}, {}, {}, false}},
      {words({"--timeout", "300", "--write-timeout", "7000"}),
       {{}, milliseconds(300), milliseconds(7000), {}, {}, false}},
      {words({"--trace", "wire.log", "--demo"}), {{}, {}, {}, QStringLiteral("wire.log"), {}, true}},
      {words({"--archive", "sqlite:/tmp/a.sqlite"}), {{}, {}, {}, {}, QStringLiteral("sqlite:/tmp/a.sqlite"), false}},
      {words({"--timeout", "1", "--port", "COM4", "--trace", "t", "--write-timeout", "2147483647"}),
       {QStringLiteral("COM4"), milliseconds(1), milliseconds(2147483647), QStringLiteral("t"), {}, false}},
      // The last of an option given twice counts.
      {words({"--timeout", "500", "--timeout", "600"}), {{}, milliseconds(600), {}, {}, {}, false}},
  };
}

}  // namespace vordane::test
