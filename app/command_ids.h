/*
 * Numbers the commands that Application::OnCommand switches on and by which it looks up the main
 * window's actions, so the values must stay distinct.
 */
#pragma once
// Command numbers of the menus, accelerators and tool bar.

namespace vordane::command {

inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
// Start of a block, one number per recent file. The next number in use is kEditCopy, 57634, which
// leaves room for 18 entries, 57616 to 57633.
inline constexpr int kFileMruFirst = 57616;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kDeviceRescan = 32800;
inline constexpr int kDeviceVerifyAfterWrite = 32801;
inline constexpr int kViewHistory = 32802;
inline constexpr int kViewHistoryCheck = 32805;
inline constexpr int kDeviceReadNewRecordsOnly = 32803;
inline constexpr int kFileExportSheetPdf = 32804;
inline constexpr int kDeviceCompare = 32810;
inline constexpr int kViewToolBar = 59392;
inline constexpr int kViewStatusBar = 59393;

}  // namespace vordane::command
