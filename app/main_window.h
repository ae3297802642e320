#pragma once
// The main window: menu bar, tool bar, status bar with the prompt and key-state panes, and the editor
// form as its client area. The window has a fixed size: it cannot be resized or maximised.

#include <QHash>
#include <QMainWindow>

#include "app/key_lock_state.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;

namespace vordane {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* form);

  // The action of a command number (menu, accelerator and tool bar share it).
  QAction* action(int commandId) const { return actions_.value(commandId); }
  QMenu* fileMenu() const { return fileMenu_; }
  QToolBar* toolBar() const { return toolBar_; }

  // Sizes the window to show the whole form within `available`, the free area of its screen; on a
  // screen too small for it, the form scrolls within a window that fits and the window moves into it.
  void FitWithin(const QRect& available);

  // Replaces the recent-file entries of the File menu (ids 57616..57625).
  void SetRecentFiles(const QStringList& menuTexts);

 signals:
  void commandTriggered(int commandId);
  void fileDropped(const QString& path);
  void closeRequested(bool* accept);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A file dragged over any part of the window, edit fields included, is taken by the window: it opens
  // when dropped, and no edit ever receives its address as text.
  bool TakeFileDrag(QObject* watched, QEvent* event);
  QAction* AddCommand(int commandId, const QString& text, const QString& prompt, const QKeySequence& keys = {});
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void UpdateKeyStatePanes();
  void FitToContents();

  QHash<int, QAction*> actions_;
  QScrollArea* formArea_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* recentPlaceholder_ = nullptr;
  QList<QAction*> recentActions_;
  QToolBar* toolBar_ = nullptr;
  QLabel* readyPane_ = nullptr;
  KeyLockState keyLocks_;
  QLabel* capsPane_ = nullptr;
  QLabel* numPane_ = nullptr;
  QLabel* scrollPane_ = nullptr;
};

}  // namespace vordane
