// Preloaded into orvanel by lost_display.sh: kills the Wayland compositor at one chosen point of
// the program's run, just before GLFW's own call there, so that the connection breaks inside
// that call. ORVANEL_KILL_AT names the point: "window" (the context made current, in start-up
// once the window exists), "events:N" or "swap:N" (the Nth event round or buffer swap), or
// "write:N" (the Nth event round, where the first call to meet the dead compositor is a write).
// ORVANEL_KILL_PID is the compositor; ORVANEL_KILL_LOG a file that records the kill, proof that
// the point was reached. Test code only: nothing of it is in the program.
//
// A compositor dies with answers on their way: the worst case is an event that reaches the
// socket before the end of the stream, so that whoever reads next queues it and then meets the
// broken connection. The killer makes sure of one: it asks the compositor for a sync callback on
// GLFW's queue and kills only once the answer has arrived unread.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <poll.h>
#include <wayland-client.h>
#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace {

// The compositor has gone once its process is gone or a zombie: either way its end of the
// socket is closed, and the next read on ours meets the end of the stream.
bool compositorGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && line.compare(close + 1, 3, " Z ") == 0;
}

void record(const char* text) {
    const char* log = std::getenv("ORVANEL_KILL_LOG");
    if (!log)
        return;
    std::ofstream out(log, std::ios::app);
    out << text << '\n';
}

// A sync request on GLFW's connection, and a wait (at most 10 s) until its answer is readable.
void leaveAnAnswerUnread() {
    wl_display* display = glfwGetWaylandDisplay();
    if (!display)
        return;
    wl_display_sync(display);  // its callback is never dispatched: GLFW's queue keeps the answer
    wl_display_flush(display);
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    poll(&socket, 1, 10000);
}

// A request queued on GLFW's connection and not sent: the next flush, GLFW's own at the start of
// its event round, is the first call to meet the dead compositor, and it is a write. libwayland
// records a failed read as the display's error, but not a failed write.
void leaveARequestUnsent() {
    wl_display* display = glfwGetWaylandDisplay();
    if (display)
        wl_display_sync(display);
}

// Kills the compositor when `point` with its call count is the one asked for, and returns once
// it has gone (at most 10 s, after which the test sees no proof in the log and fails). At a
// "write" point the compositor dies with nothing on its way, and a request waits to be sent.
void killAt(const char* point, int call) {
    const char* at = std::getenv("ORVANEL_KILL_AT");
    const char* pidText = std::getenv("ORVANEL_KILL_PID");
    if (!at || !pidText)
        return;
    const std::string here = call > 0 ? std::string(point) + ':' + std::to_string(call) : point;
    if (here != at)
        return;
    const pid_t pid = static_cast<pid_t>(std::atol(pidText));
    const bool write = std::string(point) == "write";
    if (!write)
        leaveAnAnswerUnread();
    kill(pid, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!compositorGone(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (write)
        leaveARequestUnsent();
    record(compositorGone(pid) ? ("killed at " + here).c_str() : "the compositor did not end");
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void glfwMakeContextCurrent(GLFWwindow* window) {
    static const auto real = next<void (*)(GLFWwindow*)>("glfwMakeContextCurrent");
    if (window)
        killAt("window", 0);
    real(window);
}

extern "C" void glfwPollEvents() {
    static const auto real = next<void (*)()>("glfwPollEvents");
    static int calls = 0;
    killAt("events", ++calls);
    killAt("write", calls);
    real();
}

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    static const auto real = next<void (*)(GLFWwindow*)>("glfwSwapBuffers");
    static int calls = 0;
    killAt("swap", ++calls);
    real(window);
}
