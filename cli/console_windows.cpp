#include "cli/console.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vordane::cli {

void PrepareConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Only a console has a code page; a redirected stream takes the UTF-8 bytes as they are.
  if (::GetConsoleWindow() != nullptr) ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace vordane::cli
