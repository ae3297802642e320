#include "app/font_configuration_preload.h"

#include <fontconfig/fontconfig.h>

namespace vordane {

// Reading fontconfig's configuration files and font caches is a sixth of the start-up, all of it
// before the first text, and the making of the application object does not need it: the two share the
// machine's processors. Qt later finds fontconfig initialised (its initialisation is thread-safe and
// done once) and goes straight to the font list.
FontConfigurationPreload::FontConfigurationPreload() {
  loader_ = std::jthread([] { FcInit(); });
}

void FontConfigurationPreload::Wait() {
  if (loader_.joinable()) loader_.join();
}

}  // namespace vordane
