// A shim preloaded (LD_PRELOAD) into a program to time its start-up: it wraps glfwSwapBuffers,
// and when the first call has returned it writes the nanoseconds since ORVANEL_EXEC_NS (the
// monotonic clock just before exec, set by startup_bench.cpp) and the CPU nanoseconds the
// process has used so far to the descriptor ORVANEL_FIRST_SWAP_FD, then ends the process at
// once. The program itself is not changed.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>
#include <unistd.h>

struct GLFWwindow;

namespace {

long long nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

// Found before GLFW's own because the shim is preloaded; GLFW's is the next one in line.
extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    using Swap = void (*)(GLFWwindow*);
    const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    if (!real) {
        std::fprintf(stderr, "first_swap: GLFW's glfwSwapBuffers not found\n");
        _exit(3);
    }
    real(window);
    const long long end = nanoseconds(CLOCK_MONOTONIC);
    const long long cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const char* start = std::getenv("ORVANEL_EXEC_NS");
    const char* fd = std::getenv("ORVANEL_FIRST_SWAP_FD");
    if (!start || !fd) {
        std::fprintf(stderr, "first_swap: run through orvanel_startup_bench\n");
        _exit(3);
    }
    dprintf(std::atoi(fd), "%lld %lld\n", end - std::atoll(start), cpu);
    _exit(0);  // teardown is not start-up: skip it
}
