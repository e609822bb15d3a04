// Read by LeakSanitizer at start in sanitizer builds; unused otherwise.
// The same list as tray_lsan.supp, which the tests hand to the tarvel program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
