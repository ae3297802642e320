#include "editor/editor_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "device/firmware.h"
#include "device/image_differences.h"
#include "device/model_record.h"
#include "device/modem_manager_check.h"
#include "editor/model_edit_command.h"
#include "device/model_transfer.h"
#include "logviewer/log_viewer_dialog.h"
#include "res/dialog_template.h"
#include "text/device_messages.h"
#include "text/file_io.h"
#include "specset/spec_comparison.h"
#include "text/form_numbers.h"
#include "text/people_text.h"
#include "text/number_text.h"
#include "text/shift_jis.h"
#include "specset/spec_csv.h"

namespace vordane {
namespace {

// The controls the view addresses by number.
namespace id {
constexpr int kDeviceLabel = 1000;
constexpr int kModelCombo = 1001;
constexpr int kAddStep = 1032;
constexpr int kDeleteStep = 1033;
constexpr int kUpdateStep = 1034;
constexpr int kWriteToDevice = 1035;
constexpr int kCopySpec = 1037;
constexpr int kPasteSpec = 1038;
constexpr int kUpdateModel = 1039;
constexpr int kAllStepsCurrent = 1040;
constexpr int kAllStepsVoltage = 1041;
constexpr int kAllStepsDelay = 1042;
constexpr int kDeviceLog = 1043;
constexpr int kName = 1029;
constexpr int kPackCount = 1030;
constexpr int kReferenceBrowse = 1074;
constexpr int kReferenceModels = 1075;
constexpr int kReferenceCopy = 1076;
constexpr int kTargetRemovalNg = 1077;
constexpr int kComment = 1078;
constexpr int kSaveCsv = 1079;
constexpr int kReferenceCompare = 1080;
}  // namespace id

// A comment is held with CR LF line ends; the edit shows plain line feeds.
QString CommentForDisplay(const std::string& comment) {
  return FromShiftJis(comment).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// What the device label shows while no device is connected.
constexpr const char* kNoDeviceLabel = "-------------------------";

// The undo stack's names of the edits.
const char* const kCommentEdit = "コメントの変更";
const char* const kStepUpdate = "ステップの更新";
const char* const kStepAdd = "ステップの追加";
const char* const kStepDelete = "ステップの削除";
const char* const kModelUpdate = "機種の更新";
const char* const kSpecPaste = "規格貼付";

// The controls that edit the current model and its steps: closed while the document has no model.
constexpr int kModelEditControls[] = {id::kModelCombo,
                                      id::kName,
                                      id::kPackCount,
                                      id::kUpdateModel,
                                      id::kCopySpec,
                                      id::kComment,
                                      kEditorStepPanel.stepList,
                                      id::kAddStep,
                                      id::kDeleteStep,
                                      id::kUpdateStep,
                                      id::kAllStepsCurrent,
                                      id::kAllStepsVoltage,
                                      id::kAllStepsDelay};

QString RefusedCharacterMessage(const QString& character) {
  return QString::fromUtf8("「%1」は使用できない文字です。").arg(character);
}

// Every slot of a comparison: one line per difference, "変更なし" for a slot that stays.
QString ComparisonListing(const SpecComparison& comparison) {
  QStringList lines;
  for (const ModelComparison& slot : comparison.models) {
    if (slot.kind == ModelComparison::Kind::Same) {
      lines.append(QString::fromStdString(ForPeople(SlotLabel(slot.slot) + " " + slot.name + "  変更なし")));
      continue;
    }
    for (const FieldDifference& difference : slot.fields) {
      lines.append(QString::fromStdString(DifferenceLine(slot, difference)));
    }
  }
  return lines.join(QLatin1Char('\n'));
}

int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

enum class Notification { Clicked, SelectionChanged };

struct HandlerBinding {
  int control;
  Notification notification;
  void (EditorView::*handler)();
};

// Which handler answers which control.
constexpr HandlerBinding kHandlers[] = {
    {id::kModelCombo, Notification::SelectionChanged, &EditorView::OnSelchangeModelCombo},
    {kEditorStepPanel.stepList, Notification::SelectionChanged, &EditorView::OnSelchangeStepList},
    {id::kAddStep, Notification::Clicked, &EditorView::OnAddStep},
    {id::kDeleteStep, Notification::Clicked, &EditorView::OnDeleteStep},
    {id::kUpdateStep, Notification::Clicked, &EditorView::OnUpdateStep},
    {id::kWriteToDevice, Notification::Clicked, &EditorView::OnWriteAllModels},
    {id::kCopySpec, Notification::Clicked, &EditorView::OnCopySpec},
    {id::kPasteSpec, Notification::Clicked, &EditorView::OnPasteSpec},
    {id::kUpdateModel, Notification::Clicked, &EditorView::OnUpdateModel},
    {id::kDeviceLog, Notification::Clicked, &EditorView::OnViewDeviceLog},
    {id::kReferenceCopy, Notification::Clicked, &EditorView::OnCopyReferenceSpec},
    {id::kTargetRemovalNg, Notification::Clicked, &EditorView::OnTargetRemovalNgClicked},
    {id::kSaveCsv, Notification::Clicked, &EditorView::OnSaveSpecCsv},
    {id::kReferenceCompare, Notification::Clicked, &EditorView::OnCompareWithReference},
};

}  // namespace

EditorView::EditorView(SpecDocument& document, Prompts& prompts, std::unique_ptr<DeviceFinder> finder, QWidget* parent)
    : QWidget(parent),
      document_(document),
      prompts_(prompts),
      finder_(std::move(finder)),
      controls_(BuildDialogControls(res::EditorFormTemplate(), this)),
      steps_(controls_, kEditorStepPanel),
      deviceLink(prompts),
      reference(controls_, prompts, this) {
  setFixedSize(controls_.size());
  BindHandlers();
  connect(controls_.get<QPlainTextEdit>(id::kComment), &QPlainTextEdit::textChanged, this,
          &EditorView::OnCommentEdited);
  connect(&undo_, &QUndoStack::cleanChanged, this, &EditorView::UpdateModified);
  // The link may notice the unplug inside a transaction: the window changes afterwards.
  deviceLink.setHangUpHandler(
      [this] { QMetaObject::invokeMethod(this, &EditorView::OnDeviceGone, Qt::QueuedConnection); });
  deviceWatch_.setInterval(1000);
  connect(&deviceWatch_, &QTimer::timeout, this, &EditorView::CheckForDevice);
  deviceWatch_.start();
}

EditorView::~EditorView() = default;

void EditorView::BindHandlers() {
  for (const HandlerBinding& binding : kHandlers) {
    QWidget* control = controls_.widget(binding.control);
    const auto handler = binding.handler;
    const auto call = [this, handler] { (this->*handler)(); };
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      connect(combo, &QComboBox::activated, this, call);
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
      connect(list, &QListWidget::itemSelectionChanged, this, call);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      connect(button, &QAbstractButton::clicked, this, call);
    }
  }
  // Enter applies what was typed: in a step field the step's 更新, in the name or 梱包数 the model's.
  for (QLineEdit* edit : steps_.numberEdits()) connect(edit, &QLineEdit::returnPressed, this, &EditorView::OnUpdateStep);
  for (const int field : {id::kName, id::kPackCount}) {
    connect(controls_.get<QLineEdit>(field), &QLineEdit::returnPressed, this, &EditorView::OnUpdateModel);
  }
  // The reference panel's own handlers.
  connect(controls_.get<QPushButton>(id::kReferenceBrowse), &QPushButton::clicked, this,
          [this] { OnBrowseReference(); });
  connect(controls_.get<QComboBox>(id::kReferenceModels), &QComboBox::activated, this,
          [this] { reference.OnSelchangeReferenceModel(); });
  connect(reference.steps().stepList(), &QListWidget::itemSelectionChanged, this,
          [this] { reference.OnSelchangeReferenceStepList(); });
}

void EditorView::OnInitialUpdate() {
  pasteReady_ = false;  // the paste button closes with the form's redisplay below

  bool reported = false;
  const bool found = FindDevice(false, reported);
  // The method lists are filled before any step is shown, so that no step is shown, and then taken back
  // by 更新, without its method.
  const bool swWait = FirmwareAtLeast(deviceLink.FirmwareVersion, kFirmwareForSwWait);
  steps_.FillMethodList(swWait);
  reference.RefillMethodList(swWait);
  if (found && !DownloadModels()) reported = true;
  FillModelCombo();
  ShowDeviceState(reported);

  // The form shows a model of this document, never one left over from the one before.
  if (currentModel >= ClampCount(document_.modelCount, kMaxModels)) currentModel = 0;
  SelectCurrentModelEntry();
  ShowCurrentModel(currentStep);
  reference.copyButton()->setEnabled(false);

  // Edits of the document before are not edits of this one.
  undo_.clear();
  UpdateModified();
}

bool EditorView::FindDevice(bool quiet, bool& reported) {
  if (finder_) watchedPorts_ = finder_->PresentPorts();
  // A port that opens but whose device does not answer its identification is no device: the form
  // goes on without one. One failure gives one message, so a step after a reported failure stays quiet.
  const bool attached = finder_ && finder_->Connect(deviceLink);
  const bool found = attached && deviceLink.identified();
  if (attached && !found && !quiet) {
    prompts_.ShowWarning(this, QString::fromUtf8("装置のポート %1 から応答がありません。装置なしで続けます。")
                                   .arg(QString::fromStdString(deviceLink.portPath())));
    reported = true;
  }
  if (found) WarnAboutModemManager();
  return found;
}

void EditorView::ShowDeviceState(bool reported) {
  // The link, not this look, decides: a held port is not found again but stays usable. A device that
  // went away during this look (an unplug in the download) is no longer there.
  const bool present = deviceLink.connected();
  auto* label = controls_.get<QLabel>(id::kDeviceLabel);
  if (present) SetLabelText(*label, FromShiftJis(deviceLink.label()));
  if (deviceLink.hungUp()) SetLabelText(*label, QString::fromLatin1(kNoDeviceLabel));
  controls_.widget(id::kDeviceLog)
      ->setEnabled(present && FirmwareAtLeast(deviceLink.FirmwareVersion, kFirmwareForLogViewer));
  controls_.widget(id::kWriteToDevice)->setEnabled(deviceLink.connected());

  auto* targetRemoval = controls_.get<QCheckBox>(id::kTargetRemovalNg);
  if (deviceLink.connected() && FirmwareAtLeast(deviceLink.FirmwareVersion, kFirmwareForTargetRemoval)) {
    // The check box sends the whole block back, so it opens only when the block has just arrived whole:
    // the device's own settings are never overwritten with a block the program does not have.
    const bool optionsRead = deviceLink.ReadDeviceOptions();
    if (!optionsRead && !reported) {
      prompts_.ShowWarning(this, QString::fromUtf8(messages::kNoAnswerToOptionsRead));
    }
    targetRemoval->setEnabled(deviceLink.connected() && optionsRead);
    targetRemoval->setChecked(deviceLink.options.TargetRemovalNg != 0);
  } else {
    targetRemoval->setEnabled(false);
  }
}

void EditorView::WarnAboutModemManager() {
  if (modemManagerWarned_) return;
  if (const std::optional<std::string> warning = ModemManagerWarning(deviceLink.portPath())) {
    modemManagerWarned_ = true;
    prompts_.ShowWarning(this, QString::fromStdString(*warning));
  }
}

void EditorView::RescanDevice(bool automatic) {
  if (deviceLink.connected()) {
    if (!automatic) prompts_.ShowWarning(this, QString::fromUtf8("装置は接続されています。"));
    return;
  }
  bool reported = false;
  if (!FindDevice(automatic, reported)) {
    if (!reported && !automatic) prompts_.ShowWarning(this, QString::fromUtf8("装置が見つかりませんでした。"));
    return;
  }
  const bool swWait = FirmwareAtLeast(deviceLink.FirmwareVersion, kFirmwareForSwWait);
  steps_.RefillMethodList(
      swWait, CurrentModel().steps[static_cast<std::size_t>(std::clamp(currentStep, 0, kMaxSteps - 1))].method);
  reference.RefillMethodList(swWait);
  ShowDeviceState(false);
  // The device's models never replace the document's unasked; the question goes with the device.
  if (prompts_.AskYesNo(this, QString::fromUtf8("装置の機種を読み込みますか?"), &deviceQuestion_))
    DownloadIntoDocument();
}

void EditorView::CheckForDevice() {
  if (deviceLink.connected() || !finder_ || prompts_.busy() || QApplication::activeModalWidget()) return;
  if (finder_->PresentPorts() == watchedPorts_) return;
  RescanDevice(true);
}

void EditorView::OnDeviceGone() {
  if (!deviceLink.hungUp()) return;  // found again meanwhile
  deviceQuestion_.Close();
  deviceLink.ReportGone();
  ShowDeviceState(true);
  // The port has left the list; its return is the moment to look again.
  if (finder_) watchedPorts_ = finder_->PresentPorts();
}

void EditorView::DownloadIntoDocument() {
  // What the user typed into the comment is taken in first, so that the undo brings it back.
  if (!CommitPendingEdits()) return;
  const SpecSet before = document_;
  if (!DownloadModels()) return;
  // One undo step, and only when the device's models differ from the document's: they are then an
  // unsaved change like any edit.
  bool changed = false;
  for (int i = 0; i < kMaxModels; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    if (document_.models[slot] == before.models[slot]) continue;
    if (!changed) undo_.beginMacro(QString::fromUtf8("装置から読み込み"));
    changed = true;
    undo_.push(new ModelEditCommand([this](int model, const ModelSpec& content) { ApplyModel(model, content); }, i,
                                    before.models[slot], document_.models[slot],
                                    QString::fromUtf8("装置から読み込み")));
  }
  if (changed) undo_.endMacro();
  FillModelCombo();
  SelectCurrentModelEntry();
  ShowCurrentModel(currentStep);
}

bool EditorView::DownloadModels() {
  const std::unique_ptr<Progress> progress =
      prompts_.StartProgress(this, QString::fromUtf8("装置から機種を読み込んでいます..."));
  return ReadAllModels(deviceLink, document_, [&](int done, int total) { return progress->Update(done, total); }) ==
         TransferResult::Done;
}

void EditorView::FillModelCombo() {
  auto* combo = controls_.get<QComboBox>(id::kModelCombo);
  const QSignalBlocker blocker(combo);
  combo->clear();
  for (int i = 0; i < ClampCount(document_.modelCount, kMaxModels); ++i) {
    const ModelSpec& model = document_.models[static_cast<std::size_t>(i)];
    combo->addItem(QString::fromStdString(SlotLabel(i) + " ") + FromShiftJis(model.NameText()));
  }
  combo->setCurrentIndex(-1);
}

void EditorView::SelectCurrentModelEntry() {
  auto* combo = controls_.get<QComboBox>(id::kModelCombo);
  const QSignalBlocker blocker(combo);
  combo->setCurrentIndex(currentModel < combo->count() ? currentModel : -1);
}

bool EditorView::CommitComment() {
  const QString text = controls_.get<QPlainTextEdit>(id::kComment)->toPlainText();
  if (text == shownComment_) return true;  // untouched: the stored bytes stay exactly as they are
  QString refused;
  const std::optional<std::string> comment =
      ToShiftJis(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")), &refused);
  if (!comment) {
    prompts_.ShowWarning(this, RefusedCharacterMessage(refused));
    return false;
  }
  CurrentModel().comment = *comment;
  shownComment_ = text;
  OnCommentEdited();
  return true;
}

bool EditorView::CommitPendingEdits() {
  const ModelSpec before = CurrentModel();
  if (!CommitComment()) return false;
  RecordEdit(before, QString::fromUtf8(kCommentEdit));
  return true;
}

bool EditorView::TakeInEditsBeforeCommand() {
  if (!CommitPendingEdits()) return false;
  const bool stepEdited = steps_.DetailEdited();
  const bool modelEdited = ModelFieldsEdited();
  if (!stepEdited && !modelEdited) return true;
  switch (prompts_.AskYesNoCancel(this, QString::fromUtf8("更新されていない変更があります。更新しますか?"))) {
    case Prompts::SaveChoice::Cancel:
      return false;
    case Prompts::SaveChoice::No:
      ShowCurrentModel(currentStep);
      return true;
    case Prompts::SaveChoice::Yes:
      break;
  }
  // Both are read before either is stored or shown again: showing the model rewrites every field, and a
  // field that cannot be taken stops the command with nothing changed.
  std::optional<ModelFields> fields;
  if (modelEdited && !(fields = ReadModelFields())) return false;
  if (stepEdited) {
    const ModelSpec before = CurrentModel();
    if (!StoreStepFromForm(currentStep)) return false;
    RecordEdit(before, QString::fromUtf8(kStepUpdate));
  }
  if (fields) {
    const ModelSpec before = CurrentModel();
    StoreModelFields(*fields);
    RecordEdit(before, QString::fromUtf8(kModelUpdate));
  }
  ShowChangedModel();
  return true;
}

bool EditorView::ModelFieldsEdited() const {
  const QString packCount = controls_.get<QLineEdit>(id::kPackCount)->text();
  if (controls_.get<QLineEdit>(id::kName)->text() != shownName_) return true;
  if (packCount == shownPackCount_) return false;
  // "048" for 48 is the same count; text that is no number is an edit the user has to settle.
  const std::optional<std::int32_t> typed = ParseFormInt(packCount.toStdString());
  return !typed || *typed != CurrentModel().packCount;
}

std::optional<EditorView::ModelFields> EditorView::ReadModelFields() {
  ModelFields fields;
  if (const QString name = controls_.get<QLineEdit>(id::kName)->text(); name != shownName_) {
    QString refused;
    fields.name = ToShiftJis(name, &refused);
    if (!fields.name) {
      prompts_.ShowWarning(this, RefusedCharacterMessage(refused));
      return std::nullopt;
    }
  }
  auto* packEdit = controls_.get<QLineEdit>(id::kPackCount);
  if (const QString packCount = packEdit->text(); packCount != shownPackCount_) {
    bool outOfRange = false;
    fields.packCount = ParseFormInt(packCount.toStdString(), &outOfRange);
    if (!fields.packCount) {
      prompts_.ShowWarning(this, UnreadableNumberMessage(QString::fromUtf8("梱包数"), packCount, true, outOfRange));
      packEdit->setFocus();
      packEdit->selectAll();
      return std::nullopt;
    }
  }
  return fields;
}

void EditorView::OnCommentEdited() {
  const bool edited = controls_.get<QPlainTextEdit>(id::kComment)->toPlainText() != shownComment_;
  if (edited == commentEdited_) return;
  commentEdited_ = edited;
  UpdateModified();
}

void EditorView::UpdateModified() {
  const bool modified = !undo_.isClean() || commentEdited_;
  document_.setModifiedFlag(modified);
  emit modificationChanged(modified);
}

void EditorView::MarkSaved() {
  undo_.setClean();
  UpdateModified();
}

void EditorView::Undo() {
  if (!CommitPendingEdits()) return;
  undo_.undo();
}

void EditorView::Redo() {
  if (!CommitPendingEdits()) return;
  undo_.redo();
}

void EditorView::RecordEdit(const ModelSpec& before, const QString& text) {
  if (CurrentModel() == before) return;
  undo_.push(new ModelEditCommand([this](int model, const ModelSpec& content) { ApplyModel(model, content); },
                                  currentModel, before, CurrentModel(), text));
}

void EditorView::ApplyModel(int model, const ModelSpec& content) {
  document_.models[static_cast<std::size_t>(model)] = content;
  currentModel = model;
  ShowChangedModel();
}

void EditorView::ShowCurrentModel(int step) {
  // Without a model the form shows an empty one, whatever the slots behind the count still hold.
  static const ModelSpec kNoModel;
  const bool hasModels = HasModels();
  EnableModelEditing(hasModels);
  const ModelSpec& model = hasModels ? CurrentModel() : kNoModel;
  steps_.ShowModel(model, step);
  shownName_ = FromShiftJis(model.NameText());
  shownPackCount_ = QString::number(model.packCount);
  controls_.get<QLineEdit>(id::kName)->setText(shownName_);
  controls_.get<QLineEdit>(id::kPackCount)->setText(shownPackCount_);
  // The edit's own form of the text: it turns a lone CR into a line break, and an untouched comment
  // must still compare equal to what it shows.
  auto* comment = controls_.get<QPlainTextEdit>(id::kComment);
  shownComment_ = CommentForDisplay(model.comment);
  comment->setPlainText(shownComment_);
  shownComment_ = comment->toPlainText();
  OnCommentEdited();
  reference.MarkDifferences(document_);
}

void EditorView::EnableModelEditing(bool enabled) {
  for (const int control : kModelEditControls) controls_.widget(control)->setEnabled(enabled);
  steps_.SetDetailEnabled(enabled);
  controls_.widget(id::kPasteSpec)->setEnabled(enabled && pasteReady_);
  controls_.get<QComboBox>(id::kModelCombo)
      ->setPlaceholderText(enabled ? QString() : QString::fromUtf8("このファイルには機種がありません"));
}

void EditorView::ShowChangedModel() {
  FillModelCombo();
  SelectCurrentModelEntry();
  ShowCurrentModel(currentStep);
}

void EditorView::OnSelchangeModelCombo() {
  const int selected = controls_.get<QComboBox>(id::kModelCombo)->currentIndex();
  if (selected < 0) return;
  if (!CommitPendingEdits()) {
    SelectCurrentModelEntry();
    return;
  }
  currentModel = selected;
  ShowCurrentModel(currentStep);
}

void EditorView::OnSelchangeStepList() {
  const int selected = SelectedRow(steps_.stepList());
  if (selected < 0) return;
  if (!CommitPendingEdits()) {
    ReselectCurrentStep();
    return;
  }
  currentStep = selected;
  ShowCurrentModel(currentStep);
}

void EditorView::ReselectCurrentStep() {
  QListWidget* list = steps_.stepList();
  const QSignalBlocker blocker(list);
  list->clearSelection();
  if (currentStep < list->count()) list->setCurrentRow(currentStep);
}

void EditorView::OnUpdateStep() {
  if (!HasModels()) return;
  const ModelSpec before = CurrentModel();
  if (!CommitComment()) return;
  if (!StoreStepFromForm(currentStep)) {
    RecordEdit(before, QString::fromUtf8(kCommentEdit));
    return;
  }
  RecordEdit(before, QString::fromUtf8(kStepUpdate));
  ShowCurrentModel(currentStep);
}

bool EditorView::StoreStepFromForm(int slot) {
  const StepPanel::Reading form = steps_.ReadForm();
  // Nothing is stored while a box holds text that is no number, or the user takes back inverted limits;
  // the text stays in its box.
  const auto backToBox = [](QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
  };
  if (form.unreadable) {
    prompts_.ShowWarning(this, form.problem);
    backToBox(form.unreadable);
    return false;
  }
  if (form.invertedLower &&
      !prompts_.AskYesNo(this, QString::fromUtf8("下限が上限より大きくなっています。このまま更新しますか?"))) {
    backToBox(form.invertedLower);
    return false;
  }
  ModelSpec& model = CurrentModel();
  StepSpec& step = model.steps[static_cast<std::size_t>(std::clamp(slot, 0, kMaxSteps - 1))];
  const StepSpec& typed = form.step;
  step.method = typed.method;
  step.powerSupply = typed.powerSupply;
  step.powerOutputs = typed.powerOutputs;
  step.switchInputs = typed.switchInputs;
  step.ledOutputs = typed.ledOutputs;

  // A checked all-steps box widens its field to every step in use; the slot itself gets it only when it
  // is one of them.
  const auto apply = [&](int allStepsBox, auto assign) {
    if (controls_.get<QCheckBox>(allStepsBox)->isChecked()) {
      for (int i = 0; i < ClampCount(model.stepCount, kMaxSteps); ++i) assign(model.steps[static_cast<std::size_t>(i)]);
    } else {
      assign(step);
    }
  };
  apply(id::kAllStepsDelay, [&](StepSpec& target) { target.delayMs = typed.delayMs; });
  apply(id::kAllStepsCurrent, [&](StepSpec& target) {
    target.currentLow = typed.currentLow;
    target.currentHigh = typed.currentHigh;
  });
  apply(id::kAllStepsVoltage, [&](StepSpec& target) {
    target.voltageLow = typed.voltageLow;
    target.voltageHigh = typed.voltageHigh;
  });
  return true;
}

void EditorView::OnAddStep() {
  const ModelSpec before = CurrentModel();
  if (!CommitComment()) return;
  ModelSpec& model = CurrentModel();
  const int n = ClampCount(model.stepCount, kMaxSteps);
  if (n >= kMaxSteps) {
    RecordEdit(before, QString::fromUtf8(kCommentEdit));
    return;
  }
  const int selected = SelectedRow(steps_.stepList());
  auto& stepSlots = model.steps;
  if (selected >= 0) {
    // Steps sel..n-1 move one slot down; slot sel keeps a copy of the selected step, the new step.
    for (int i = n; i > selected; --i)
      stepSlots[static_cast<std::size_t>(i)] = stepSlots[static_cast<std::size_t>(i - 1)];
  } else {
    // Append a copy of the last step; a model without steps starts from a fresh step.
    stepSlots[static_cast<std::size_t>(n)] = n > 0 ? stepSlots[static_cast<std::size_t>(n - 1)] : StepSpec{};
  }
  model.stepCount = n + 1;
  RecordEdit(before, QString::fromUtf8(kStepAdd));
  currentStep = std::min(currentStep + 1, kMaxSteps - 1);
  ShowCurrentModel(currentStep);
}

void EditorView::OnDeleteStep() {
  ModelSpec& model = CurrentModel();
  const int n = ClampCount(model.stepCount, kMaxSteps);
  if (n <= 1) return;
  const ModelSpec before = model;
  if (!CommitComment()) return;
  // The selected step goes and the steps after it move up; without a selection the last step goes. The
  // slot left behind keeps its contents, as a dropped last step's does.
  const int selected = SelectedRow(steps_.stepList());
  if (selected >= 0 && selected < n) {
    std::copy(model.steps.begin() + selected + 1, model.steps.begin() + n, model.steps.begin() + selected);
    currentStep = std::min(selected, n - 2);
  }
  model.stepCount = n - 1;
  RecordEdit(before, QString::fromUtf8(kStepDelete));
  ShowCurrentModel(currentStep);
}

void EditorView::OnUpdateModel() {
  if (!HasModels()) return;
  const ModelSpec before = CurrentModel();
  if (!CommitComment()) return;
  const std::optional<ModelFields> fields = ReadModelFields();
  if (!fields) {
    RecordEdit(before, QString::fromUtf8(kCommentEdit));
    return;
  }
  StoreModelFields(*fields);
  RecordEdit(before, QString::fromUtf8(kModelUpdate));
  ShowChangedModel();
}

void EditorView::StoreModelFields(const ModelFields& fields) {
  ModelSpec& model = CurrentModel();
  if (fields.name) {
    model.SetNameText(*fields.name);
    if (fields.name->size() >= static_cast<std::size_t>(kModelNameBytes)) {
      emit statusMessage(QString::fromUtf8("名前は 15 バイトまでです。「%1」として更新しました。")
                             .arg(FromShiftJis(model.NameText())));
    }
  }
  if (fields.packCount) model.packCount = *fields.packCount;
}

void EditorView::OnCopySpec() {
  copySource = currentModel;
  pasteReady_ = true;
  controls_.widget(id::kPasteSpec)->setEnabled(HasModels());
}

void EditorView::OnBrowseReference() {
  if (!reference.OnBrowseReference() || copySource < kMaxModels) return;
  // A reference model copied from the file before is gone with it: a paste would bring whatever the new
  // file holds in that slot. 規格貼付 waits for the next copy.
  copySource = -1;
  pasteReady_ = false;
  controls_.widget(id::kPasteSpec)->setEnabled(false);
  emit statusMessage(QString::fromUtf8("参照ファイルを読み込んだので、参照規格のコピーは取り消しました。"));
}

void EditorView::OnCopyReferenceSpec() {
  copySource = reference.referenceModel + kMaxModels;
  pasteReady_ = true;
  controls_.widget(id::kPasteSpec)->setEnabled(HasModels());
}

void EditorView::OnPasteSpec() {
  if (copySource < 0 || copySource >= 2 * kMaxModels) return;
  // The typed comment is an edit of its own, so that the paste's undo gives it back.
  if (!CommitPendingEdits()) return;
  const ModelSpec before = CurrentModel();
  const auto source = static_cast<std::size_t>(copySource % kMaxModels);
  CurrentModel() = copySource < kMaxModels ? document_.models[source] : reference.referenceModels[source];
  RecordEdit(before, QString::fromUtf8(kSpecPaste));
  ShowChangedModel();
}

std::optional<DeviceModels> EditorView::ReadDeviceForComparison(const SpecSet& like, const char* stopped) {
  DeviceModels read;
  {
    const std::unique_ptr<Progress> progress =
        prompts_.StartProgress(this, QString::fromUtf8("装置の機種を読み込んで比較しています..."));
    read = ReadDeviceModels(deviceLink, like, [&](int done, int total) { return progress->Update(done, total); });
  }
  // A cancel stops the command; a device gone meanwhile has been reported by the link.
  if (read.result == TransferResult::Cancelled) {
    prompts_.ShowWarning(this, QString::fromUtf8("中止しました"));
    return std::nullopt;
  }
  if (!deviceLink.connected()) {
    deviceLink.ReportGone();
    prompts_.ShowWarning(this, QString::fromUtf8(stopped));
    return std::nullopt;
  }
  return read;
}

void EditorView::OnWriteAllModels() {
  if (!TakeInEditsBeforeCommand()) return;
  // The device gets the models as they are when the user asks, whatever the window does meanwhile.
  const SpecSet models = document_;
  // Before anything is written, the device's models are read and the question says what will change.
  const std::optional<DeviceModels> onDevice = ReadDeviceForComparison(models, "装置の機種は書き換えていません。");
  if (!onDevice) return;
  QString question = QString::fromUtf8("全ての機種を書き込みます。よろしいですか?\n\n");
  QString details;
  if (onDevice->result == TransferResult::Done) {
    SpecComparison comparison = CompareSpecSets(onDevice->models, models, {.comments = false});
    AddImageOnlyDifferences(comparison, onDevice->images, true);
    question += comparison.Same() ? QString::fromUtf8("装置の機種はすでにこの内容です。書き込んでも変わりません。")
                                  : QString::fromStdString(ChangeCountText(comparison)) + QString::fromUtf8("（装置 → 書き込む内容）");
    details = ComparisonListing(comparison);
  } else {
    question += QString::fromUtf8("装置の機種と比較できませんでした: ") + QString::fromStdString(onDevice->failure);
  }
  if (!prompts_.AskOkCancel(this, question, details)) {
    prompts_.ShowWarning(this, QString::fromUtf8("中止しました"));
    return;
  }
  UploadOutcome outcome;
  {
    const std::unique_ptr<Progress> progress =
        prompts_.StartProgress(this, QString::fromUtf8("装置へ機種を書き込んでいます..."));
    outcome = WriteAllModels(deviceLink, models, verifyAfterWrite,
                             [&](int done, int total) { return progress->Update(done, total); });
  }
  // One verdict: written (and, when asked, read back equal), or the models that differ; a failure has
  // been reported with the models it rewrote.
  if (outcome.result == TransferResult::Done) {
    prompts_.ShowWarning(this, QString::fromUtf8("書き込みました"));
  } else if (!outcome.differing.empty()) {
    QStringList names;
    for (const int slot : outcome.differing) {
      names.append(QString::fromStdString(SlotLabel(slot) + " ") +
                   FromShiftJis(models.models[static_cast<std::size_t>(slot)].NameText()));
    }
    prompts_.ShowWarning(this, QString::fromUtf8("書き込んだ内容と装置の内容が一致しない機種があります: ") +
                                   names.join(QString::fromUtf8("、")) + QString::fromUtf8("。") +
                                   QString::fromStdString(outcome.rewritten));
  }
}

// The block is read afresh before it is sent back, so that the device's other settings go back as the
// device holds them now, and read back after it, since an acknowledgement is no proof that it was
// stored. A write that failed may or may not have been stored: the box shows what the device holds
// when it still answers, and closes when it does not.
void EditorView::OnTargetRemovalNgClicked() {
  auto* box = controls_.get<QCheckBox>(id::kTargetRemovalNg);
  const bool wanted = box->isChecked();
  const QSignalBlocker blocker(box);
  if (!ReadOptionsConfirmed(deviceLink)) {
    box->setChecked(!wanted);
    box->setEnabled(false);
    prompts_.ShowWarning(this, QString::fromUtf8(messages::kNoAnswerToOptionsRead));
    return;
  }
  const OptionWrite write = WriteTargetRemovalNg(deviceLink, wanted);
  if (write.stored) return;
  const bool reread = write.readBack || (!write.acknowledged && ReadOptionsConfirmed(deviceLink));
  box->setChecked(reread ? deviceLink.options.TargetRemovalNg != 0 : wanted);
  box->setEnabled(reread && deviceLink.connected());
  prompts_.ShowWarning(this,
                       QString::fromUtf8(reread ? "装置の設定を書き込めませんでした。表示は装置の今の設定です。"
                                                : "装置の設定を書き込めませんでした。装置の設定は確かめられません。"));
}

void EditorView::OnSaveSpecCsv() {
  if (!CommitPendingEdits()) return;
  FileDialogRequest request;
  request.filters = {QStringLiteral("Vordane(*.csv)")};
  request.defaultSuffix = QStringLiteral("csv");
  const QString path = prompts_.GetSaveFileName(this, request);
  if (path.isEmpty()) return;
  const std::string text = WriteSpecCsv(document_);
  const FileOutcome written =
      WriteWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!written.ok) prompts_.ShowWarning(this, written.message);
}

void EditorView::OnCompareWithDevice() {
  if (!deviceLink.connected()) {
    prompts_.ShowWarning(this, QString::fromUtf8("装置が接続されていません。"));
    return;
  }
  if (!CommitPendingEdits()) return;
  const SpecSet models = document_;
  const std::optional<DeviceModels> onDevice = ReadDeviceForComparison(models, "装置と比較できませんでした。");
  if (!onDevice) return;
  if (onDevice->result != TransferResult::Done) {
    prompts_.ShowWarning(this, QString::fromUtf8("装置の機種と比較できませんでした: ") +
                                   QString::fromStdString(onDevice->failure));
    return;
  }
  SpecComparison comparison = CompareSpecSets(onDevice->models, models, {.comments = false});
  AddImageOnlyDifferences(comparison, onDevice->images, true);
  ShowComparison(comparison, QString::fromUtf8("装置 → 編集中の内容"));
}

void EditorView::OnCompareWithReference() {
  if (!CommitPendingEdits()) return;
  SpecSet referenceSet;
  referenceSet.models = reference.referenceModels;
  referenceSet.modelCount = reference.referenceModelCount;
  ShowComparison(CompareSpecSets(document_, referenceSet), QString::fromUtf8("編集中の内容 → 参照ファイル"));
}

void EditorView::ShowComparison(const SpecComparison& comparison, const QString& direction) {
  // Nothing changes here: the count says how much differs.
  const QString summary = comparison.Same() ? QString::fromUtf8("違いはありません。")
                                            : QString::fromUtf8("%1 機種 %2 項目が違います（%3）")
                                                  .arg(comparison.ModelsChanged())
                                                  .arg(comparison.ItemsChanged())
                                                  .arg(direction);
  prompts_.ShowDetails(this, summary, ComparisonListing(comparison));
}

void EditorView::OnViewDeviceLog() {
  if (!CommitPendingEdits()) return;
  // Created for each opening and discarded on close, with the records it read.
  LogViewerDialog dialog(this, deviceLink, document_, prompts_);
  prompts_.RunModal(dialog);
}

}  // namespace vordane
