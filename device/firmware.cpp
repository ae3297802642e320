#include "device/firmware.h"

#include "spec/number_text.h"

namespace vordane {

float FirmwareVersionFromText(std::string_view text) { return static_cast<float>(ParseLenientDouble(text)); }

}  // namespace vordane
