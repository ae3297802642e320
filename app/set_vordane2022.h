#pragma once
// The application object: builds the document, the main window and the editor view, carries out the
// command line, and handles the application's commands (New, Open, recent files, about, exit).

#include <QObject>
#include <memory>

#include "app/command_line.h"
#include "app/document_commands.h"
#include "app/prompts.h"
#include "app/recent_file_list.h"
#include "spec/set_vordane2022doc.h"

namespace vordane {

class CMainFrame;
class Cset_vordane2022View;

class Cset_vordane2022App : public QObject {
  Q_OBJECT

 public:
  explicit Cset_vordane2022App(Prompts& prompts);
  ~Cset_vordane2022App() override;

  // Start-up. False when the program must end: a file named on the command line failed to load
  // (its message has been shown).
  bool InitInstance(const StartOptions& options);

  Cset_vordane2022Doc& document() { return document_; }
  DocumentCommands& commands() { return commands_; }
  CMainFrame* mainFrame() const { return frame_.get(); }
  Cset_vordane2022View* view() const { return view_; }

  void OnAppAbout();

 private:
  void OnCommand(int commandId);
  void UpdateCaption();
  void UpdateRecentFileMenu();

  Prompts& prompts_;
  Cset_vordane2022Doc document_;
  RecentFileList recentFiles_;
  DocumentCommands commands_;
  std::unique_ptr<CMainFrame> frame_;
  Cset_vordane2022View* view_ = nullptr;  // owned by the frame
};

}  // namespace vordane
