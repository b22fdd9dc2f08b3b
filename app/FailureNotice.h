// How a failure that ends the program reaches a person besides standard error. main calls it
// after writing the message there. Windows (app/FailureNoticeWin32.cpp) also shows it in a message
// box when the program owns its console alone; elsewhere (app/FailureNotice.cpp) nothing more.
#pragma once

// `message` is the one line already written to standard error, in UTF-8.
void showFailureNotice(const char* message);
