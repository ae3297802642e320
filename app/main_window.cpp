/*
 * Builds the program's window around a ready-made form and turns user input into signals: menu and
 * tool bar clicks and shortcuts leave as commandTriggered with a command number, a dropped file as
 * fileDropped, a close as closeRequested. The constructor makes the menus first, because the tool
 * bar looks up its actions by number in actions_. Showing or hiding a bar from the View menu ends
 * in FitToContents, which fixes the window's size anew. An event filter on the whole application
 * sees file drags and key releases before the widgets do; the key-state panes are refreshed from
 * there.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <optional>

#include "ui/app_icons.h"
#include "app/command_ids.h"
#include "app/screen_fit.h"
#include "app/sheet_commands.h"

namespace vordane {
namespace {

// "prompt\ntool tip" as the status bar and the tool bar show them.
struct CommandStrings {
  QString prompt;
  QString toolTip;
};

// Only the first line feed splits. Text without one is all prompt and leaves the tool tip empty,
// in which case Qt shows the action's text instead.
CommandStrings StringsOf(const QString& text) {
  const qsizetype split = text.indexOf(QLatin1Char('\n'));
  if (split < 0) return {text, {}};
  return {text.left(split), text.mid(split + 1)};
}

// The desktop theme's icon, or else the style's picture at the size the bars show. Not the style's
// icon: that decodes its picture in every size it has, which took a tenth of the start-up.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  const QString themeName = QString::fromLatin1(name);
  if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
  return QIcon(QApplication::style()->standardPixmap(fallback));
}

}  // namespace

MainWindow::MainWindow(QWidget* form) {
  // A caption, a system menu and a minimise box; no sizing border and no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ApplicationIcon());
  // Lets drags be delivered over parts of the window that take no drops themselves; TakeFileDrag
  // then sees them through the event filter.
  setAcceptDrops(true);
  formArea_ = new QScrollArea(this);
  formArea_->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of the form and, not being set to resize it, leaves it at its
  // own size, which FitWithin reads as the size to show.
  formArea_->setWidget(form);
  setCentralWidget(formArea_);
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  // Comes after all the bars exist, since their heights are part of the size hint it uses.
  FitToContents();
  qApp->installEventFilter(this);
}

QAction* MainWindow::AddCommand(int commandId, const QString& text, const QString& prompt, const QKeySequence& keys) {
  auto* action = new QAction(text, this);
  const CommandStrings strings = StringsOf(prompt);
  action->setStatusTip(strings.prompt);
  action->setToolTip(strings.toolTip);
  if (!keys.isEmpty()) action->setShortcut(keys);
  action->setData(commandId);
  // Every route to a command, be it menu, tool bar or shortcut, ends in this one signal. The
  // window itself carries out none of them, apart from showing and hiding its bars.
  connect(action, &QAction::triggered, this, [this, commandId] { emit commandTriggered(commandId); });
  // A second action under the same number would replace the first here, and action() would no
  // longer find that one.
  actions_.insert(commandId, action);
  return action;
}

void MainWindow::CreateMenus() {
  using namespace command;
  const auto u = [](const char* text) { return QString::fromUtf8(text); };

  fileMenu_ = menuBar()->addMenu(u("ファイル(&F)"));
  // The keys named after the tab are only displayed; those that work are set by the last argument
  // or by setShortcuts. Change both together.
  fileMenu_->addAction(AddCommand(kFileNew, u("新規作成\tCtrl+N(&N)"), u("新規にファイルを作成\n新規ファイル"),
                                  QKeySequence(Qt::CTRL | Qt::Key_N)));
  fileMenu_->addAction(AddCommand(kFileOpen, u("開く...\tCtrl+O(&O)"), u("既存のファイルを開く\n開く"),
                                  QKeySequence(Qt::CTRL | Qt::Key_O)));
  fileMenu_->addAction(AddCommand(kFileSave, u("上書き保存\tCtrl+S(&S)"), u("作業中のファイルを上書きして保存\n保存"),
                                  QKeySequence(Qt::CTRL | Qt::Key_S)));
  fileMenu_->addAction(
      AddCommand(kFileSaveAs, u("名前を付けて保存(&A)..."), u("作業中のファイルを新しい名前で保存\n名前をつけて保存")));
  fileMenu_->addSeparator();
  QAction* print = AddCommand(kFilePrint, u("印刷...\tCtrl+P(&P)"), u("規格書を印刷プレビューで確かめて印刷\n印刷"),
                              QKeySequence(Qt::CTRL | Qt::Key_P));
  // The item stays in the menu, greyed out, and its texts point to the PDF export. The tool bar
  // shows the same action, so its button is disabled with it.
  if (!kCanPrintSheet) {
    print->setEnabled(false);
    print->setStatusTip(u("この版は印刷できません。PDF に書き出して印刷してください"));
    print->setToolTip(u("印刷できません (PDF に書き出してください)"));
  }
  fileMenu_->addAction(print);
  fileMenu_->addAction(AddCommand(kFileExportSheetPdf, u("PDF に書き出す(&D)..."),
                                  u("規格書を PDF ファイルに書き出す\nPDF に書き出す")));
  fileMenu_->addSeparator();
  // Stands in the menu while there are no recent files, and marks the place where SetRecentFiles
  // inserts them, so it is hidden but never removed. It shares its number with the first recent
  // entry; being disabled, it cannot send it.
  recentPlaceholder_ = AddCommand(kFileMruFirst, u("最近使ったファイル"), u("指定のファイルを開く"));
  recentPlaceholder_->setEnabled(false);
  fileMenu_->addAction(recentPlaceholder_);
  fileMenu_->addSeparator();
  // The whole text is the prompt: a backslash, not a line feed, stands before 終了.
  QAction* exit = AddCommand(kAppExit, u("アプリケーションの終了(&X)"), {});
  exit->setStatusTip(u("アプリケーションを終了し、ファイルの保存を指示\\終了"));
  fileMenu_->addAction(exit);

  QMenu* edit = menuBar()->addMenu(u("編集(&E)"));
  QAction* undo = AddCommand(kEditUndo, u("元に戻す\tCtrl+Z(&U)"), u("直前に行った動作を元に戻す\n元に戻す"));
  // setShortcuts replaces the whole list of keys, so both combinations are given in one call.
  undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
  edit->addAction(undo);
  QAction* redo = AddCommand(kEditRedo, u("やり直し\tCtrl+Y(&R)"), u("直前に元に戻した動作をやり直す\nやり直し"),
                             QKeySequence(Qt::CTRL | Qt::Key_Y));
  edit->addAction(redo);
  edit->addSeparator();
  QAction* cut =
      AddCommand(kEditCut, u("切り取り\tCtrl+X(&T)"), u("選択範囲を切り取ってクリップボードに保存\n切り取り"));
  cut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
  cut->setIcon(ThemeIcon("edit-cut", QStyle::SP_DialogDiscardButton));
  edit->addAction(cut);
  QAction* copy = AddCommand(kEditCopy, u("コピー\tCtrl+C(&C)"), u("選択範囲をコピーしてクリップボードに保存\n保存"));
  copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
  copy->setIcon(ThemeIcon("edit-copy", QStyle::SP_FileDialogDetailedView));
  edit->addAction(copy);
  QAction* paste = AddCommand(kEditPaste, u("貼り付け\tCtrl+V(&P)"), u("クリップボードの内容を貼り付け\n貼り付け"));
  paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
  paste->setIcon(ThemeIcon("edit-paste", QStyle::SP_FileDialogContentsView));
  edit->addAction(paste);
  // Undo and redo open when the document has an edit to take back or to do again; the clipboard
  // commands have no handler in this program: always disabled.
  for (QAction* action : {undo, redo, cut, copy, paste}) action->setEnabled(false);

  // The window has one pane: next and previous pane are accepted and do nothing.
  addAction(AddCommand(kNextPane, {}, u("次のウィンドウに切り替える\n次のペイン"), QKeySequence(Qt::Key_F6)));
  // A shortcut works only while its action belongs to a widget. The pane commands are in no menu,
  // so the window itself holds them.
  addAction(
      AddCommand(kPrevPane, {}, u("前のウィンドウに切り替える\n前のペイン"), QKeySequence(Qt::SHIFT | Qt::Key_F6)));

  QMenu* view = menuBar()->addMenu(u("表示(&V)"));
  QAction* toolBarToggle =
      AddCommand(kViewToolBar, u("ツール バー(&T)"), u("ツール バーの 表示/非表示\nツール バーの表示切り替え"));
  QAction* statusBarToggle = AddCommand(kViewStatusBar, u("ステータス バー(&S)"),
                                        u("ステータス バーの 表示/非表示\nステータス バーの表示切り替え"));
  for (QAction* toggle : {toolBarToggle, statusBarToggle}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
    view->addAction(toggle);
  }
  view->addSeparator();
  view->addAction(AddCommand(kViewHistory, u("検査履歴(&H)..."), u("保存した検査記録を表示します\n検査履歴")));
  view->addAction(AddCommand(kViewHistoryCheck, u("検査履歴の点検(&C)..."),
                             u("保存した検査記録を、保存したときの内容と照らして点検します\n検査履歴の点検")));
  // Connected after setChecked(true) above: toolBar_ is still null at that point, and the handler
  // would use it. It listens to toggled, not triggered, so a check mark set from code takes effect
  // too.
  connect(toolBarToggle, &QAction::toggled, this, [this](bool visible) {
    toolBar_->setVisible(visible);
    FitToContents();
  });
  connect(statusBarToggle, &QAction::toggled, this, [this](bool visible) {
    statusBar()->setVisible(visible);
    // Hiding the bar changes the window's size hint, and the fixed size does not follow on its
    // own.
    FitToContents();
  });

  QMenu* device = menuBar()->addMenu(u("装置(&D)"));
  device->addAction(AddCommand(kDeviceRescan, u("装置を再検索(&R)"), u("装置を探し直して接続します\n装置を再検索")));
  device->addAction(AddCommand(kDeviceCompare, u("装置と比較(&C)..."),
                               u("編集中の機種と装置の機種の違いを表示します\n装置と比較")));
  QAction* verify = AddCommand(kDeviceVerifyAfterWrite, u("書き込み後に照合(&V)"),
                               u("書き込んだ機種を装置から読み返して照合します\n書き込み後に照合"));
  // The check mark is the only state kept here; a click flips it and also sends the command
  // number.
  verify->setCheckable(true);
  device->addAction(verify);
  QAction* newOnly = AddCommand(kDeviceReadNewRecordsOnly, u("新しい記録だけ読む(&N)"),
                                u("前回の読み込みからの新しい記録だけを装置から読みます\n新しい記録だけ読む"));
  newOnly->setCheckable(true);
  device->addAction(newOnly);

  QMenu* help = menuBar()->addMenu(u("ヘルプ(&H)"));
  help->addAction(AddCommand(kAppAbout, u("バージョン情報 set_vordane2022(&A)..."),
                             u("プログラム情報、バージョン、著作権を表示します。\nバージョン情報")));
}

void MainWindow::CreateToolBar() {
  using namespace command;
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("0xE800"));
  toolBar_->setIconSize(QSize(16, 15));
  toolBar_->setMovable(true);
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  addToolBar(Qt::TopToolBarArea, toolBar_);

  // The icon is set on the shared action, so the menu item gets it as well. action() returns null
  // for a number that AddCommand has not registered, so CreateMenus must have run.
  action(kFileNew)->setIcon(ThemeIcon("document-new", QStyle::SP_FileIcon));
  action(kFileOpen)->setIcon(ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
  action(kFileSave)->setIcon(ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
  action(kAppAbout)->setIcon(ThemeIcon("help-about", QStyle::SP_MessageBoxInformation));
  QAction* print = action(kFilePrint);
  print->setIcon(ThemeIcon("document-print", QStyle::SP_ComputerIcon));

  toolBar_->addAction(action(kFileNew));
  toolBar_->addAction(action(kFileOpen));
  toolBar_->addAction(action(kFileSave));
  toolBar_->addSeparator();
  toolBar_->addAction(action(kEditCut));
  toolBar_->addAction(action(kEditCopy));
  toolBar_->addAction(action(kEditPaste));
  toolBar_->addSeparator();
  toolBar_->addAction(print);
  toolBar_->addAction(action(kAppAbout));
  // The bar's own visibility (docking, closing a floating bar) keeps the View item's check mark true.
  connect(toolBar_, &QToolBar::visibilityChanged, action(kViewToolBar), [this](bool visible) {
    // A bar in a hidden window counts as invisible too, which says nothing about whether the user
    // wants it.
    if (!isVisible()) return;
    // This runs the toggled handler only if the mark really changes, so bar and menu item do not
    // set each other off endlessly.
    action(command::kViewToolBar)->setChecked(visible);
  });
}

void MainWindow::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("0xE801"));
  bar->setSizeGripEnabled(false);
  readyPane_ = new QLabel(QString::fromUtf8("レディ"), bar);
  // Takes all the spare width. Status tips cover this pane while they show; the permanent panes on
  // the right stay visible.
  bar->addWidget(readyPane_, 1);
  const auto makePane = [bar](const char* text) {
    auto* pane = new QLabel(bar);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    // The width is reserved for the indicator's text, so the panes do not shrink or shift when a
    // lock key is off and the text is empty.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 8);
    // UpdateKeyStatePanes reads the text back from this property, as the label's own text is
    // cleared while the key is off.
    pane->setProperty("indicator", QString::fromLatin1(text));
    bar->addPermanentWidget(pane);
    return pane;
  };
  capsPane_ = makePane("CAP");
  numPane_ = makePane("NUM");
  scrollPane_ = makePane("SCRL");
  UpdateKeyStatePanes();
}

void MainWindow::UpdateKeyStatePanes() {
  const auto show = [this](QLabel* pane, LockKey key) {
    const std::optional<bool> on = keyLocks_.IsOn(key);
    // A state that cannot be known is shown like a key that is off.
    pane->setText(on.value_or(false) ? pane->property("indicator").toString() : QString());
  };
  show(capsPane_, LockKey::Caps);
  show(numPane_, LockKey::Num);
  show(scrollPane_, LockKey::Scroll);
}

void MainWindow::SetRecentFiles(const QStringList& menuTexts) {
  // Deleting an action also takes it out of the menu. The entries are not in actions_, so no
  // dangling pointer stays there.
  qDeleteAll(recentActions_);
  recentActions_.clear();
  recentPlaceholder_->setVisible(menuTexts.isEmpty());
  for (int i = 0; i < menuTexts.size(); ++i) {
    auto* entry = new QAction(menuTexts[i], this);
    entry->setStatusTip(QString::fromUtf8("指定のファイルを開く"));
    // With the numbers starting at 57616, the first entry sends 57616 and the tenth 57625. The
    // list is not cut here, so the caller must keep it to ten.
    const int commandId = command::kFileMruFirst + i;
    connect(entry, &QAction::triggered, this, [this, commandId] { emit commandTriggered(commandId); });
    // Each entry goes directly before the placeholder, which keeps the order of the list.
    fileMenu_->insertAction(recentPlaceholder_, entry);
    recentActions_.append(entry);
  }
}

namespace {

// The frame the window manager puts around a window: known once the window is shown, until then about a
// title bar.
QSize Decorations(const QWidget& window) {
  const QSize known = window.frameGeometry().size() - window.size();
  if (known.width() > 0 || known.height() > 0) return known;
  return {0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight)};
}

}  // namespace

void MainWindow::FitToContents() {
  const QScreen* screen = this->screen();
  if (screen) FitWithin(screen->availableGeometry());
}

void MainWindow::FitWithin(const QRect& available) {
  const QSize form = formArea_->widget()->size();
  const auto fixSize = [this](QWidget& widget, QSize size) {
    widget.setMinimumSize(0, 0);
    widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget.setFixedSize(size);
    // Lays out at once, so that the sizeHint() read next already counts the new size.
    if (layout()) layout()->activate();
  };
  // Starts from the whole form each time: after a bar is hidden, a form that had to scroll may fit
  // again.
  fixSize(*formArea_, form);
  fixSize(*this, sizeHint());
  // What the window adds around the form: its bars and the window manager's frame.
  const QSize around = size() - form + Decorations(*this);
  // For example, a 1000 x 700 form in a 1000 x 790 window with a 30 pixel title bar has 0 x 120
  // around it; a free area of 1366 x 728 then leaves 1366 x 608 for the viewport.
  const QSize viewport =
      FittedViewport(form, available.size() - around, formArea_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  if (viewport == form) return;
  fixSize(*formArea_, viewport);
  fixSize(*this, sizeHint());
  // Reached only when the form had to be cut down; a window that fits is left where it is.
  move(available.topLeft());
}

namespace {

// The first of the dragged addresses when it names a local file.
std::optional<QString> DraggedFile(const QDropEvent& event) {
  const QMimeData* data = event.mimeData();
  if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().constFirst().isLocalFile()) return {};
  return data->urls().constFirst().toLocalFile();
}

}  // namespace

bool MainWindow::TakeFileDrag(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // isAncestorOf is false for the window itself, hence the separate test. It also stops at window
  // borders, so a dialog with this window as parent is left alone.
  if (!widget || (widget != this && !isAncestorOf(widget))) return false;  // another window's own drags
  // Drag enter and drag move events derive from QDropEvent, so the cast holds for all three types
  // let through above.
  auto* drag = static_cast<QDropEvent*>(event);
  const std::optional<QString> file = DraggedFile(*drag);
  // Dragged text, or an address that is not a local file, goes on to the widget below as usual.
  if (!file) return false;
  // The widget never sees an event the filter takes, so it must be accepted here, on entering and
  // moving too, or no drop would follow.
  drag->acceptProposedAction();
  if (type == QEvent::Drop) emit fileDropped(*file);
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool accept = true;
  // The listener writes its answer through a pointer to a local variable, so it must be connected
  // directly; a queued call would come after this method has returned. With no listener the window
  // closes.
  emit closeRequested(&accept);
  if (accept) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (TakeFileDrag(watched, event)) return true;
  // Every widget of a window that becomes active hears of it; the window's own notice is enough.
  const bool activated = event->type() == QEvent::WindowActivate && watched == this;
  // Rescan comes before the panes are updated, so they already read a newly plugged keyboard. Lock
  // keys may also have changed while another window was active.
  if (activated) keyLocks_.Rescan();
  if (activated || event->type() == QEvent::KeyRelease) UpdateKeyStatePanes();
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace vordane
