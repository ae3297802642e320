#pragma once
// The firmware version decides which features the program offers. The device reports it as text; it is
// held as a float32 and compared, widened to double, with double thresholds, so a device reporting
// "1.79" (1.7899999618...) stays below the 1.79 threshold.

#include <string_view>

namespace vordane {

inline constexpr double kFirmwareForLogViewer = 1.5;
inline constexpr double kFirmwareForTargetRemoval = 1.79;
inline constexpr double kFirmwareForSwWait = 2.0;

// The version text read as a decimal number in any locale, narrowed to float32; 0 without a number.
float FirmwareVersionFromText(std::string_view text);

// Whether the device's version text is a positive decimal number ("2.0", "1.79", "3"): digits with at
// most one point between digits, and not zero.
bool IsVersionNumber(std::string_view text);

inline bool FirmwareAtLeast(float version, double threshold) { return static_cast<double>(version) >= threshold; }

}  // namespace vordane
