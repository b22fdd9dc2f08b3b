// The command line's two options and the texts the program answers them with.
#include "app/CommandLine.h"

#include <ostream>

#ifndef ORVANEL_VERSION
#error "ORVANEL_VERSION is defined by the build, from the project's version"
#endif

namespace {

const char* const usage = "Usage: orvanel [--help | --version]\n";

// Printed straight after `usage`, so it carries no usage line of its own.
const char* const help =
    "Opens a window with a fountain of 4000 particles simulated on the graphics card.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Keys:\n"
    // The keys, written by scripts/keys.py from app/keys.txt: edit them there.
    "  ] or keypad +     drift faster          -, [ or keypad -  drift slower\n"
    "  S                 stop                  Q / A             step up / down\n"
    "  O / P             step left / right     K / L             turn left / right\n"
    "  Up / Down         tilt down / up        Left / Right      roll left / right\n"
    "  F12               full screen and back\n"
    // End of the keys.
    "Close the window to quit.\n";

// Chooses only the wording of a refusal. A lone "-" and an empty argument are not options: "-x" is
// an "unknown option", "-" an "unexpected argument".
bool isOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

}  // namespace

CommandLine::CommandLine(int count, const char* const* arguments) {
    // Flags only, until every argument has been read: `--help x` must still end as Refuse. Inside
    // the constructor this name hides the `help` text above.
    bool help = false;
    bool version = false;
    // Starts past the program's name; with a count of 0 or 1 nothing is read and the action stays
    // Run.
    for (int i = 1; i < count; ++i) {
        const std::string argument = arguments[i];
        if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            action_ = Action::Refuse;
            refusal_ = (isOption(argument) ? "orvanel: unknown option '"
                                           : "orvanel: unexpected argument '") +
                       argument + "'";
            // Leaving here keeps the first refusal and skips the choice below, which would replace
            // Refuse after an earlier --help.
            return;
        }
    }
    if (help)
        action_ = Action::Help;
    else if (version)
        action_ = Action::Version;
}

int CommandLine::answer(std::ostream& out, std::ostream& err) const {
    switch (action_) {
    case Action::Help: out << usage << help << std::flush; return answered;
    case Action::Version: out << "orvanel " ORVANEL_VERSION "\n" << std::flush; return answered;
    // All of it goes to `err`, so `out` gets nothing from a refused command line.
    case Action::Refuse:
        err << refusal_ << '\n'
            << usage << "Try 'orvanel --help' for more information.\n"
            << std::flush;
        return refused;
    case Action::Run: break;
    }
    // Run prints nothing yet returns the same 0 as an answered question, so the status alone
    // cannot tell them apart; action() does.
    return answered;
}
