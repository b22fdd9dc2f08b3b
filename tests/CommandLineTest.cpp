// The command line: which action each line asks for, what the answer prints on which stream,
// and its exit status. Pure: argv tables in, text out.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// One row of the table. checkLine reads refusal only for Refuse rows and appends the two fixed
// usage lines itself, so a row holds just the line that varies.
struct LineCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    CommandLine::Action action;
    const char* refusal;  // the first line on stderr, "" where nothing is refused
};

// The rows fix the precedence: an unknown option refuses the line even after --help, and help
// beats a --version before it. A lone dash and an empty string count as arguments, not options.
const LineCase cases[] = {
    {"nothing", {}, CommandLine::Action::Run, ""},
    {"help", {"--help"}, CommandLine::Action::Help, ""},
    {"version", {"--version"}, CommandLine::Action::Version, ""},
    {"help wins over version", {"--version", "--help"}, CommandLine::Action::Help, ""},
    {"an option twice", {"--help", "--help"}, CommandLine::Action::Help, ""},
    {"unknown option",
     {"--bogus"},
     CommandLine::Action::Refuse,
     "orvanel: unknown option '--bogus'"},
    {"short option", {"-h"}, CommandLine::Action::Refuse, "orvanel: unknown option '-h'"},
    {"an option's prefix",
     {"--hel"},
     CommandLine::Action::Refuse,
     "orvanel: unknown option '--hel'"},
    {"an option with a value",
     {"--help=yes"},
     CommandLine::Action::Refuse,
     "orvanel: unknown option '--help=yes'"},
    {"argument",
     {"fountain.cfg"},
     CommandLine::Action::Refuse,
     "orvanel: unexpected argument 'fountain.cfg'"},
    {"a lone dash", {"-"}, CommandLine::Action::Refuse, "orvanel: unexpected argument '-'"},
    {"empty argument", {""}, CommandLine::Action::Refuse, "orvanel: unexpected argument ''"},
    {"refused even after help",
     {"--help", "--bogus"},
     CommandLine::Action::Refuse,
     "orvanel: unknown option '--bogus'"},
};

// Builds the table a real main would get: {"--help"} becomes {"orvanel", "--help", nullptr}. The
// vector holds only pointers; the text stays in the string literals.
std::vector<const char*> argv(const LineCase& c) {
    std::vector<const char*> all{"orvanel"};
    all.insert(all.end(), c.arguments.begin(), c.arguments.end());
    all.push_back(nullptr);  // as argv ends
    return all;
}

// Without a newline, find gives npos and substr returns the whole text.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// What one line asks for and how it is answered.
void checkLine(const LineCase& c) {
    const std::vector<const char*> arguments = argv(c);
    // The closing null is not counted in argc: for --help the vector has three entries and argc is
    // 2.
    const CommandLine line(static_cast<int>(arguments.size()) - 1, arguments.data());
    // A wrong action ends this row only, before its answer is judged by the wrong branch; the
    // caller's loop goes on.
    ASSERT_EQ(line.action(), c.action);
    if (c.action == CommandLine::Action::Run)
        return;  // main runs the program; nothing is answered

    std::ostringstream out, err;
    const int status = line.answer(out, err);
    switch (c.action) {
    case CommandLine::Action::Help:
        EXPECT_EQ(status, 0);
        EXPECT_EQ(firstLine(out.str()), "Usage: orvanel [--help | --version]");
        // The leading spaces and the newline match the option's own line, which the usage line
        // could not satisfy.
        EXPECT_NE(out.str().find("  --version  print the version and exit\n"), std::string::npos);
        EXPECT_NE(out.str().find("F12"), std::string::npos);
        EXPECT_EQ(err.str(), "");
        break;
    case CommandLine::Action::Version:
        EXPECT_EQ(status, 0);
        // The literals join at compile time, so ORVANEL_VERSION must itself be a string literal.
        EXPECT_EQ(out.str(), "orvanel " ORVANEL_VERSION "\n");
        EXPECT_EQ(err.str(), "");
        break;
    // Only Refuse rows get here, since Run has returned above.
    default:
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), std::string(c.refusal) +
                                 "\nUsage: orvanel [--help | --version]\n"
                                 "Try 'orvanel --help' for more information.\n");
    }
}

}  // namespace

TEST(CommandLineTest, AsksForItsActionAndAnswersOnTheRightStream) {
    for (const LineCase& c : cases) {
        // Names the row in any failure reported from checkLine, until this turn of the loop ends.
        SCOPED_TRACE(c.name);
        checkLine(c);
    }
}
