#pragma once
// Where a file dialog opens. Never in the program's own folder, which is the working folder of a
// program started from Explorer or the Start menu: the proposed file's folder, the caller's (the last
// file's), or the user's documents.

#include <QString>

namespace vordane {

// The folder of `proposedName` when it is a path whose folder is there, else `startFolder` while it is
// a folder, else DefaultFileDialogFolder().
QString FileDialogFolder(const QString& proposedName, const QString& startFolder);

// The user's documents folder (the home folder when there is none). On Linux the working folder
// instead, as a program started from a shell expects, unless that is the program's own folder.
QString DefaultFileDialogFolder();

}  // namespace vordane
