#include "tests/support/fake_prompts.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace vordane::test {

void FakePrompts::ShowWarning(QWidget*, const QString& text) {
  log.append(QStringLiteral("warning: ") + text);
  warnings.append(text);
}

bool FakePrompts::AskOkCancel(QWidget*, const QString& text) {
  log.append(QStringLiteral("okcancel: ") + text);
  if (okCancelAnswers.empty()) {
    ADD_FAILURE() << "unexpected OK/Cancel question: " << text.toStdString();
    return false;
  }
  const bool answer = okCancelAnswers.front();
  okCancelAnswers.pop_front();
  return answer;
}

Prompts::SaveChoice FakePrompts::AskYesNoCancel(QWidget*, const QString& text) {
  log.append(QStringLiteral("yesnocancel: ") + text);
  if (yesNoCancelAnswers.empty()) {
    ADD_FAILURE() << "unexpected Yes/No/Cancel question: " << text.toStdString();
    return SaveChoice::Cancel;
  }
  const SaveChoice answer = yesNoCancelAnswers.front();
  yesNoCancelAnswers.pop_front();
  return answer;
}

QString FakePrompts::GetOpenFileName(QWidget*, const FileDialogRequest& request) {
  log.append(QStringLiteral("open"));
  fileRequests.push_back(request);
  if (openFileAnswers.empty()) return {};
  const QString answer = openFileAnswers.front();
  openFileAnswers.pop_front();
  return answer;
}

QString FakePrompts::GetSaveFileName(QWidget*, const FileDialogRequest& request) {
  log.append(QStringLiteral("save"));
  fileRequests.push_back(request);
  if (saveFileAnswers.empty()) return {};
  QString answer = saveFileAnswers.front();
  saveFileAnswers.pop_front();
  // As the real dialog does: a name typed without an extension gets the default one.
  if (!answer.isEmpty() && !request.defaultSuffix.isEmpty() && QFileInfo(answer).suffix().isEmpty()) {
    answer += QLatin1Char('.') + request.defaultSuffix;
  }
  return answer;
}

namespace {

class FakeProgress : public Progress {
 public:
  explicit FakeProgress(FakePrompts& prompts) : prompts_(prompts) {}
  bool Update(int done, int total) override {
    prompts_.progressUpdates.append(QStringLiteral("%1/%2").arg(done).arg(total));
    return prompts_.cancelProgressAt < 0 || done < prompts_.cancelProgressAt;
  }

 private:
  FakePrompts& prompts_;
};

}  // namespace

std::unique_ptr<Progress> FakePrompts::StartProgress(QWidget*, const QString& label) {
  log.append(QStringLiteral("progress: ") + label);
  return std::make_unique<FakeProgress>(*this);
}

void FakePrompts::RunModal(QDialog& dialog) {
  log.append(QStringLiteral("modal: ") + dialog.windowTitle());
  if (onModal) onModal(dialog);
}

}  // namespace vordane::test
