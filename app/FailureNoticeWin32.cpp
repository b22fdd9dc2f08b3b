// showFailureNotice for Windows builds; main calls it after writing the message to standard
// error. A console program started by a double click gets a console of its own, which closes the
// moment the program exits and takes the message with it, so there the message also goes into a
// message box. Started from a command prompt, the program shares the prompt's console, where the
// message stays: nothing more is shown.
#ifdef _WIN32

#include "app/FailureNotice.h"

#include <exception>
#include <string>
#include <windows.h>

namespace {

// No shell, nor anything else, is attached to our console: it was made for this process. Two
// slots are enough to tell one from more; with no console at all the call returns 0.
bool ownsConsoleAlone() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

// Invalid UTF-8 becomes U+FFFD rather than failing: the box still shows the rest.
std::wstring widenUtf8(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], length);
    wide.resize(static_cast<std::size_t>(length) - 1);  // the terminator the count included
    return wide;
}

}  // namespace

void showFailureNotice(const char* message) {
    if (!ownsConsoleAlone())
        return;
    try {
        MessageBoxW(nullptr, widenUtf8(message).c_str(), L"Orvanel",
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    } catch (const std::exception&) {
        // No memory for the wide copy: the message is on standard error, which must do.
    }
}

#endif  // _WIN32
