#pragma once
// The editor form view: the spec set being edited, one model at a time, the buttons that reach the
// device, and the reference panel. It owns the device connection.

#include <QTimer>
#include <QUndoStack>
#include <string>
#include <vector>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/dialog_builder.h"
#include "ui/prompts.h"
#include "device/device_link.h"
#include "editor/device_finder.h"
#include "editor/reference_panel.h"
#include "editor/step_panel.h"
#include "device/model_transfer.h"
#include "specset/spec_comparison.h"
#include "specset/spec_document.h"

namespace vordane {

class EditorView : public QWidget {
  Q_OBJECT

 public:
  EditorView(SpecDocument& document, Prompts& prompts, std::unique_ptr<DeviceFinder> finder, QWidget* parent = nullptr);
  ~EditorView() override;

  const DialogControls& controls() const { return controls_; }
  QSize sizeHint() const override { return controls_.size(); }

  // Runs each time a document is attached to the view: at start-up and after every New and Open.
  // Looks for the device, downloads its models when found, and sets the lists and gates.
  void OnInitialUpdate();

  void FillModelCombo();
  // Takes the comment edit into the current model. False, after a warning, when the text holds a
  // character with no Shift_JIS form: the caller's command stops and the typed text stays for the user.
  bool CommitComment();
  // Every command that saves, sends or leaves the document calls this first. It takes the comment in
  // as CommitPendingEdits does, then asks about values typed into the step fields, the name or 梱包数
  // and not taken in: はい takes them in as the two 更新 buttons do, いいえ shows the stored values
  // again. False when the command must stop (キャンセル, or a character with no Shift_JIS form).
  bool TakeInEditsBeforeCommand();
  void ShowCurrentModel(int step);

  // The document's edits, undone and redone a model at a time. Modified means: not at the stack's clean
  // state, or a comment typed and not yet taken in.
  QUndoStack& undoStack() { return undo_; }
  void Undo();
  void Redo();
  // The document has just been saved: its state now is the clean one.
  void MarkSaved();

  // Handlers, bound to their controls in one table.
  void OnSelchangeModelCombo();
  void OnSelchangeStepList();
  void OnUpdateStep();
  void OnAddStep();
  void OnDeleteStep();
  void OnUpdateModel();
  void OnCopySpec();
  void OnPasteSpec();
  void OnWriteAllModels();
  void OnTargetRemovalNgClicked();
  void OnSaveSpecCsv();
  void OnViewDeviceLog();
  // 装置 → 装置と比較: the document's models against the device's, read as the download reads them.
  void OnCompareWithDevice();
  // The reference panel's 比較: the document against the reference file.
  void OnCompareWithReference();

  // The step slot `slot` of the current model from the detail controls, with the all-steps boxes. False,
  // with nothing changed, when a box holds text that is no number (the user has been told) or the user
  // took back limits typed inverted.
  bool StoreStepFromForm(int slot);

  void OnCopyReferenceSpec();
  // The reference panel's 参照: a new reference file takes back a copy of the earlier file's model.
  void OnBrowseReference();

  // 装置 → 装置を再検索: looks for the device while none is connected, and asks before its models
  // replace the document's.
  void OnRescanDevice() { RescanDevice(false); }
  // Runs at most once a second while no device is connected: looks for the device, quietly, when the
  // list of ports has changed (a device plugged in).
  void CheckForDevice();
  // 装置 → 書き込み後に照合: the upload reads every model it wrote back and compares (on unless the
  // user turns it off: a device may acknowledge a record it did not store).
  bool verifyAfterWrite = true;

 signals:
  void modificationChanged(bool modified);
  // A word for the status bar: what a command did that the form does not show.
  void statusMessage(const QString& text);

 private:
  void BindHandlers();
  // Takes what the user typed and the document keeps (the comment) into the document, as one undoable
  // step, before a command that leaves the model or the document. False when the command must stop.
  bool CommitPendingEdits();
  ModelSpec& CurrentModel() { return document_.models[static_cast<std::size_t>(currentModel)]; }
  const ModelSpec& CurrentModel() const { return document_.models[static_cast<std::size_t>(currentModel)]; }
  bool HasModels() const { return ClampCount(document_.modelCount, kMaxModels) > 0; }
  // The model and step controls take edits only while the document has a model to take them; without
  // one the model list says so.
  void EnableModelEditing(bool enabled);
  // Whether the name or 梱包数 edit holds something else than it was shown with.
  bool ModelFieldsEdited() const;
  // The name and 梱包数 as typed; a field left as shown is not taken, so its bytes stay as they are.
  struct ModelFields {
    std::optional<std::string> name;  // Shift_JIS
    std::optional<std::int32_t> packCount;
  };
  // Reads the fields the user changed. nullopt, after a message, when one cannot be taken: a character
  // with no Shift_JIS form, or a 梱包数 that is not wholly a number.
  std::optional<ModelFields> ReadModelFields();
  void StoreModelFields(const ModelFields& fields);
  // Shows the current model again after its name may have changed.
  void ShowChangedModel();
  // Puts an edit of the current model, already made in place, on the undo stack when it changed
  // anything.
  void RecordEdit(const ModelSpec& before, const QString& text);
  // Undo and redo: `content` becomes model `model`, which is then shown.
  void ApplyModel(int model, const ModelSpec& content);
  void UpdateModified();
  void OnCommentEdited();
  void SelectCurrentModelEntry();
  // The step list shows `currentStep` again after a selection the view refused.
  void ReselectCurrentStep();
  // Reads the device's models into the document. False when the download did not complete: it changed
  // nothing and the user has been told.
  bool DownloadModels();
  // Attaches and identifies the device the finder finds. A port whose device does not answer sensibly
  // is reported (unless `quiet`) and sets `reported`.
  bool FindDevice(bool quiet, bool& reported);
  // The device label and the device gates (upload, log viewer, target-removal box) for the link's state;
  // the option block is read when the firmware has one. `reported`: a failure has been told already.
  void ShowDeviceState(bool reported);
  void OnDeviceGone();
  void WarnAboutModemManager();
  // The device's models replace the document's, as one edit that Undo takes back.
  void DownloadIntoDocument();
  // Reads the device's models in the slots `like` uses, with a progress display, for a comparison.
  // nullopt when the command must stop, after a message: cancelled, or the device gone (`stopped` says
  // what that leaves).
  std::optional<DeviceModels> ReadDeviceForComparison(const SpecSet& like, const char* stopped);
  // The differences, one line each, in a box; `direction` says which side is which.
  void ShowComparison(const SpecComparison& comparison, const QString& direction);
  // An automatic look says nothing when it finds no device.
  void RescanDevice(bool automatic);

  SpecDocument& document_;
  Prompts& prompts_;
  std::unique_ptr<DeviceFinder> finder_;
  DialogControls controls_;
  StepPanel steps_;
  QString shownComment_;        // the comment text as last shown, so an untouched edit keeps its exact bytes
  bool commentEdited_ = false;  // the comment edit differs from the stored comment
  QString shownName_;           // the name and 梱包数 edits as last shown
  QString shownPackCount_;
  bool pasteReady_ = false;  // a copy since the document was attached
  QUndoStack undo_;
  QTimer deviceWatch_;
  std::vector<std::string> watchedPorts_;  // the ports present when the device was last looked for
  bool modemManagerWarned_ = false;
  QuestionCloser deviceQuestion_;  // closes "装置の機種を読み込みますか?" when the device goes away

 public:
  int currentModel = 0;
  int currentStep = 0;
  int copySource = -1;  // -1 until the first copy; 0..19 a model, 20..39 a reference model
  DeviceLink deviceLink;
  ReferencePanel reference;
};

}  // namespace vordane
