#pragma once
// Standard output and error as the same bytes on every system: UTF-8, lines ended with LF alone.

namespace vordane::cli {

// Called once at the start, before anything is written. Windows: both streams in binary mode (no CR
// added before LF, so a redirected export is Linux's bytes), and a console shows them as UTF-8.
void PrepareConsole();

}  // namespace vordane::cli
