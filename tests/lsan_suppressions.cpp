// Linked into every test and fuzz program. fontconfig keeps a few allocations for the life of the process once
// a window has laid out text; they are the library's, not ours, so the leak check leaves them out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
