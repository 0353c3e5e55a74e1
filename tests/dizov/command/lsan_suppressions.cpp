// The document window's undo path is the first in this process to load fontconfig's configuration,
// which fontconfig keeps to the end: its cache, not a leak of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
