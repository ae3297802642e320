// The fault-point sweep of the editor's device actions: each action runs once against a well-behaved
// device to count its requests R, then again with one fault striking request k, for every k in 1..R
// and each fault: silence from k on, a hang-up at k, a restart at k, a short reply, a reply after the
// time-out, junk before the reply, and a device that answers and is wrong there: a write acknowledged
// and not carried out, and for the log read a count reply with a changed byte and a log cleared,
// refilled or grown. Whatever happens, the window claims a success only for the well-behaved run's
// exact result (for a log that changed, the well-behaved read of the log before or after the change);
// otherwise it says what failed, the document is as it was (or, for a download the user asked for, the
// device's models as one undo step), and every model on the device is old or new and named when it
// changed. The log read is swept twice: a full read, and the read of only the new records from an
// archive that holds an earlier read of the first ones, which a read that fails leaves as the device's
// last read.
//
// The sweep's runs take place on a line in this process that keeps its own time, so that none waits
// for a time-out for real. A few of its points per action also run on a pseudo-terminal through the
// window's real port (DeviceSweepLine, below): there the window must end as it did in process, and
// sound by the same measure.
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include "archive/archive.h"
#include "device/model_record.h"
#include "inspectionlog/log_filter.h"
#include "logviewer/chosen_archive.h"
#include "logviewer/log_viewer_dialog.h"
#include "ui/settings_keys.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "text/shift_jis.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/fault_points.h"
#include "tests/support/simulated_line.h"

namespace vordane::test {
namespace {

constexpr std::chrono::milliseconds kTimeout{250};
constexpr int kLateByMs = 400;  // later than either time-out
constexpr int kLogRecords = 10;
constexpr int kEarlierRecords = 6;  // in the archive the read of the new records starts from
constexpr std::int32_t kSelection = 7;
constexpr std::int32_t kLogPosition = 3;  // the device's log read position, where an earlier read stopped

// One run of an action: a device, a window on the user's document, and what they show afterwards.
struct ActionRun {
  SpecDocument document;
  FakePrompts prompts;
  std::unique_ptr<sim::PtySimulator> terminal;
  std::unique_ptr<SimulatedLine> line;  // null while the device is unplugged
  std::unique_ptr<EditorView> view;
  QStringList logLines;    // the log viewer's list after its read
  QByteArray lastRead;     // the read of the new records: the device's last read in the archive afterwards
  QByteArray earlierRead;  // and before
  int requestsBefore = 0;
  std::vector<ModelRecord> imagesBefore;  // the device before the action
  DeviceOptions optionsBefore;
  QTemporaryDir archiveDir;                // the read of the new records: its archive
  std::vector<std::string> terminalPaths;  // every path the device had on a pseudo-terminal

  template <typename Action>
  auto WithDevice(Action&& action) {
    return terminal ? terminal->WithDevice(std::forward<Action>(action)) : action(line->device());
  }

  std::vector<ModelRecord> Images() {
    return WithDevice([](sim::SimDevice& d) {
      std::vector<ModelRecord> images;
      for (int i = 0; i < kMaxModels; ++i) images.push_back(d.modelImage(i));
      return images;
    });
  }
  DeviceOptions Options() {
    return WithDevice([](sim::SimDevice& d) { return d.options(); });
  }
  // The list lines of the device's log as it is now.
  QStringList DeviceLogLines() {
    return WithDevice([](sim::SimDevice& d) {
      QStringList lines;
      const std::span<const std::uint8_t> images = d.logImages();
      for (std::size_t at = 0; at + kLogRecordBytes <= images.size(); at += kLogRecordBytes) {
        lines.append(FromShiftJis(LogListLine(DecodeLogRecord(images.subspan(at).first<kLogRecordBytes>()))));
      }
      return lines;
    });
  }
  int Requests() {
    return WithDevice([](sim::SimDevice& d) { return d.transactions(); });
  }
  bool Enabled(int id) const { return view->controls().widget(id)->isEnabled(); }
  QString Warnings() const { return prompts.warnings.join(QLatin1Char('|')); }
};

enum class Action { StartUp, Replug, Upload, UploadUnverified, TargetRemoval, LogRead, LogReadNewRecords };

struct SweepCase {
  const char* name;
  Action action;
  const char* fault;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name << " " << c.fault; }

class ActionSweep : public ::testing::Test {
 protected:
  void SetUp() override { ApplicationSettings().remove(kReadNewRecordsOnlyKey); }
  void TearDown() override { SetSessionArchiveUrl({}); }

  // Sets up the run of `action` on `line` up to the action; `fault`, when given, strikes from then on.
  static void Prepare(ActionRun& run, Action action, Line line, const std::optional<std::string>& fault) {
    static_cast<SpecSet&>(run.document) = DocumentModels();
    sim::SimDevice simulated;
    simulated.SetIdentity("ABC", "2.0");
    simulated.SetSelectedModel(kSelection);
    const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), kLogRecords, 4);
    simulated.SetLog(log);
    simulated.SetLogReadPosition(kLogPosition);
    std::unique_ptr<DeviceFinder> finder;
    if (line == Line::PseudoTerminal) {
      run.terminal = sim::PtySimulator::Start(std::move(simulated));
      ASSERT_TRUE(run.terminal);
      run.terminalPaths.push_back(run.terminal->path());
      if (action == Action::Replug) run.terminal->HangUp();
      finder = std::make_unique<SimulatorFinder>(*run.terminal);
    } else {
      // Unplugged, the device waits to come up on the line until it is plugged in.
      if (action != Action::Replug) run.line = std::make_unique<SimulatedLine>(std::move(simulated));
      finder = std::make_unique<LineFinder>(run.line);
    }
    if (action == Action::LogReadNewRecords) {
      const QString url = QStringLiteral("sqlite:") + run.archiveDir.filePath(QStringLiteral("archive.sqlite"));
      QString error;
      const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
      ASSERT_TRUE(archive) << error.toStdString();
      ASSERT_TRUE(archive->StoreRead(ArchivedDevice(QStringLiteral("ABC")), std::span(log).first(kEarlierRecords)).ok);
      run.earlierRead = archive->LastRead(ArchivedDevice(QStringLiteral("ABC"))).value_or(StoredRead{}).bytes;
      SetSessionArchiveUrl(url);
    }
    run.view = std::make_unique<EditorView>(run.document, run.prompts, std::move(finder));
    run.view->deviceLink.setTimeout(kTimeout);
    run.view->deviceLink.setWriteTimeout(kTimeout);
    if (action != Action::StartUp) {
      run.view->OnInitialUpdate();
      if (action == Action::Replug) {
        if (run.terminal) {
          std::string error;
          ASSERT_TRUE(run.terminal->Replug(&error)) << error;
          run.terminalPaths.push_back(run.terminal->path());
        } else {
          run.line = std::make_unique<SimulatedLine>(std::move(simulated));
        }
      }
      static_cast<SpecSet&>(run.document) = DocumentModels();  // what the user has open now
      run.view->FillModelCombo();
      run.view->ShowCurrentModel(0);
      run.view->MarkSaved();
      run.prompts = FakePrompts();
    }
    run.requestsBefore = run.Requests();
    if (fault) {
      std::optional<sim::SimFault> parsed = sim::ParseSimFault(*fault);
      ASSERT_TRUE(parsed) << *fault;
      parsed->exchanges += run.requestsBefore;
      run.WithDevice([&](sim::SimDevice& d) { d.SetFault(*parsed); });
    }
  }

  // The well-behaved run of `action` in process, checked: the reference of every other run.
  static void PrepareReference(ActionRun& clean, Action action) {
    ASSERT_NO_FATAL_FAILURE(Prepare(clean, action, Line::InProcess, std::nullopt));
    clean.imagesBefore = clean.Images();
    clean.optionsBefore = clean.Options();
    Act(clean, action);
    const int requests = clean.Requests() - clean.requestsBefore;
    ASSERT_GT(requests, 0);
    if (action == Action::LogRead || action == Action::LogReadNewRecords) {
      ASSERT_EQ(clean.logLines.size(), kLogRecords);
    }
    if (action == Action::LogReadNewRecords) {
      // The selection, the count, the position and its two records, the new records, the count and
      // record 0 again, the selection.
      ASSERT_EQ(requests, 5 + (kLogRecords - kEarlierRecords) + 3 + 1) << "a read of the new records only";
    }
    if (action == Action::Upload || action == Action::UploadUnverified) {
      ASSERT_EQ(clean.prompts.warnings, QStringList{QString::fromUtf8("書き込みました")});
    }
  }

  static void Act(ActionRun& run, Action action) {
    switch (action) {
      case Action::StartUp:
        run.view->OnInitialUpdate();
        break;
      case Action::Replug:
        run.prompts.yesNoAnswers = {true};
        run.view->OnRescanDevice();
        break;
      case Action::UploadUnverified:
        run.view->verifyAfterWrite = false;
        [[fallthrough]];
      case Action::Upload:
        run.prompts.okCancelAnswers = {true};
        run.view->controls().get<QPushButton>(1035)->click();
        break;
      case Action::TargetRemoval:
        run.view->controls().get<QCheckBox>(1077)->click();
        break;
      case Action::LogRead:
      case Action::LogReadNewRecords:
        run.prompts.onModal = [&run, action](QDialog& dialog) {
          dialog.findChild<QCheckBox*>(QString::number(LogViewerDialog::kStoreInArchive))
              ->setChecked(action == Action::LogReadNewRecords);
          dialog.findChild<QPushButton*>(QString::number(LogViewerDialog::kReadButton))->click();
          const QAbstractItemModel* model =
              dialog.findChild<QListView*>(QString::number(LogViewerDialog::kRecordList))->model();
          for (int row = 0; row < model->rowCount(); ++row) run.logLines.append(model->index(row, 0).data().toString());
        };
        run.view->controls().get<QPushButton>(1043)->click();
        if (action == Action::LogReadNewRecords) {
          QString error;
          const std::unique_ptr<Archive> archive = Archive::Open(ChosenArchiveUrl(), &error);
          EXPECT_TRUE(archive) << error.toStdString();
          if (archive)
            run.lastRead = archive->LastRead(ArchivedDevice(QStringLiteral("ABC"))).value_or(StoredRead{}).bytes;
        }
        break;
    }
    QTest::qWait(0);  // what the window does once the action is over (a queued unplug)
  }

  // The invariants of the action's result against the well-behaved run's.
  static void ExpectSound(ActionRun& run, Action action, ActionRun& clean) {
    const std::vector<ModelRecord>& imagesBefore = clean.imagesBefore;
    const DeviceOptions& optionsBefore = clean.optionsBefore;
    const std::vector<ModelRecord> images = run.Images();
    const std::vector<ModelRecord> cleanImages = clean.Images();
    const QString warnings = run.Warnings();
    const bool succeeded = run.prompts.warnings == clean.prompts.warnings;
    for (int i = 0; i < kMaxModels; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      EXPECT_TRUE(images[slot] == imagesBefore[slot] || images[slot] == cleanImages[slot]) << "slot " << i;
      if (images[slot] != imagesBefore[slot]) {
        EXPECT_TRUE(succeeded || warnings.contains(QStringLiteral("#%1").arg(i + 1, 2, 10, QLatin1Char('0'))))
            << "slot " << i << " changed unnamed: " << warnings.toStdString();
      }
    }
    const DeviceOptions options = run.Options();
    EXPECT_TRUE(options == optionsBefore || options == clean.Options());
    // The device shown is a device that is there.
    EXPECT_EQ(run.Enabled(1035), run.view->deviceLink.connected());
    if (run.Enabled(1043)) {
      EXPECT_TRUE(run.view->deviceLink.connected());
    }
    if (run.Enabled(1077)) {
      EXPECT_EQ(run.view->controls().get<QCheckBox>(1077)->isChecked(), options.TargetRemovalNg != 0)
          << "the box shows the device's setting";
    }
    const SpecSet& models = run.document;
    switch (action) {
      case Action::StartUp:
        EXPECT_TRUE(models == DocumentModels() || models == static_cast<const SpecSet&>(clean.document));
        if (models != static_cast<const SpecSet&>(clean.document)) {
          EXPECT_FALSE(warnings.isEmpty());
        }
        EXPECT_FALSE(run.document.isModified());
        break;
      case Action::Replug:
        if (models == DocumentModels()) {
          EXPECT_FALSE(run.document.isModified());
          EXPECT_EQ(run.view->undoStack().count(), 0);
          if (run.prompts.log.contains(QString::fromUtf8("yesno: 装置の機種を読み込みますか?"))) {
            EXPECT_FALSE(warnings.isEmpty()) << "a download the user asked for failed silently";
          }
        } else {
          EXPECT_EQ(models, static_cast<const SpecSet&>(clean.document));
          EXPECT_TRUE(run.document.isModified());
          run.view->Undo();
          EXPECT_EQ(static_cast<const SpecSet&>(run.document), DocumentModels()) << "one undo step";
        }
        break;
      case Action::Upload:
      case Action::UploadUnverified:
        EXPECT_EQ(models, DocumentModels());
        if (run.prompts.warnings.contains(QString::fromUtf8("書き込みました"))) {
          EXPECT_TRUE(succeeded) << warnings.toStdString();
          EXPECT_EQ(images, cleanImages) << "success claimed for another device";
        } else {
          EXPECT_FALSE(warnings.isEmpty());
        }
        break;
      case Action::TargetRemoval:
        if (run.prompts.warnings.isEmpty()) {
          EXPECT_EQ(options, clean.Options());
        }
        break;
      case Action::LogRead:
      case Action::LogReadNewRecords: {
        // The log as it was, or as a fault that changed it left it.
        const QStringList now = run.DeviceLogLines();
        const auto begins = [&run](const QStringList& log) { return log.mid(0, run.logLines.size()) == run.logLines; };
        EXPECT_TRUE(begins(clean.logLines) || begins(now)) << "only whole records, in the device's order";
        if (warnings.isEmpty()) {
          EXPECT_TRUE(run.logLines == clean.logLines || run.logLines == now) << "a filled list is the whole log";
        }
        // An empty log stores nothing: the next read finds fewer records than the last read and reads them
        // all.
        if (action == Action::LogReadNewRecords && !(warnings.isEmpty() && run.logLines.isEmpty())) {
          if (warnings.isEmpty()) {
            EXPECT_EQ(run.lastRead.size(), run.logLines.size() * static_cast<qsizetype>(kLogRecordBytes));
          } else {
            EXPECT_EQ(run.lastRead, clean.earlierRead) << "a read that failed replaced the device's last read";
          }
        }
        break;
      }
    }
  }
};

class DeviceSweep : public ActionSweep, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(DeviceSweep, EveryRequest) {
  const Action action = GetParam().action;
  ActionRun clean;
  ASSERT_NO_FATAL_FAILURE(PrepareReference(clean, action));
  const int requests = clean.Requests() - clean.requestsBefore;
  for (int k = 1; k <= requests; ++k) {
    const std::string fault = FaultAt(GetParam().fault, k, kLateByMs, kLogRecords);
    SCOPED_TRACE(std::string(GetParam().name) + " with the device's fault " + fault +
                 " (counted from the action's first request)");
    ActionRun run;
    ASSERT_NO_FATAL_FAILURE(Prepare(run, action, Line::InProcess, fault));
    Act(run, action);
    ExpectSound(run, action, clean);
    if (HasFailure()) return;  // the first failing k says it all
  }
}

constexpr std::pair<const char*, Action> kActions[] = {{"StartUp", Action::StartUp},
                                                       {"Replug", Action::Replug},
                                                       {"Upload", Action::Upload},
                                                       {"UploadUnverified", Action::UploadUnverified},
                                                       {"TargetRemoval", Action::TargetRemoval},
                                                       {"LogRead", Action::LogRead},
                                                       {"LogReadNewRecords", Action::LogReadNewRecords}};

std::vector<SweepCase> SweepCases() {
  std::vector<SweepCase> cases;
  for (const auto& [name, action] : kActions) {
    for (const char* fault : test::kFaultKinds) cases.push_back({name, action, fault});
    const bool readsTheLog = action == Action::LogRead || action == Action::LogReadNewRecords;
    for (const char* fault : test::kWrongAnswerKinds) {
      // An upload without its read-back cannot see a record acknowledged and not stored: that is what
      // the read-back is for.
      if (action == Action::UploadUnverified || (test::MeetsOnlyLogReads(fault) && !readsTheLog)) continue;
      cases.push_back({name, action, fault});
    }
  }
  return cases;
}

// A test name's form of an action and a fault.
std::string NameOf(const SweepCase& c) {
  std::string name = std::string(c.name) + "_" + (*c.fault ? c.fault : "well_behaved");
  std::replace(name.begin(), name.end(), '-', '_');
  std::erase(name, '=');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Gui, DeviceSweep, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& test) { return NameOf(test.param); });

// The sweep's line in memory against the window's real port: an action on a pseudo-terminal ends as
// it does in process (what the window said, its state, the document, the device, the log it read and
// the archive) and is sound by the sweep's measure. Each action runs well-behaved and with two of the
// sweep's points halfway through its requests, a reply that comes late and a device that falls
// silent; the upload meets every other fault of the sweep at a record halfway through its writing,
// the option write and the log read the device's noise, replies in pieces and slow acknowledgements
// over the whole run, the read of the new records every change of the log.
struct LinePoint {
  SweepCase sweep;  // its fault empty for the well-behaved run
  int strikesAt;    // the request a fault of the sweep strikes, kHalfway, or kWholeRun for a fault of the run
};
constexpr int kHalfway = -1;
constexpr int kWholeRun = 0;
// An upload reads the device's models first: the selection, per model a select, the selected model,
// its record and the selected model again, then the selection put back and asked. Its writing then
// goes the same way, the record third of each model's four requests; halfway it writes model #11's.
constexpr int kRequestsPerModel = 4;
constexpr int kUploadRead = 1 + kMaxModels * kRequestsPerModel + 2;
constexpr int kUploadRecordHalfway = kUploadRead + 1 + 10 * kRequestsPerModel + 3;

void PrintTo(const LinePoint& point, std::ostream* out) { PrintTo(point.sweep, out); }

// What a run ends with, the port's path written as the line's.
struct Ending {
  QStringList prompts;
  SpecSet document;
  bool modified = false;
  int undoSteps = 0;
  std::vector<bool> gates;
  QString deviceLabel;
  std::vector<ModelRecord> images;
  DeviceOptions options;
  std::int32_t selected = 0;
  int requests = 0;
  QStringList logLines;
  QByteArray lastRead;
  friend bool operator==(const Ending&, const Ending&) = default;
};

Ending EndingOf(ActionRun& run) {
  Ending ending;
  for (QString text : run.prompts.log) {
    for (const std::string& path : run.terminalPaths) {
      text.replace(QString::fromStdString(path), QString::fromLatin1(LineFinder::kPath));
    }
    ending.prompts.append(text);
  }
  ending.document = run.document;
  ending.modified = run.document.isModified();
  ending.undoSteps = run.view->undoStack().count();
  for (const int id : {1035, 1043, 1077}) ending.gates.push_back(run.Enabled(id));
  ending.deviceLabel = run.view->controls().get<QLabel>(1000)->text();
  ending.images = run.Images();
  ending.options = run.Options();
  ending.selected = run.WithDevice([](sim::SimDevice& d) { return d.selectedModel(); });
  ending.requests = run.Requests();
  ending.logLines = run.logLines;
  ending.lastRead = run.lastRead;
  return ending;
}

class DeviceSweepLine : public ActionSweep, public ::testing::WithParamInterface<LinePoint> {};

TEST_P(DeviceSweepLine, GivesWhatAPseudoTerminalGives) {
  const Action action = GetParam().sweep.action;
  ActionRun clean;
  ASSERT_NO_FATAL_FAILURE(PrepareReference(clean, action));
  std::optional<std::string> fault;
  if (*GetParam().sweep.fault) fault = GetParam().sweep.fault;
  if (GetParam().strikesAt != kWholeRun) {
    const int k =
        GetParam().strikesAt == kHalfway ? (clean.Requests() - clean.requestsBefore + 1) / 2 : GetParam().strikesAt;
    fault = FaultAt(*fault, k, kLateByMs, kLogRecords);
  }
  SCOPED_TRACE(std::string(GetParam().sweep.name) + " with the device's fault " + fault.value_or("none"));
  ActionRun inProcess;
  ASSERT_NO_FATAL_FAILURE(Prepare(inProcess, action, Line::InProcess, fault));
  Act(inProcess, action);
  ActionRun onTerminal;
  ASSERT_NO_FATAL_FAILURE(Prepare(onTerminal, action, Line::PseudoTerminal, fault));
  Act(onTerminal, action);
  const Ending inProcessEnding = EndingOf(inProcess);
  const Ending onTerminalEnding = EndingOf(onTerminal);
  EXPECT_EQ(inProcessEnding.prompts, onTerminalEnding.prompts);
  EXPECT_TRUE(inProcessEnding == onTerminalEnding) << "the runs end apart";
  ExpectSound(onTerminal, action, clean);
}

std::vector<LinePoint> LinePoints() {
  std::vector<LinePoint> points;
  for (const auto& [name, action] : kActions) {
    points.push_back({{name, action, ""}, kWholeRun});
    points.push_back({{name, action, "late"}, kHalfway});
    points.push_back({{name, action, "silent"}, kHalfway});
  }
  for (const char* fault : {"hangup", "reset", "short", "junk", "forget"}) {
    points.push_back({{"Upload", Action::Upload, fault}, kUploadRecordHalfway});
  }
  for (const char* fault : {"noise", "fragment", "slow-ack=100"}) {
    points.push_back({{"TargetRemoval", Action::TargetRemoval, fault}, kWholeRun});
    points.push_back({{"LogRead", Action::LogRead, fault}, kWholeRun});
  }
  for (const char* fault : {"count-high", "clear-log", "refill-log", "add-log"}) {
    points.push_back({{"LogReadNewRecords", Action::LogReadNewRecords, fault}, kHalfway});
  }
  return points;
}

INSTANTIATE_TEST_SUITE_P(Gui, DeviceSweepLine, ::testing::ValuesIn(LinePoints()),
                         [](const ::testing::TestParamInfo<LinePoint>& test) { return NameOf(test.param.sweep); });

}  // namespace
}  // namespace vordane::test
