#pragma once
// The reference panel: a second spec set, read from another spec file, shown model by model beside the
// editor. It only displays; its models reach the document through the editor's paste.

#include <QString>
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

// The part of a path after its last folder separator.
QString FileNameOf(const QString& path);

class ReferencePanel {
 public:
  ReferencePanel(const DialogControls& controls, Prompts& prompts, QWidget* owner);

  // Chooses a spec file and loads it.
  void OnBrowseReference();
  // Loads the model blocks of a spec file. All or nothing: a file that cannot be read or ends inside its
  // model blocks is reported and leaves the panel as it was.
  bool Load(const QString& path);
  void OnSelchangeReferenceModel();
  void OnSelchangeReferenceStepList();
  void ShowReferenceModel(int step);

  StepPanel& steps() { return steps_; }
  QPushButton* copyButton() const { return copyButton_; }

  std::array<ModelSpec, kMaxModels> referenceModels{};
  int referenceModelCount = 0;
  int referenceModel = 0;

 private:
  Prompts& prompts_;
  QWidget* owner_;
  StepPanel steps_;
  QLabel* fileName_;
  QComboBox* modelList_;
  QPushButton* copyButton_;
};

}  // namespace vordane
