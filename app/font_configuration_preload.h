#pragma once
// The font system's configuration and font list, loaded on a thread of its own while the application
// object is made, where Qt draws text through fontconfig (Linux).

#include <thread>

namespace vordane {

class FontConfigurationPreload {
 public:
  // Starts loading. Make it first thing in main(), before the QApplication.
  FontConfigurationPreload();
  // Waits until it is loaded.
  ~FontConfigurationPreload() = default;
  FontConfigurationPreload(const FontConfigurationPreload&) = delete;
  FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

  // Waits until it is loaded: call before the first font is asked for, and before the QApplication ends.
  void Wait();

 private:
  std::jthread loader_;
};

}  // namespace vordane
