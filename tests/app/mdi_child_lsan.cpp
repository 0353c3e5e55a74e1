// Qt's fontconfig fallback keeps the patterns it matched for characters the first font lacks
// (here the Japanese captions of the windows) without a reference the leak checker can see.
// The unwinder stops inside fontconfig, which has no frame pointers, so the library is named;
// every other leak of the program still fails the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
