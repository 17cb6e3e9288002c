// Defaults of the sanitizers for the workbook reader program of a sanitized
// or a fuzz build (linked into it by CMakeLists.txt only then, in place of
// sanitizer_options.cpp). Its standard error goes nowhere, so a report is
// not symbolized: that took half a second for each workbook that breaks
// the library, and a fuzzer meets many a second. libfreexl keeps memory
// when it gives up on a damaged workbook, as sanitizer_options.cpp says.

extern "C" const char* __asan_default_options() { return "symbolize=0"; }

extern "C" const char* __lsan_default_suppressions() { return "leak:libfreexl.so\n"; }
