// Laying out a text object loads fontconfig's configuration once per process, and fontconfig
// keeps it to the end; that is fontconfig's cache, not a leak of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
