// Linked into every program of a sanitizer build.

// Fontconfig keeps its patterns by offsets, which the leak checker cannot follow.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The address sanitizer guesses the size of a thread's block for a loaded library's thread-local variables (libjpeg's,
// which an image plugin brings) from a header that the C library no longer writes before it. Where the block happens to
// start 16 bytes into a page, the guess is garbage, and the leak checker crashes at exit as it scans it. The C library
// takes these blocks from malloc, so the checker finds what they point to as it does for any other heap block.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Debian's Qt is not instrumented, so the locks between its own worker threads are invisible.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\nrace:libQt6Gui.so\n";
}
