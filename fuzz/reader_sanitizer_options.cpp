// Defaults of the sanitizers for the workbook reader program of a sanitized
// or a fuzz build (linked into it by CMakeLists.txt only then, in place of
// sanitizer_options.cpp). Its standard error goes nowhere, so a report is
// not symbolized: that took half a second for each workbook that breaks
// the library, and a fuzzer meets many a second.
//
// Nor are its leaks looked for at its exit. The check stops the reader
// while a task of its own scans the reader's memory, so the reader, its
// stream already said, neither speaks nor works for as long as the scan
// takes on a busy machine: its client cannot tell that from a reader
// stopped for good, and gave up good workbooks. A leak of a reader that
// ends as soon as it has read harms nobody, its report would go nowhere,
// and the library's (libfreexl keeps memory when it gives up on a damaged
// workbook, as sanitizer_options.cpp says) were suppressed anyway; every
// fault of memory the sanitizers catch still ends the reader.

extern "C" const char* __asan_default_options() { return "symbolize=0:detect_leaks=0"; }
