// Linked into every program of a sanitizer build.

// Fontconfig keeps its patterns by offsets, which the leak checker cannot follow.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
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
