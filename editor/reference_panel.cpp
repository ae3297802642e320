#include "editor/reference_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "text/file_io.h"
#include "text/shift_jis.h"
#include "specset/spec_file.h"

namespace vordane {

QString FileNameOf(const QString& path) {
  const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return path.mid(separator + 1);
}

ReferencePanel::ReferencePanel(const DialogControls& controls, Prompts& prompts, QWidget* owner)
    : prompts_(prompts),
      owner_(owner),
      steps_(controls, kReferenceStepPanel),
      fileName_(controls.get<QLabel>(1073)),
      modelList_(controls.get<QComboBox>(1075)),
      copyButton_(controls.get<QPushButton>(1076)) {}

void ReferencePanel::OnBrowseReference() {
  FileDialogRequest request;
  request.filters = {QStringLiteral("VordaneSpec(*.vrx2022)")};
  const QString path = prompts_.GetOpenFileName(owner_, request);
  if (!path.isEmpty()) Load(path);
}

bool ReferencePanel::Load(const QString& path) {
  std::vector<std::uint8_t> bytes;
  if (const FileOutcome read = ReadWholeFile(path, bytes); !read.ok) {
    prompts_.ShowWarning(owner_, read.message);
    return false;
  }
  // Read into a scratch set and take it over only when every model block has been read.
  SpecSet scratch;
  scratch.models = referenceModels;
  if (LoadSpecModelBlocks(bytes, scratch) != SpecLoadResult::Ok) {
    prompts_.ShowWarning(owner_, UnexpectedFormatMessage());
    return false;
  }
  SetLabelText(*fileName_, FileNameOf(path));
  referenceModels = scratch.models;
  referenceModelCount = scratch.modelCount;
  referenceModel = 0;
  {
    const QSignalBlocker blocker(modelList_);
    modelList_->clear();
    for (int m = 0; m < referenceModelCount; ++m) {
      ModelSpec& model = referenceModels[static_cast<std::size_t>(m)];
      model.name[kModelNameBytes - 1] = '\0';  // a reference name is at most 15 bytes
      modelList_->addItem(FromShiftJis(model.NameText()));
    }
    modelList_->setCurrentIndex(referenceModel < referenceModelCount ? referenceModel : -1);
  }
  ShowReferenceModel(0);
  // A file without models has nothing to copy.
  copyButton_->setEnabled(referenceModelCount > 0);
  return true;
}

void ReferencePanel::OnSelchangeReferenceModel() {
  if (modelList_->currentIndex() < 0) return;
  referenceModel = modelList_->currentIndex();
  ShowReferenceModel(0);
}

void ReferencePanel::OnSelchangeReferenceStepList() {
  const QList<QListWidgetItem*> selected = steps_.stepList()->selectedItems();
  if (selected.isEmpty()) return;
  ShowReferenceModel(steps_.stepList()->row(selected.constFirst()));
}

void ReferencePanel::ShowReferenceModel(int step) {
  steps_.ShowModel(referenceModels[static_cast<std::size_t>(referenceModel)], step);
  steps_.SetDetailEnabled(false);
}

}  // namespace vordane
