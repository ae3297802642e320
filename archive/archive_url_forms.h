#pragma once
// The archive locations this build can use, as usage texts and refusals name them: SQLite or a
// PostgreSQL server on Linux; on Windows, whose build has no PostgreSQL driver, an SQLite file only.

#include <QString>

namespace vordane {

// For an option's help: the forms of an archive URL.
QString ArchiveUrlForms();
// The refusal of a text that is no archive URL.
QString ArchiveUrlUsageMessage();
// The refusal of a PostgreSQL URL that holds a password.
QString PasswordInUrlMessage();

}  // namespace vordane
