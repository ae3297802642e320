#pragma once
// The reference panel: a second spec set, read from another spec file, shown model by model beside the
// editor. It only displays; its models reach the document through the editor's paste.

#include <QString>
#include <Qt>
#include <array>

#include "ui/dialog_builder.h"
#include "ui/prompts.h"
#include "editor/step_panel.h"
#include "specset/spec_set.h"

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace vordane {

// The item data of a reference step line: true when the step differs from the edited model's.
inline constexpr int kDiffersRole = Qt::UserRole + 1;

// The part of a path after its last folder separator.
QString FileNameOf(const QString& path);

class ReferencePanel {
 public:
  ReferencePanel(const DialogControls& controls, Prompts& prompts, QWidget* owner);

  // Chooses a spec file and loads it. True when a file was loaded.
  bool OnBrowseReference();
  // Loads a spec file whole, comments included: the slots and models it does not carry are empty, so
  // nothing of an earlier reference file stays behind. All or nothing: a file that cannot be read or
  // ends inside its model blocks is reported and leaves the panel as it was. A damaged comments block
  // leaves the comments empty.
  bool Load(const QString& path);
  void OnSelchangeReferenceModel();
  void OnSelchangeReferenceStepList();
  void ShowReferenceModel(int step);
  // Refills the method list for the firmware now connected; the step shown stays shown.
  void RefillMethodList(bool withSwWait);
  // Marks, in the step list, the steps of the shown reference model that differ from the steps of the
  // same slot in `document` (the spec set being edited), after either changed.
  void MarkDifferences(const SpecSet& document);

  StepPanel& steps() { return steps_; }
  QPushButton* copyButton() const { return copyButton_; }
  QPushButton* compareButton() const { return compareButton_; }

  std::array<ModelSpec, kMaxModels> referenceModels{};
  int referenceModelCount = 0;
  int referenceModel = 0;

 private:
  const SpecSet* document_ = nullptr;  // the spec set the last marking compared with
  int shownStep_ = -1;                 // the step slot shown; -1 before a file is loaded
  Prompts& prompts_;
  QWidget* owner_;
  StepPanel steps_;
  QLabel* fileName_;
  QComboBox* modelList_;
  QPushButton* copyButton_;
  QPushButton* compareButton_;  // open once a reference file has been loaded
};

}  // namespace vordane
