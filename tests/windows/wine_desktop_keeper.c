/* Holds Wine's desktop (explorer.exe) open while the Windows tests run: Wine then starts no desktop for
   each test program, whose pipe to ctest that desktop would keep open for a second after it ends. */
#include <windows.h>

int main(void) {
  GetDesktopWindow();
  Sleep(INFINITE);
  return 0;
}
