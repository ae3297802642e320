#pragma once
// The application object: builds the document, the main window and the editor view, carries out the
// command line, and handles the application's commands (New, Open, recent files, about, exit).

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "app/document_commands.h"
#include "archive/sql_messages.h"
#include "ui/prompts.h"
#include "app/recent_file_list.h"
#include "app/sheet_commands.h"
#include "specset/spec_document.h"

namespace vordane {

class MainWindow;
class HistoryWindow;
class EditorView;
class DeviceFinder;
class SingleInstance;
class DemoDevice;

class Application : public QObject {
  Q_OBJECT

 public:
  explicit Application(Prompts& prompts);
  ~Application() override;

  // Start-up. False when the program must end: a file named on the command line failed to load
  // (its message has been shown).
  bool InitInstance(const StartOptions& options);
  // Replaces the way the command line would look for the device (call before InitInstance); null: the
  // program works without a device.
  void SetDeviceFinder(std::unique_ptr<DeviceFinder> finder);

  SpecDocument& document() { return document_; }
  DocumentCommands& commands() { return commands_; }
  const RecentFileList& recentFiles() const { return recentFiles_; }
  MainWindow* mainFrame() const { return frame_.get(); }
  EditorView* view() const { return view_; }
  HistoryWindow* historyWindow() const { return history_.get(); }

  void OnAppAbout();
  // Shows the main window in front of the others (a file handed over by a second start).
  void BringToFront();
  // From now on a second start's file is opened here as Open does, and the window comes to the front.
  void AcceptHandOvers(SingleInstance& instance);
  // A file handed over by a second start. It waits until the main window is idle (no box, dialog,
  // progress display or pop-up open), so that it never replaces the document under running work; then
  // it opens as Open does, with the save question while the document is modified.
  void OpenHandedOverFile(const QString& path);

 private:
  std::unique_ptr<DeviceFinder> MakeDeviceFinder(const StartOptions& options);
  void OnCommand(int commandId);
  void UpdateCaption();
  void UpdateRecentFileMenu();
  void OpenWaitingFiles();
  void ShowHistory();

  Prompts& prompts_;
  QStringList waitingFiles_;                       // handed over while the program was busy, oldest first
  QTimer popupWait_;                               // looks again while a pop-up or a window of another kind is modal
  std::unique_ptr<DemoDevice> demoDevice_;         // outlives the view, whose link talks to it
  std::optional<std::unique_ptr<DeviceFinder>> chosenFinder_;
  SpecDocument document_;
  RecentFileList recentFiles_;
  DocumentCommands commands_;
  SheetCommands sheets_;
  std::unique_ptr<MainWindow> frame_;
  EditorView* view_ = nullptr;              // owned by the frame
  std::unique_ptr<HistoryWindow> history_;  // made on first use, kept while the program runs
  std::optional<SqlMessageRoute> sqlMessages_;  // with --trace: the SQL drivers' own messages into it
};

}  // namespace vordane
