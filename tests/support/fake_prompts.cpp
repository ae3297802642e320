/*
 * Scripts each prompt hook so that it returns at once instead of opening a window. A hook first
 * records what it was given and passes an entry to Shown, which logs it and runs whileShown; then
 * it takes the front of its answer queue. Since the queue is looked at only after whileShown
 * returns, that callback can still supply the answer. A question with an empty queue fails the
 * test, while a file dialog with an empty queue does not.
 */
#include "tests/support/fake_prompts.h"

#include <gtest/gtest.h>

namespace vordane::test {

void FakePrompts::Shown(const QString& what) {
  log.append(what);
  if (whileShown) whileShown(what);
}

void FakePrompts::DoShowWarning(QWidget*, const QString& text) {
  warnings.append(text);
  Shown(QStringLiteral("warning: ") + text);
}

bool FakePrompts::DoAskOkCancel(QWidget*, const QString& text) {
  Shown(QStringLiteral("okcancel: ") + text);
  if (okCancelAnswers.empty()) {
    ADD_FAILURE() << "unexpected OK/Cancel question: " << text.toStdString();
    return false;
  }
  const bool answer = okCancelAnswers.front();
  okCancelAnswers.pop_front();
  return answer;
}

// Shares okCancelAnswers and the "okcancel: " entry with the plain question, so only detailTexts
// tells the two apart.
bool FakePrompts::DoAskOkCancelWithDetails(QWidget* parent, const QString& text, const QString& details) {
  detailTexts.append(details);
  return DoAskOkCancel(parent, text);
}

void FakePrompts::DoShowDetails(QWidget*, const QString& text, const QString& details) {
  detailTexts.append(details);
  Shown(QStringLiteral("details: ") + text);
}

Prompts::SaveChoice FakePrompts::DoAskYesNoCancel(QWidget*, const QString& text) {
  Shown(QStringLiteral("yesnocancel: ") + text);
  if (yesNoCancelAnswers.empty()) {
    ADD_FAILURE() << "unexpected Yes/No/Cancel question: " << text.toStdString();
    return SaveChoice::Cancel;
  }
  const SaveChoice answer = yesNoCancelAnswers.front();
  yesNoCancelAnswers.pop_front();
  return answer;
}

bool FakePrompts::DoAskYesNo(QWidget*, const QString& text) {
  Shown(QStringLiteral("yesno: ") + text);
  if (yesNoAnswers.empty()) {
    ADD_FAILURE() << "unexpected Yes/No question: " << text.toStdString();
    return false;
  }
  const bool answer = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return answer;
}

QString FakePrompts::DoGetOpenFileName(QWidget*, const FileDialogRequest& request) {
  fileRequests.push_back(request);
  Shown(QStringLiteral("open"));
  // No ADD_FAILURE here: an unscripted file dialog yields a null QString, and the test goes on.
  if (openFileAnswers.empty()) return {};
  const QString answer = openFileAnswers.front();
  openFileAnswers.pop_front();
  return answer;
}

QString FakePrompts::DoGetSaveFileName(QWidget*, const FileDialogRequest& request) {
  fileRequests.push_back(request);
  Shown(QStringLiteral("save"));
  if (saveFileAnswers.empty()) return {};
  const QString answer = saveFileAnswers.front();
  saveFileAnswers.pop_front();
  return answer;
}

namespace {

// Holds a reference to the FakePrompts that made it, so it must be destroyed before that object.
class FakeProgress : public Progress {
 public:
  explicit FakeProgress(FakePrompts& prompts) : prompts_(prompts) {}
  bool Update(int done, int total) override {
    prompts_.progressUpdates.append(QStringLiteral("%1/%2").arg(done).arg(total));
    if (prompts_.onProgressUpdate) prompts_.onProgressUpdate(done, total);
    // The callback above may still change cancelProgressAt for this very update. With 3, updates
    // 1/5 and 2/5 return true and 3/5 returns false; with 0 the first update already does.
    return prompts_.cancelProgressAt < 0 || done < prompts_.cancelProgressAt;
  }

 private:
  FakePrompts& prompts_;
};

}  // namespace

std::unique_ptr<Progress> FakePrompts::DoStartProgress(QWidget*, const QString& label) {
  Shown(QStringLiteral("progress: ") + label);
  return std::make_unique<FakeProgress>(*this);
}

// The dialog is not executed here: whileShown runs, then onModal acts on it directly, and without
// onModal its result stays untouched.
void FakePrompts::DoRunModal(QDialog& dialog) {
  Shown(QStringLiteral("modal: ") + dialog.windowTitle());
  if (onModal) onModal(dialog);
}

}  // namespace vordane::test
