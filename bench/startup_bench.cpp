// Start-up time: runs the floor, the program and the bare mechanism's start-up in turn, each
// with the first_swap shim preloaded, and reports the time from just before exec to the return
// of each one's first glfwSwapBuffers, with the CPU time the process had used by then.
// One discarded warm-up run each, then RUNS runs each, interleaved. Then RUNS runs of
// STEPS_PROGRAM (startup_steps.cpp), whose per-step CPU times it reports as medians. Run by
// scripts/perf.sh.
//
//   orvanel_startup_bench SHIM.so RUNS SUMMARY_FILE STEPS_PROGRAM FLOOR PROGRAM MECHANISM
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/Timing.h"

namespace {

constexpr int kTimeoutMs = 60000;  // a program that never swaps is stopped after this

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "orvanel_startup_bench: %s\n", what.c_str());
    std::exit(1);
}

// What a child wrote into its pipe, and whether it then exited with status 0.
struct ChildOutput {
    std::string text;
    bool succeeded;
};

// Reads everything the child writes, stopping it if it stays silent for kTimeoutMs.
std::string readAll(int fd, pid_t child, const char* program) {
    std::string text;
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kTimeoutMs) <= 0) {
            kill(child, SIGKILL);
            fail(std::string(program) + " said nothing for 60 s");
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Forks; the child runs `start` with the write end of a pipe (and must exec or exit), the parent
// collects what comes through the pipe and waits for the child.
template <typename Start> ChildOutput runChild(const char* program, Start start) {
    int fds[2];
    if (pipe(fds) != 0)
        fail("cannot make a pipe");
    const pid_t child = fork();
    if (child < 0)
        fail("cannot fork");
    if (child == 0) {
        close(fds[0]);
        start(fds[1]);
        _exit(127);
    }
    close(fds[1]);
    ChildOutput out{readAll(fds[0], child, program), false};
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    out.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// Runs `program` with its standard output into a pipe and returns what it wrote.
std::string outputOf(const char* program) {
    const ChildOutput out = runChild(program, [program](int writeFd) {
        dup2(writeFd, STDOUT_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
    });
    if (!out.succeeded)
        fail(std::string(program) + " failed");
    return out.text;
}

// Medians over `runs` runs of each "CPU_MS LABEL" line, in the order the program printed them.
void printSteps(const char* program, int runs) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> values;
    for (int run = 0; run < runs; ++run) {
        std::istringstream lines(outputOf(program));
        double ms = 0.0;
        std::string label;
        while (lines >> ms && std::getline(lines, label)) {
            if (values[label].empty())
                order.push_back(label);
            values[label].push_back(ms);
        }
    }
    std::printf("\n| Step of the program's start-up | CPU ms: median (min–max) |\n|---|---|\n");
    for (const std::string& label : order)
        std::printf("|%s | %s |\n", label.c_str(),
                    bench::formatStats(bench::statsOf(values[label]), 1).c_str());
}

// In the child: quiet output, the shim and its settings, then the clock reading and exec.
[[noreturn]] void execTimed(const char* shim, const char* program, int writeFd) {
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    setenv("LD_PRELOAD", shim, 1);
    setenv("ORVANEL_FIRST_SWAP_FD", std::to_string(writeFd).c_str(), 1);
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const long long now = static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    setenv("ORVANEL_EXEC_NS", std::to_string(now).c_str(), 1);
    execl(program, program, static_cast<char*>(nullptr));
    std::fprintf(stderr, "orvanel_startup_bench: cannot run %s: %s\n", program,
                 std::strerror(errno));
    _exit(127);
}

struct Run {
    double wallMs;  // from exec to the end of the first swap
    double cpuMs;   // used by all the process's threads by then
};

Run timeOneRun(const char* shim, const char* program) {
    const ChildOutput out =
        runChild(program, [shim, program](int writeFd) { execTimed(shim, program, writeFd); });
    if (out.text.empty() || !out.succeeded)
        fail(std::string(program) + " ended without reporting a first swap");
    const std::string& text = out.text;
    long long wall = 0;
    long long cpu = 0;
    if (std::sscanf(text.c_str(), "%lld %lld", &wall, &cpu) != 2)
        fail(std::string(program) + " reported something unreadable: " + text);
    return Run{wall / 1e6, cpu / 1e6};
}

void printRow(const char* label, const std::vector<Run>& runs) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Run& r : runs) {
        wall.push_back(r.wallMs);
        cpu.push_back(r.cpuMs);
    }
    std::printf("| %s | %s | %s |\n", label, bench::formatStats(bench::statsOf(wall), 1).c_str(),
                bench::formatStats(bench::statsOf(cpu), 1).c_str());
}

// Same-run ratios of a program to a reference, wall and CPU.
bench::Stats ratioOf(const std::vector<Run>& reference, const std::vector<Run>& program, bool cpu) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < reference.size() && i < program.size(); ++i)
        ratios.push_back(cpu ? program[i].cpuMs / reference[i].cpuMs
                             : program[i].wallMs / reference[i].wallMs);
    return bench::statsOf(ratios);
}

void printRatioRow(const char* label, const std::vector<Run>& reference,
                   const std::vector<Run>& program) {
    std::printf("| %s | %s | %s |\n", label,
                bench::formatStats(ratioOf(reference, program, false), 3).c_str(),
                bench::formatStats(ratioOf(reference, program, true), 3).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: orvanel_startup_bench SHIM.so RUNS SUMMARY_FILE "
                             "STEPS_PROGRAM FLOOR PROGRAM MECHANISM\n");
        return 2;
    }
    const char* shim = argv[1];
    const int runs = std::atoi(argv[2]);
    constexpr int kPrograms = 3;  // the floor, the program, the bare mechanism
    const char* programs[kPrograms] = {argv[5], argv[6], argv[7]};
    std::vector<Run> times[kPrograms];
    for (int run = 0; run <= runs; ++run) {
        for (int k = 0; k < kPrograms; ++k) {
            const int which = (run + k) % kPrograms;  // rotate which program goes first
            const Run r = timeOneRun(shim, programs[which]);
            if (run > 0)
                times[which].push_back(r);
        }
    }
    std::printf("| Program | Exec to end of first swap, wall ms: median (min–max) "
                "| CPU ms used by then: median (min–max) |\n|---|---|---|\n");
    printRow("floor: GLFW, window, GLEW, one clear and swap", times[0]);
    printRow("`orvanel`", times[1]);
    printRow("bare mechanism: the floor, then M's shaders, buffers and first frame", times[2]);
    printRatioRow("`orvanel` / floor, same-run pairs", times[0], times[1]);
    printRatioRow("bare mechanism / floor, same-run pairs", times[0], times[2]);
    printRatioRow("`orvanel` / bare mechanism, same-run pairs", times[2], times[1]);
    std::printf("\n%d runs each, interleaved, after one discarded warm-up run each.\n", runs);
    printSteps(argv[4], runs);

    FILE* summary = std::fopen(argv[3], "w");
    if (!summary)
        fail("cannot write the summary file");
    std::fprintf(summary, "startup_ratio_wall %.4f\nstartup_ratio_cpu %.4f\n",
                 ratioOf(times[0], times[1], false).median,
                 ratioOf(times[0], times[1], true).median);
    std::fprintf(summary, "startup_mechanism_ratio_wall %.4f\nstartup_vs_mechanism_wall %.4f\n",
                 ratioOf(times[0], times[2], false).median,
                 ratioOf(times[2], times[1], false).median);
    std::fclose(summary);
    return 0;
}
