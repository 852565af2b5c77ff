#pragma once

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A private Xvfb for one test process. The server picks a free display number itself (-displayfd) and reports it
// through a pipe, so any number of test processes can start their own at once without racing for a number.
class OwnXServer
{
public:
    // Starts the server and points DISPLAY at it; false (with a message) if that fails.
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
        {
            perror("OwnXServer: pipe");
            return false;
        }

        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0)
        {
            fprintf(stderr, "OwnXServer: cannot start Xvfb: %s\n", strerror(rc));
            close(fds[0]);
            m_pid = 0;
            return false;
        }

        // The server writes its display number and a newline once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
        {
            number += c;
        }
        close(fds[0]);
        if (number.empty())
        {
            fprintf(stderr, "OwnXServer: Xvfb reported no display\n");
            Stop();
            return false;
        }
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        return true;
    }

    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

    ~OwnXServer() { Stop(); }

    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};
