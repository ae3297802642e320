#pragma once
// Which inspection archive the program's windows use: the one named on the command line (--archive)
// for this run, else the one in the settings, else the program's own SQLite file.

#include <QString>

namespace vordane {

// For this run only; empty: back to the settings.
void SetSessionArchiveUrl(const QString& url);
QString ChosenArchiveUrl();

}  // namespace vordane
