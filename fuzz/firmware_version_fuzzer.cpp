// The firmware version text as the device sends it (32 bytes, NUL-ended), through the identification:
// the device counts as identified exactly when the text is a positive decimal number, and then its
// FirmwareVersion is that number narrowed to float32 (read here by std::from_chars, which no locale
// touches), finite and above 0; otherwise it is 0 and every feature gate stays closed.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/firmware.h"
#include "device/memory_transport.h"

namespace {

class Quiet : public vordane::Reporter {
 public:
  void Warn(const std::string&) override {}
  bool ConfirmOkCancel(const std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> version(vordane::kDeviceTextBytes, 0);
  std::copy_n(data, std::min(size, version.size()), version.begin());
  const std::string text(reinterpret_cast<const char*>(version.data()),
                         std::find(version.begin(), version.end(), std::uint8_t{0}) - version.begin());

  Quiet quiet;
  vordane::DeviceLink link(quiet);
  link.Attach(std::make_unique<vordane::MemoryTransport>([&](std::span<const std::uint8_t> request) {
                if (request[0] == 0x03) return version;
                std::vector<std::uint8_t> name(vordane::kDeviceTextBytes, 0);
                name[0] = 'A';
                return name;
              }),
              "fuzz");
  const bool identified = link.Identify();
  if (identified != vordane::IsVersionNumber(text)) std::abort();
  if (link.label() != "A ver" + text) std::abort();
  if (!identified) {
    if (link.FirmwareVersion != 0.0f) std::abort();
    return 0;
  }
  double expected = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
  if (error != std::errc() || end != text.data() + text.size()) std::abort();
  if (link.FirmwareVersion != static_cast<float>(expected)) std::abort();
  if (!std::isfinite(link.FirmwareVersion) || link.FirmwareVersion <= 0.0f) std::abort();
  return 0;
}
