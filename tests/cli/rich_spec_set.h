#pragma once
// A full spec set that exercises everything the JSON form must carry exactly.

#include "specset/spec_set.h"

namespace vordane::test {

// 20 models; steps up to 20 per model; Shift_JIS names and comments, text that does not come back
// exactly from UTF-8, name bytes after the NUL, and floats that plain JSON numbers get wrong.
SpecSet RichSpecSet();

}  // namespace vordane::test
