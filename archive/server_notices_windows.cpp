#include "archive/server_notices.h"

namespace vordane {

// The Windows build has no driver for a server: nothing to keep.
void KeepServerWords(QSqlDatabase&, ServerWords*) {}

}  // namespace vordane
