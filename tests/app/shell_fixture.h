#pragma once
// The whole application started headless with scripted prompts, and helpers for spec files on disk.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/application.h"
#include "editor/device_finder.h"
#include "tests/specset/spec_fixtures.h"
#include "tests/support/fake_prompts.h"

namespace vordane::test {

class ShellTest : public ::testing::Test {
 protected:
  // Starts the program; without a finder it works with no device.
  void Start(const StartOptions& options = {}, std::unique_ptr<DeviceFinder> finder = nullptr) {
    app_ = std::make_unique<Application>(prompts_);
    app_->SetDeviceFinder(std::move(finder));
    started_ = app_->InitInstance(options);
  }

  MainWindow& frame() { return *app_->mainFrame(); }
  void Trigger(int commandId) { frame().action(commandId)->trigger(); }
  // The caption as the window shows it: "[*]" is "*" while the document is modified.
  QString Caption() {
    return frame().windowTitle().replace(QStringLiteral("[*]"),
                                         frame().isWindowModified() ? QStringLiteral("*") : QString());
  }
  static StartOptions WithFile(const QString& file) {
    StartOptions options;
    options.file = file;
    return options;
  }

  QString WriteFile(const QString& name, const std::vector<std::uint8_t>& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }

  std::vector<std::uint8_t> ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
  }

  QTemporaryDir dir_;
  FakePrompts prompts_;
  std::unique_ptr<Application> app_;
  bool started_ = false;
};

}  // namespace vordane::test
