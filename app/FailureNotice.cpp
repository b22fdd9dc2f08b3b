// showFailureNotice where standard error is enough: a program started from a desktop menu or a
// terminal keeps its message where it was started (the desktop's journal or the terminal). The
// Windows build uses app/FailureNoticeWin32.cpp instead.
#include "app/FailureNotice.h"

void showFailureNotice(const char* /*message*/) {}
