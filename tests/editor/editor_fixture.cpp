/*
 * Connects the editor view under test to a simulated device, on a pseudo-terminal or on an
 * in-process line, and drives the view as a user would. A test starts a device or a line, then
 * calls Open(), which picks the finder, sets the time-outs and runs the view's first
 * initialisation. The view works on the fixture's own document and prompts, so tests change and
 * read those directly. Faults and request counts both rest on the device's running transaction
 * total.
 */
#include "tests/editor/editor_fixture.h"

#include <QFile>

#include "device/qt_port_catalog.h"
#include "device/serial_port_transport.h"
#include "sim/sim_device.h"
#include "specset/spec_file.h"

namespace vordane::test {

SimulatorFinder::SimulatorFinder(sim::PtySimulator& simulator)
    : simulator_(simulator), opener_(std::make_unique<SerialPortOpener>()) {}

SimulatorFinder::~SimulatorFinder() = default;

// False also when the link already holds the simulator's current path; a replug that changes the
// path lets the link connect again.
bool SimulatorFinder::Connect(DeviceLink& link) {
  if (simulator_.hungUp() || (link.hasPort() && link.portPath() == simulator_.path())) return false;
  return ConnectDeviceAt(link, QtPortCatalog(), *opener_, simulator_.path());
}

std::vector<std::string> SimulatorFinder::PresentPorts() const {
  return simulator_.hungUp() ? std::vector<std::string>{} : std::vector<std::string>{simulator_.path()};
}

// line_ refers to the owner's pointer, so a line created or replaced after this finder was built
// is still found.
bool LineFinder::Connect(DeviceLink& link) {
  if (!line_ || line_->hungUp() || (link.hasPort() && link.portPath() == kPath)) return false;
  // The clock holds a reference to the line object itself, so the line must outlive the link's use
  // of it. It is set before connecting so that the link is already on the line's time.
  link.setClock([&line = *line_] { return line.Now(); });
  return ConnectDeviceAt(link, *line_, *line_, kPath);
}

std::vector<std::string> LineFinder::PresentPorts() const {
  return !line_ || line_->hungUp() ? std::vector<std::string>{} : std::vector<std::string>{kPath};
}

namespace {

sim::SimDevice DeviceReporting(const std::string& version, std::int32_t targetRemovalNg = 0) {
  sim::SimDevice simulated;
  simulated.SetIdentity("ABC", version);
  DeviceOptions options = simulated.options();
  options.TargetRemovalNg = targetRemovalNg;
  simulated.SetOptions(options);
  return simulated;
}

}  // namespace

void EditorTest::StartDevice(const std::string& version, std::int32_t targetRemovalNg) {
  std::string error;
  device = sim::PtySimulator::Start(DeviceReporting(version, targetRemovalNg), &error);
  // A failed assertion leaves only this helper; the calling test runs on with a null device unless
  // it checks.
  ASSERT_TRUE(device) << error;
}

void EditorTest::StartLine(const std::string& version) {
  line = std::make_unique<SimulatedLine>(DeviceReporting(version));
}

// A given finder wins, then the pseudo-terminal device, then the line; with none of them the view
// gets a null finder.
void EditorTest::Open(std::unique_ptr<DeviceFinder> finder) {
  if (!finder && device) finder = std::make_unique<NamedPortFinder>(device->path());
  if (!finder && line) finder = std::make_unique<LineFinder>(line);
  view = std::make_unique<EditorView>(document, prompts, std::move(finder));
  // Set before OnInitialUpdate(), which already talks to the device.
  view->deviceLink.setTimeout(std::chrono::milliseconds(500));
  view->deviceLink.setWriteTimeout(std::chrono::milliseconds(500));
  view->OnInitialUpdate();
}

void EditorTest::OpenAgain(const SpecSet& set) {
  // The old view refers to document and prompts, so it goes before they are replaced.
  view.reset();
  static_cast<SpecSet&>(document) = set;
  document.setModifiedFlag(false);
  prompts = FakePrompts();
  Open();
}

void EditorTest::BreakDevice(const std::string& fault) {
  std::optional<sim::SimFault> parsed = sim::ParseSimFault(fault);
  ASSERT_TRUE(parsed) << fault;
  WithDevice([&parsed](sim::SimDevice& d) {
    // With 130 transactions done, a count of 2 becomes 132.
    if (!parsed->command) parsed->exchanges += d.transactions();  // one command's writes count from now
    d.SetFault(*parsed);
  });
}

QStringList EditorTest::Items(int id) const {
  QStringList items;
  for (int i = 0; i < Combo(id)->count(); ++i) items.append(Combo(id)->itemText(i));
  return items;
}

QStringList EditorTest::Lines(int id) const {
  QStringList lines;
  for (int i = 0; i < List(id)->count(); ++i) lines.append(List(id)->item(i)->text());
  return lines;
}

int EditorTest::SelectedRow(int id) const {
  const auto selected = List(id)->selectedItems();
  return selected.isEmpty() ? -1 : List(id)->row(selected.constFirst());
}

void EditorTest::ChooseModel(int index) {
  Combo(1001)->setCurrentIndex(index);
  // Qt emits activated only for a user's choice, not for setCurrentIndex(), so it is emitted by
  // hand once the index is in place.
  emit Combo(1001)->activated(index);
}

void EditorTest::ChooseStep(int row) { List(1002)->setCurrentRow(row); }

// Model 3, for example, is DOC3 with pack count 503 and one step of delay 13.
SpecSet DocumentModels() {
  SpecSet set;
  for (int i = 0; i < kMaxModels; ++i) {
    ModelSpec& model = set.models[static_cast<std::size_t>(i)];
    model.SetNameText("DOC" + std::to_string(i));
    model.packCount = 500 + i;
    model.stepCount = 1;
    model.steps[0].delayMs = 10 + i;
    model.comment = "comment " + std::to_string(i);
  }
  return set;
}

ModelSpec ModelWithSteps(std::initializer_list<int> delays) {
  ModelSpec model;
  model.SetNameText("M");
  // stepCount serves as index and then grows, so it ends as the number of steps; the list must fit
  // the model's step array.
  for (const int delay : delays) model.steps[static_cast<std::size_t>(model.stepCount++)].delayMs = delay;
  return model;
}

std::vector<int> EditorTest::Delays(int model) const {
  std::vector<int> delays;
  const ModelSpec& m = document.models[static_cast<std::size_t>(model)];
  for (int i = 0; i < m.stepCount; ++i) delays.push_back(m.steps[static_cast<std::size_t>(i)].delayMs);
  return delays;
}

// The file is closed when `file` goes out of scope, so its contents are complete once the path is
// returned.
QString EditorTest::WriteSpecFile(const QString& name, const SpecSet& set) {
  const auto bytes = StoreSpecFile(set);
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return path;
}

int EditorTest::RequestsOfTheReadBeforeAnUpload() {
  const auto transactions = [this] { return WithDevice([](sim::SimDevice& d) { return d.transactions(); }); };
  const FakePrompts kept = prompts;
  prompts = FakePrompts();
  const int before = transactions();
  view->OnCompareWithDevice();
  const int requests = transactions() - before;
  // One details entry shows that the comparison got as far as its result, so the count covers a
  // whole read.
  EXPECT_EQ(prompts.log.filter(QStringLiteral("details:")).size(), 1) << prompts.log.join(QLatin1Char('|')).toStdString();
  prompts = kept;
  return requests;
}

}  // namespace vordane::test
