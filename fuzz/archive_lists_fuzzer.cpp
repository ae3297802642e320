// The archive's lists of devices and models as a reader meets their rows, on arbitrary bytes: a slot
// of any width, and a name and a serial number of any text another program may have written. A slot is
// taken only where a device's 32 bits hold it; a listed model named as `summary --by model` lists it
// chooses that very model; a name shown to people has no control or bidirectional control left in it.
#include <QString>
#include <QVariant>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "archive/archive_query.h"
#include "archive/summary_rows.h"
#include "cli/model_choice.h"
#include "text/people_text.h"

namespace {

// Whether `shown` holds a C0 control, DEL, a C1 control or a bidirectional control.
bool HoldsControls(const std::string& shown) {
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (i + 1 >= shown.size()) continue;
    const auto next = static_cast<unsigned char>(shown[i + 1]);
    if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) return true;
    if (i + 2 >= shown.size() || byte != 0xE2) continue;
    const auto last = static_cast<unsigned char>(shown[i + 2]);
    if ((next == 0x80 && last >= 0xAA && last <= 0xAE) || (next == 0x81 && last >= 0xA6 && last <= 0xA9)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const qint64 raw = qFromLittleEndian<qint64>(data);
  const qint64 slotValue = (data[8] & 1) != 0 ? raw : raw % 100;
  const std::string bytes(reinterpret_cast<const char*>(data + 9), size - 9);
  const std::size_t split = bytes.find('\t');
  const QString name = QString::fromUtf8(bytes.substr(0, split));
  const QString serial = split == std::string::npos ? QString() : QString::fromUtf8(bytes.substr(split + 1));

  const std::optional<std::int32_t> slot =
      vordane::SlotOfRow((data[8] & 2) != 0 ? QVariant(QString::number(slotValue)) : QVariant(slotValue));
  const bool fits = slotValue >= std::numeric_limits<std::int32_t>::min() &&
                    slotValue <= std::numeric_limits<std::int32_t>::max();
  if (slot.has_value() != fits || (slot && *slot != slotValue)) std::abort();
  if (slot) {
    const vordane::ArchivedModel model{*slot, name};
    const std::optional<vordane::ArchivedModel> chosen =
        vordane::cli::ModelChoice(vordane::cli::ModelChoiceText(model));
    if (!chosen || !(*chosen == model)) std::abort();
  }
  const vordane::ArchivedDevice device(name, serial);
  for (const QString& text : {vordane::DeviceText(device), name, serial}) {
    const std::string shown = vordane::ForPeople(text);
    if (HoldsControls(shown) || vordane::ForPeople(shown) != shown) std::abort();
  }
  if (HoldsControls(vordane::ForPeople(std::string_view(bytes)))) std::abort();
  return 0;
}
