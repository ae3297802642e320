#include "app/font_configuration_preload.h"

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <fontconfig/fontconfig.h>
#endif

namespace vordane {

// Reading fontconfig's configuration files and font caches is a sixth of the start-up, all of it
// before the first text, and the making of the application object does not need it: the two share the
// machine's processors. Qt later finds fontconfig initialised (its initialisation is thread-safe and
// done once) and goes straight to the font list. On Windows Qt draws text through DirectWrite, which
// has nothing to load ahead.
FontConfigurationPreload::FontConfigurationPreload() {
#ifndef Q_OS_WIN
  loader_ = std::jthread([] { FcInit(); });
#endif
}

void FontConfigurationPreload::Wait() {
  if (loader_.joinable()) loader_.join();
}

}  // namespace vordane
