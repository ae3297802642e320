/*
 * Wires the document, its commands, the editor view and the main window together, then routes menu
 * commands and files handed over by a second start. InitInstance comes first, because frame_ and
 * view_ are null until it has run. Menu choices reach OnCommand as numbers and go on to commands_,
 * sheets_ or view_; changes come back as signals that refresh the caption, the recent file menu
 * and the view. Handed-over files queue in waitingFiles_, which OpenWaitingFiles empties once no
 * box or pop-up is open.
 */
#include "app/application.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QStatusBar>

#include "app/about_dialog.h"
#include "app/command_ids.h"
#include "app/demo_device.h"
#include "archive/archive_url.h"
#include "ui/form_fonts.h"
#include "app/main_window.h"
#include "ui/settings_keys.h"
#include "app/single_instance.h"
#include "app/standard_texts.h"
#include "editor/editor_view.h"
#include "history/history_check.h"
#include "history/history_window.h"
#include "logviewer/chosen_archive.h"
#include "text/file_io.h"

#include <cerrno>

namespace vordane {
namespace {

// How long a word from the editor stays in the status bar.
constexpr int kStatusMessageMs = 10000;

}  // namespace

// The optional tells "nothing chosen" from "chosen: null"; an engaged optional that holds null
// makes MakeDeviceFinder return null instead of falling back to the command line.
void Application::SetDeviceFinder(std::unique_ptr<DeviceFinder> finder) { chosenFinder_ = std::move(finder); }

// The first match wins: a finder set beforehand, then the demo device, then a named port, then the
// scan. The warning has no parent window because this runs before frame_ exists.
std::unique_ptr<DeviceFinder> Application::MakeDeviceFinder(const StartOptions& options) {
  if (chosenFinder_) return std::move(*chosenFinder_);
  if (options.demo) {
    QString error;
    demoDevice_ = StartDemoDevice(&error);
    if (!demoDevice_) {
      prompts_.ShowWarning(nullptr, QString::fromUtf8("デモ用の装置を起動できませんでした: ") + error);
      return nullptr;
    }
    return demoDevice_->MakeFinder();
  }
  if (!options.port.isEmpty()) return std::make_unique<NamedPortFinder>(options.port.toStdString());
  return std::make_unique<CatalogDeviceFinder>();
}

// commands_ keeps references to document_ and recentFiles_, so those two must stay declared ahead
// of it in the class.
Application::Application(Prompts& prompts)
    : prompts_(prompts), commands_(document_, prompts, recentFiles_), sheets_(document_, prompts) {
  popupWait_.setSingleShot(true);
  popupWait_.setInterval(100);
  connect(&popupWait_, &QTimer::timeout, this, &Application::OpenWaitingFiles);
  // The last box closes inside the command that showed it: the files wait until that command is over.
  prompts_.setIdleHandler([app = QPointer<Application>(this)] {
    // The handler sits in prompts_, which can outlive this object; the QPointer turns a late call
    // into a no-op.
    if (app && !app->waitingFiles_.isEmpty()) {
      QTimer::singleShot(0, app.data(), &Application::OpenWaitingFiles);
    }
  });
}

// Defined here because the header only forward-declares the types held by unique_ptr. Members are
// destroyed in reverse order of declaration: sqlMessages_ goes before the frame and the view's
// link, demoDevice_ after them.
Application::~Application() = default;

bool Application::InitInstance(const StartOptions& options) {
  InstallJapaneseFonts();
  InstallJapaneseStandardTexts();
  // The demo device's made-up records keep to an archive of their own unless one is named.
  SetSessionArchiveUrl(options.archive.isEmpty() && options.demo ? DemoArchiveUrl() : options.archive);
  view_ = new EditorView(document_, prompts_, MakeDeviceFinder(options));
  view_->deviceLink.setTimeout(options.timeout);
  view_->deviceLink.setWriteTimeout(options.writeTimeout);
  // A trace file that cannot be opened only costs the trace: the warning is shown and start-up
  // goes on. The SQL messages are routed only when the trace has started.
  if (int error = 0; !options.trace.isEmpty() && !view_->deviceLink.StartTrace(options.trace.toStdString(), error)) {
    prompts_.ShowWarning(nullptr, FileSystemErrorMessage(error, options.trace));
  } else if (!options.trace.isEmpty()) {
    sqlMessages_.emplace(IntoTrace(view_->deviceLink));
  }
  frame_ = std::make_unique<MainWindow>(view_);
  commands_.setWindow(frame_.get());
  sheets_.setWindow(frame_.get());

  connect(frame_.get(), &MainWindow::commandTriggered, this, &Application::OnCommand);
  connect(frame_.get(), &MainWindow::fileDropped, &commands_, &DocumentCommands::OpenDocumentFile);
  // The lambda answers through the pointer, so it must run directly, within the emit; a queued
  // connection would write the answer too late.
  connect(frame_.get(), &MainWindow::closeRequested, this,
          [this](bool* accept) { *accept = commands_.SaveModified(); });
  connect(&commands_, &DocumentCommands::titleChanged, this, &Application::UpdateCaption);
  connect(&commands_, &DocumentCommands::recentFilesChanged, this, &Application::UpdateRecentFileMenu);
  // These connections must stand before the first FileNew or OpenDocumentFile below, whose
  // documentAttached signal makes the view initialise.
  connect(&commands_, &DocumentCommands::documentAttached, view_, &EditorView::OnInitialUpdate);
  connect(&commands_, &DocumentCommands::documentSaved, view_, &EditorView::MarkSaved);
  commands_.setEditsTakeIn([this] { return view_->TakeInEditsBeforeCommand(); });
  sheets_.setEditsTakeIn([this] { return view_->TakeInEditsBeforeCommand(); });
  connect(view_, &EditorView::modificationChanged, this, &Application::UpdateCaption);
  connect(view_, &EditorView::statusMessage, frame_.get(),
          [this](const QString& text) { frame_->statusBar()->showMessage(text, kStatusMessageMs); });
  connect(&view_->undoStack(), &QUndoStack::canUndoChanged, frame_->action(command::kEditUndo), &QAction::setEnabled);
  connect(&view_->undoStack(), &QUndoStack::canRedoChanged, frame_->action(command::kEditRedo), &QAction::setEnabled);
  // The signal reports later changes only, so the menu is filled once by hand.
  UpdateRecentFileMenu();
  // On unless the user turned it off: an acknowledgement is no proof that a model was stored.
  view_->verifyAfterWrite = ApplicationSettings().value(kVerifyAfterWriteKey, true).toBool();
  frame_->action(command::kDeviceVerifyAfterWrite)->setChecked(view_->verifyAfterWrite);
  frame_->action(command::kDeviceReadNewRecordsOnly)
      ->setChecked(ApplicationSettings().value(kReadNewRecordsOnlyKey, true).toBool());

  if (options.file.isEmpty()) {
    commands_.FileNew();
  } else if (!commands_.OpenDocumentFile(options.file)) {
    // Leaves before show(), so the main window never appears for a file that failed to open.
    return false;
  }
  UpdateCaption();
  frame_->show();
  return true;
}

void Application::OnCommand(int commandId) {
  using namespace command;
  // Recent files take a block of numbers rather than a case each: 57616 is index 0, the first
  // entry of recentFiles_, 57617 is index 1.
  if (commandId >= kFileMruFirst && commandId < kFileMruFirst + RecentFileList::kCapacity) {
    commands_.OpenRecentFile(commandId - kFileMruFirst);
    return;
  }
  switch (commandId) {
    case kFileNew:
      commands_.FileNew();
      break;
    case kFileOpen:
      commands_.FileOpen();
      break;
    case kFileSave:
      commands_.FileSave();
      break;
    case kFileSaveAs:
      commands_.FileSaveAs();
      break;
    case kFilePrint:
      sheets_.Print();
      break;
    case kFileExportSheetPdf:
      sheets_.ExportPdf();
      break;
    case kEditUndo:
      view_->Undo();
      break;
    case kDeviceRescan:
      view_->OnRescanDevice();
      break;
    case kDeviceCompare:
      view_->OnCompareWithDevice();
      break;
    case kDeviceVerifyAfterWrite:
      // The action's check mark is the source here; the view gets a copy for this run and the
      // settings keep it for the next start.
      view_->verifyAfterWrite = frame_->action(kDeviceVerifyAfterWrite)->isChecked();
      ApplicationSettings().setValue(kVerifyAfterWriteKey, view_->verifyAfterWrite);
      break;
    case kDeviceReadNewRecordsOnly:
      ApplicationSettings().setValue(kReadNewRecordsOnlyKey, frame_->action(kDeviceReadNewRecordsOnly)->isChecked());
      break;
    case kEditRedo:
      view_->Redo();
      break;
    case kViewHistoryCheck:
      CheckHistoryArchive(ChosenArchiveUrl(), prompts_, frame_.get());
      break;
    case kViewHistory:
      ShowHistory();
      break;
    case kAppAbout:
      OnAppAbout();
      break;
    case kAppExit:
      // close() sends the same close event as the window's own close button, so both ways out are
      // treated alike.
      frame_->close();
      break;
    default:
      break;
  }
}

void Application::OnAppAbout() {
  AboutDialog about(frame_.get());
  prompts_.RunModal(about);
}

// One window, not modal: the editor stays usable beside it. Each opening shows the archive as it is now.
void Application::ShowHistory() {
  // If opening fails, history_ stays null and the next command tries again. Once it is open, the
  // window is reused and the archive URL is not read again here.
  if (!history_) history_ = HistoryWindow::Open(ChosenArchiveUrl(), prompts_, frame_.get());
  if (!history_) return;
  history_->Refresh();
  history_->show();
  history_->raise();
  history_->activateWindow();
}

void Application::BringToFront() {
  // Clears the minimized bit alone, so a window that was maximized before it was minimized comes
  // back maximized.
  frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
  frame_->show();
  frame_->raise();
  frame_->activateWindow();
}

void Application::AcceptHandOvers(SingleInstance& instance) {
  // Queued: the save question of a modified document must not run inside the socket's own handler.
  connect(&instance, &SingleInstance::activationRequested, this, &Application::BringToFront, Qt::QueuedConnection);
  // Needs no queued connection, since the slot only stores the path and defers the opening itself.
  // Both connections precede Serve() so that no signal is missed.
  connect(&instance, &SingleInstance::fileReceived, this, &Application::OpenHandedOverFile);
  instance.Serve();
}

void Application::OpenHandedOverFile(const QString& path) {
  waitingFiles_.append(path);
  // Not from inside the socket's own handler.
  QTimer::singleShot(0, this, &Application::OpenWaitingFiles);
}

void Application::OpenWaitingFiles() {
  while (!waitingFiles_.isEmpty()) {
    if (prompts_.busy()) return;  // the idle handler comes back when the last box closes
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
      popupWait_.start();  // these announce no end: look again shortly
      return;
    }
    // takeFirst removes the path before the open, which may show a box and run events; a nested
    // call then cannot open the same file twice.
    commands_.OpenDocumentFile(waitingFiles_.takeFirst());
  }
}

void Application::UpdateCaption() {
  // "[*]" shows as "*" while the document has unsaved edits.
  frame_->setWindowTitle(document_.title() + QStringLiteral("[*] - set_vordane2022"));
  // Comes after the title, because Qt expects the "[*]" placeholder to be there when the modified
  // flag is set.
  frame_->setWindowModified(document_.isModified());
}

void Application::UpdateRecentFileMenu() {
  QStringList texts;
  // The texts keep the order of files(), so a menu position equals the index that OnCommand passes
  // to OpenRecentFile.
  for (int i = 0; i < recentFiles_.files().size(); ++i) texts.append(recentFiles_.MenuText(i));
  frame_->SetRecentFiles(texts);
}

}  // namespace vordane
