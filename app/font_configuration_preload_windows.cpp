#include "app/font_configuration_preload.h"

namespace vordane {

// Qt draws text through DirectWrite on Windows, which has nothing to load ahead.
FontConfigurationPreload::FontConfigurationPreload() = default;

void FontConfigurationPreload::Wait() {}

}  // namespace vordane
