// The leak check of the sanitizer builds (AddressSanitizer's LeakSanitizer,
// also under the fuzzers), told which blocks are a library's own to keep:
// each entry names the library and why, and matches only blocks allocated
// with that library on the stack, which the game never calls itself. Built
// into every sanitized program that links the shell, so that the check holds
// however the program is started: by ctest, by hand from a desktop, installed.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_options();

extern "C" const char *__lsan_default_suppressions() {
    // libdbus. Under the compatibility layer, SDL2 looks for the D-Bus
    // session bus as its video starts, on any driver (the dummy one too):
    // the one named in DBUS_SESSION_BUS_ADDRESS, or else one launched through
    // the X display that DISPLAY names. Where that launch fails (no
    // dbus-launch, as in a minimal Debian 13), libdbus keeps the buffer it
    // read the failure from; SDL2 leaves libdbus's own memory to
    // dbus_shutdown, which it does not call, for the sake of other users of
    // libdbus in the process. With no DISPLAY nothing is launched or kept.
    return "leak:libdbus-1.so\n";
}

// The leak check's own options: a program that used a suppression says
// nothing of it, so that the game's standard error stays its own (a test of
// the installed game expects it to print nothing).
extern "C" const char *__lsan_default_options() {
    return "print_suppressions=0";
}
