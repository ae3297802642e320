/*
 * Loads a second spec set from a file and shows one of its models with the detail controls
 * disabled, colouring the steps that differ from the document being edited. Load() replaces the
 * held models and then goes through ShowReferenceModel(), as do the two selection handlers. That
 * method redraws the steps and repeats the marking against the document last handed to
 * MarkDifferences(), so the colours follow the selection.
 */
#include "editor/reference_panel.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "text/file_io.h"
#include "text/number_text.h"
#include "text/shift_jis.h"
#include "specset/spec_file.h"

namespace vordane {

// Takes whichever separator comes last, so mixed paths work: in "C:\specs/a" they sit at 2 and 8,
// and mid(9) gives "a". Without a separator both searches give -1 and the whole path comes back.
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
      copyButton_(controls.get<QPushButton>(1076)),
      compareButton_(controls.get<QPushButton>(1080)) {
  compareButton_->setEnabled(false);
}

bool ReferencePanel::OnBrowseReference() {
  FileDialogRequest request;
  request.filters = {QStringLiteral("VordaneSpec(*.vrx2022)")};
  const QString path = prompts_.GetOpenFileName(owner_, request);
  return !path.isEmpty() && Load(path);
}

bool ReferencePanel::Load(const QString& path) {
  std::vector<std::uint8_t> bytes;
  if (const FileOutcome read = ReadWholeFile(path, bytes); !read.ok) {
    prompts_.ShowWarning(owner_, read.message);
    return false;
  }
  // Read into a fresh set and take it over only when every model block has been read.
  SpecSet scratch;
  if (LoadFreshSpecSet(bytes, scratch) == SpecLoadResult::UnexpectedFormat) {
    prompts_.ShowWarning(owner_, UnexpectedFormatMessage());
    return false;
  }
  SetLabelText(*fileName_, FileNameOf(path));
  referenceModels = scratch.models;
  referenceModelCount = scratch.modelCount;
  referenceModel = 0;
  {
    // Clearing and refilling the combo box moves its current index, so signals stay blocked until
    // the list is complete; the model is then shown by the direct call below.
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
  compareButton_->setEnabled(true);
  return true;
}

void ReferencePanel::OnSelchangeReferenceModel() {
  // An index of -1 means no entry is selected; stored, it would later index the model array out of
  // range.
  if (modelList_->currentIndex() < 0) return;
  referenceModel = modelList_->currentIndex();
  ShowReferenceModel(0);
}

void ReferencePanel::OnSelchangeReferenceStepList() {
  const QList<QListWidgetItem*> selected = steps_.stepList()->selectedItems();
  if (selected.isEmpty()) return;
  ShowReferenceModel(steps_.stepList()->row(selected.constFirst()));
}

void ReferencePanel::RefillMethodList(bool withSwWait) {
  steps_.FillMethodList(withSwWait);
  if (shownStep_ >= 0) ShowReferenceModel(shownStep_);
}

void ReferencePanel::ShowReferenceModel(int step) {
  shownStep_ = step;
  steps_.ShowModel(referenceModels[static_cast<std::size_t>(referenceModel)], step);
  steps_.SetDetailEnabled(false);
  if (document_) MarkDifferences(*document_);
}

// Keeps the address of `document` for later redraws, so the document must outlive its use here.
// Models are paired by slot number, not by name.
void ReferencePanel::MarkDifferences(const SpecSet& document) {
  document_ = &document;
  QListWidget* list = steps_.stepList();
  const int slot = referenceModel;
  const bool inDocument = slot < ClampCount(document.modelCount, kMaxModels);
  const ModelSpec& own = document.models[static_cast<std::size_t>(slot)];
  const ModelSpec& shown = referenceModels[static_cast<std::size_t>(slot)];
  // With three models in the document and slot 4 shown, ownSteps is 0, so every row differs and
  // `own` is never compared.
  const int ownSteps = inDocument ? ClampCount(own.stepCount, kMaxSteps) : 0;
  for (int row = 0; row < list->count(); ++row) {
    const auto step = static_cast<std::size_t>(row);
    // The count is tested first, so records past the document's last step are not compared: with
    // five steps, row 5 differs at once and its tip says step 6.
    const bool differs = row >= ownSteps || !(own.steps[step] == shown.steps[step]);
    QListWidgetItem* item = list->item(row);
    item->setData(kDiffersRole, differs);
    // The empty brush removes the colour left by an earlier marking, as the empty tip does for its
    // text.
    item->setBackground(differs ? QBrush(QColor(255, 224, 160)) : QBrush());
    QString tip;
    if (differs) {
      const QString model = QString::fromStdString(SlotLabel(slot));
      tip = !inDocument      ? QString::fromUtf8("編集中のファイルに %1 はありません").arg(model)
            : row >= ownSteps ? QString::fromUtf8("編集中の %1 には step %2 がありません").arg(model).arg(row + 1)
                             : QString::fromUtf8("編集中の %1 の step %2 と違います").arg(model).arg(row + 1);
    }
    item->setToolTip(tip);
  }
}

}  // namespace vordane
