// Fontconfig keeps its caches until the process ends; LeakSanitizer would
// report them from every test that draws text. Nothing of ours is hidden:
// the suppression names fontconfig's own library only.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
