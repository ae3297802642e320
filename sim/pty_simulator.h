#pragma once
// The simulated device on a pseudo-terminal, served from its own thread: a program connects to path()
// as to a serial port. The slave side is held open for the simulator's whole life, so the master never
// sees a hang-up between two connections. Used by vordane-devsim, the GUI's demo mode, tests and
// benchmarks.

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/sim_device.h"

namespace vordane::sim {

class PtySimulator {
 public:
  // Null, with `error` set, when no pseudo-terminal could be had.
  static std::unique_ptr<PtySimulator> Start(SimDevice device, std::string* error = nullptr);
  ~PtySimulator();
  PtySimulator(const PtySimulator&) = delete;
  PtySimulator& operator=(const PtySimulator&) = delete;

  // The slave side's path, e.g. /dev/pts/3.
  const std::string& path() const { return path_; }

  // Runs `action` on the device while no request is being served (to inspect or change it).
  template <typename Action>
  auto WithDevice(Action&& action) {
    std::lock_guard lock(mutex_);
    return action(device_);
  }

 private:
  PtySimulator(SimDevice device, int master, int slave, int wakeRead, int wakeWrite, std::string path);
  void Serve();
  bool WriteAllToMaster(const std::vector<std::uint8_t>& bytes);

  SimDevice device_;
  std::mutex mutex_;
  int master_;
  int slave_;
  int wakeRead_;
  int wakeWrite_;
  std::string path_;
  std::thread thread_;
};

}  // namespace vordane::sim
