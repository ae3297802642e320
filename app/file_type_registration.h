#pragma once
// The spec file type on the desktop: ".vrx2022" as "setvordane2022.Document" ("set_vordane2022.Document"),
// with the spec file's icon and an open command that starts this program with the file (a running one
// takes it over, app/single_instance.h).

#include <QtGlobal>

namespace vordane {

// Registers the type for this user at every start, where the desktop takes it from the program
// (Windows; file_type_registration_windows.h). On Linux cmake --install puts the desktop entry and the
// MIME type where the desktop reads them (res/desktop/), and this does nothing.
#ifdef Q_OS_WIN
void RegisterSpecFileType();
#else
inline void RegisterSpecFileType() {}
#endif

}  // namespace vordane
