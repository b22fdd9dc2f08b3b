// Process entry of the desktop program: answers the command line's questions (app/CommandLine.h)
// before anything starts, then runs the one Application and turns an escaping standard exception
// into a message on standard error (and, where that would go unseen, the platform's failure
// notice, app/WindowPlatform.h) and exit status 1.
#include <exception>
#include <iostream>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/WindowPlatform.h"

int main(int argc, char** argv) {
    const CommandLine commandLine(argc, argv);
    if (commandLine.action() != CommandLine::Action::Run)
        return commandLine.answer(std::cout, std::cerr);
    // The Application lives inside the try: a failure ends it, its window closed and GLFW ended,
    // before the message is shown.
    try {
        Application app;
        app.run();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        windowplatform::showFailureNotice(e.what());
        return 1;
    }
    return 0;
}
