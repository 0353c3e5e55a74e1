// Qt loads fontconfig's configuration once per process when text is first laid out and never
// hands it back; that is fontconfig's cache, not a leak of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
