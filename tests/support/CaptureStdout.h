// Captures what a piece of code writes on standard output, through std::cout or stdio alike: the
// descriptor is pointed at a pipe while it runs and put back afterwards. For the tests of the
// logs the program prints; a log larger than the pipe would block, and these are a few lines.
#pragma once

#include <cstdio>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

template <typename Code> std::string captureStdout(Code&& code) {
    std::cout.flush();
    std::fflush(stdout);
    int ends[2];
    if (pipe(ends) != 0)
        return "captureStdout: no pipe";
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // room for any log; the default is 64 KiB
    const int saved = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);

    code();
    std::cout.flush();
    std::fflush(stdout);

    dup2(saved, STDOUT_FILENO);  // closes the pipe's last write end: the read below ends
    close(saved);
    std::string captured;
    char chunk[4096];
    ssize_t n;
    while ((n = read(ends[0], chunk, sizeof chunk)) > 0)
        captured.append(chunk, static_cast<std::size_t>(n));
    close(ends[0]);
    return captured;
}
