// fontconfig loads its configuration once per process (the document window's undo path, the
// layout of a text object) and keeps it to the end: its cache, not a leak of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
