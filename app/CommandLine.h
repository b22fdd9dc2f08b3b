// What the program was asked on its command line: run the fountain, print its help or its
// version, or refuse what it does not know. main decides this before any window or library
// starts, so a question about the program never opens a window.
#pragma once

#include <iosfwd>
#include <string>

class CommandLine {
  public:
    enum class Action { Run, Help, Version, Refuse };

    // Exit statuses of the answers: a question answered, a command line refused.
    static constexpr int answered = 0;
    static constexpr int refused = 2;

    // `arguments` are argv[1] to argv[count - 1]. The first argument that is not an option of
    // the program is refused, wherever it stands; otherwise --help wins over --version.
    CommandLine(int count, const char* const* arguments);

    Action action() const { return action_; }

    // For any action but Run: prints the help or the version on `out`, or what was refused and
    // the usage on `err`, and returns the exit status.
    int answer(std::ostream& out, std::ostream& err) const;

  private:
    Action action_ = Action::Run;
    std::string refusal_;  // the line that names what was refused
};
