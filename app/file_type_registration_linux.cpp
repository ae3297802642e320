#include "app/file_type_registration.h"

namespace vordane {

// cmake --install puts the desktop entry and the MIME type where the desktop reads them.
void RegisterSpecFileType() {}

}  // namespace vordane
