#pragma once
// The editor view on its own document, headless, with scripted prompts and, where a test wants one,
// the simulated device on a real pseudo-terminal or on a line in this process that keeps its own time.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "editor/editor_view.h"
#include "sim/pty_simulator.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/simulated_line.h"

namespace vordane::test {

// Finds the simulator wherever its pseudo-terminal is now, as the port list finds a device plugged in
// again under another name, and nothing while it is unplugged.
class SimulatorFinder : public DeviceFinder {
 public:
  explicit SimulatorFinder(sim::PtySimulator& simulator);
  ~SimulatorFinder() override;
  bool Connect(DeviceLink& link) override;
  std::vector<std::string> PresentPorts() const override;

 private:
  sim::PtySimulator& simulator_;
  std::unique_ptr<PortOpener> opener_;
};

// Finds the simulated line in this process while there is one and it is not hung up; the link it
// attaches the line's port to runs on the line's time.
class LineFinder : public DeviceFinder {
 public:
  static constexpr const char* kPath = "LINE";  // the port's name in what the window says

  // `line` is null while the device is unplugged.
  explicit LineFinder(const std::unique_ptr<SimulatedLine>& line) : line_(line) {}
  bool Connect(DeviceLink& link) override;
  std::vector<std::string> PresentPorts() const override;

 private:
  const std::unique_ptr<SimulatedLine>& line_;
};

// Where a test's device is: on a line in this process, or on a pseudo-terminal served from its own thread.
enum class Line { InProcess, PseudoTerminal };

// The spec set the user has open: every model told apart from the device's by name and pack count.
SpecSet DocumentModels();

// A model named "M" of steps whose delays are `delays` (telling the steps apart).
ModelSpec ModelWithSteps(std::initializer_list<int> delays);

class EditorTest : public ::testing::Test {
 protected:
  // A simulated device reporting `version`, with its default Japanese models.
  void StartDevice(const std::string& version, std::int32_t targetRemovalNg = 0);
  // The same device on a line in this process, whose pauses and time-outs take no time: Open() finds it.
  void StartLine(const std::string& version);

  // Creates the view and runs its first initialisation: with `finder`, or else with the device or the
  // line when one was started.
  void Open(std::unique_ptr<DeviceFinder> finder = nullptr);

  // A new view on `set`, unmodified, with fresh prompts: for each case of a table.
  void OpenAgain(const SpecSet& set);

  // Makes the device misbehave from now on: a fault of the simulator ("hangup=N", "drop-after=N", ...),
  // whose count of exchanges counts from now.
  void BreakDevice(const std::string& fault);

  // How many requests the read before an upload makes now: an upload's faults counted from its
  // writing are counted after them. Runs 装置と比較 once, with prompts of its own.
  int RequestsOfTheReadBeforeAnUpload();

  QComboBox* Combo(int id) const { return view->controls().get<QComboBox>(id); }
  QListWidget* List(int id) const { return view->controls().get<QListWidget>(id); }
  QLineEdit* Edit(int id) const { return view->controls().get<QLineEdit>(id); }
  QCheckBox* Check(int id) const { return view->controls().get<QCheckBox>(id); }
  QPushButton* Button(int id) const { return view->controls().get<QPushButton>(id); }
  QPlainTextEdit* Comment() const { return view->controls().get<QPlainTextEdit>(1078); }
  bool Enabled(int id) const { return view->controls().widget(id)->isEnabled(); }
  QStringList Items(int id) const;
  QStringList Lines(int id) const;
  int SelectedRow(int id) const;

  // The user's own actions: choose a model or a step, click.
  void ChooseModel(int index);
  void ChooseStep(int row);
  void Click(int id) { Button(id)->click(); }

  std::vector<int> Delays(int model) const;

  // The device's port as the window names it.
  QString PortPath() const { return QString::fromStdString(device ? device->path() : LineFinder::kPath); }
  // Runs `action` on the simulated device, wherever it was started.
  template <typename Action>
  auto WithDevice(Action&& action) {
    return device ? device->WithDevice(std::forward<Action>(action)) : action(line->device());
  }

  QString WriteSpecFile(const QString& name, const SpecSet& set);

  SpecDocument document;
  FakePrompts prompts;
  std::unique_ptr<sim::PtySimulator> device;
  std::unique_ptr<SimulatedLine> line;
  std::unique_ptr<EditorView> view;
  QTemporaryDir dir;
};

}  // namespace vordane::test
