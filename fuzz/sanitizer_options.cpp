// Defaults of the address sanitizer for the programs of a sanitized or a
// fuzz build (linked into them by CMakeLists.txt only then): the runtime
// asks for these when a program starts.
//
// Two libraries keep memory for good when they give up on a damaged file,
// and hand back nothing the server could free:
// - libgsf: gsf_infile_msole_new drops the directory entries it had read
//   (some hundred bytes) when a compound file's directory is damaged;
// - libfreexl: freexl_open drops part of what it had read of a workbook
//   (1,622 bytes for one damaged input of the corpus) when it refuses the
//   workbook, and returns no handle to close.
// libgsf's leak is suppressed by its entry point; libfreexl's by the
// library, whose inner functions have no names to match (the reader closes
// every handle it gets, so all else the library holds is freed). libgsf
// allocates through GLib, which keeps no frame pointers, so allocation
// stacks are taken the slow way: the fast way stops inside GLib and would
// never reach the entry point the suppression names.

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:gsf_infile_msole_new\n"
           "leak:libfreexl.so\n";
}
