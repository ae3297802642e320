#pragma once
// The simulated device on a pseudo-terminal, served from its own thread: a program connects to path()
// as to a serial port. The simulator holds the master and, while the line is up, a slave descriptor of
// its own, so the master never sees a hang-up between two connections. Used by vordane-devsim, the GUI's
// demo mode, tests and benchmarks.
//
// Unplugging and plugging back in, as a USB serial device does:
//   - HangUp() (or the device's `hangup=N` fault) closes the master. The slave is hung up: the program's
//     reads on it give 0 and poll() reports POLLHUP, its writes fail with EIO, and path() disappears.
//   - Replug() brings the device back on a new pseudo-terminal; path() then names the new one, which is
//     never the old path. The device keeps its models, options and log across the two.
// Timing faults (slow-ack, fragment) pause between pieces of output. By default a pause waits for its
// length on the steady clock; a test can pass its own `Pause` to hold each pause until it lets it go.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/sim_device.h"

namespace vordane::sim {

class PtySimulator {
 public:
  // Called on the serving thread for every pause before a piece of output; the piece goes out when it
  // returns. The simulator cannot stop (destructor, HangUp, Replug) while a pause has not returned.
  using Pause = std::function<void(std::chrono::milliseconds)>;

  // Null, with `error` set, when no pseudo-terminal could be had.
  static std::unique_ptr<PtySimulator> Start(SimDevice device, std::string* error = nullptr);
  static std::unique_ptr<PtySimulator> Start(SimDevice device, Pause pause, std::string* error = nullptr);
  ~PtySimulator();
  PtySimulator(const PtySimulator&) = delete;
  PtySimulator& operator=(const PtySimulator&) = delete;

  // The slave side's path, e.g. /dev/pts/3. Changes only in Replug, so read it on the thread that
  // calls Replug.
  const std::string& path() const { return path_; }

  // Unplugs the device now: the line hangs up as described above. Does nothing when already hung up.
  void HangUp();
  // Plugs the device back in on a new pseudo-terminal (after a hang-up, or straight away). False, with
  // `error` set, when no pseudo-terminal could be had; the device then stays unplugged.
  bool Replug(std::string* error = nullptr);
  // Whether the line is hung up, by HangUp() or by the device's `hangup=N` fault.
  bool hungUp() const { return hungUp_; }

  // Runs `action` on the device while no request is being served (to inspect or change it).
  template <typename Action>
  auto WithDevice(Action&& action) {
    std::lock_guard lock(mutex_);
    return action(device_);
  }

 private:
  PtySimulator(SimDevice device, Pause pause, int wakeRead, int wakeWrite);
  bool OpenLine(std::string* error);
  void CloseMaster();
  void StartServing();
  void StopServing();
  void Serve();
  bool Send(const SimOutput& output);
  bool WriteAllToMaster(const std::vector<std::uint8_t>& bytes);
  bool PauseFor(std::chrono::milliseconds length);

  SimDevice device_;
  Pause pause_;
  std::mutex mutex_;
  int master_ = -1;
  int slave_ = -1;  // kept while hung up, so the next pseudo-terminal cannot take the old number
  int wakeRead_;
  int wakeWrite_;
  std::string path_;
  std::atomic<bool> hungUp_ = false;
  std::thread thread_;
};

}  // namespace vordane::sim
