// The sanitizers' options, built into every program of a sanitized build (the tests, the fuzz targets'
// replays, and vordanectl and the simulator that tests start as children): a program behaves the same
// under ctest, started by hand, or started by a test. Reports are fatal; the leak check leaves out the
// one-time allocations of the system libraries that Qt loads. Options set in the environment still win.

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

const char* __lsan_default_options() { return "print_suppressions=0"; }

const char* __lsan_default_suppressions() {
  return
      // One-time allocations of the system libraries that Qt loads (fonts, platform plugins).
      "leak:libfontconfig.so\n"
      "leak:libdbus-1.so\n"
      "leak:libQt6Gui.so\n"
      "leak:libQt6Core.so\n"
      "leak:libQt6Widgets.so\n"
      "leak:libglib-2.0.so\n"
      // The locale that libp11-kit (loaded with libpq) makes in its load-time constructor and keeps; the
      // fast unwinder sees only glibc's frame of it.
      "leak:__argz_add_sep\n";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

}  // extern "C"
