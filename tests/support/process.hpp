// Runs the real game binary as a child process and watches what it prints.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
    // Starts `program` in `directory` with `environment` added to this process's own.
    ChildProcess(const std::string &program, const std::string &directory,
                 const std::vector<std::pair<std::string, std::string>> &environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits up to `timeout_ms` for the process to end; its exit status, or -1 if it is still running.
    int wait_for_exit(int timeout_ms);

    // Waits up to `timeout_ms` for the child to have used `cpu_ms` of processor
    // time while still running: the game's loop never sleeps, so a game that
    // has used that much has been running its passes. False if it ended first.
    bool wait_for_cpu_time(int cpu_ms, int timeout_ms);

    // Reads the child's standard error until it holds `text`, up to `timeout_ms`; true if it does.
    bool wait_for_stderr(const std::string &text, int timeout_ms);

    // Everything read so far, after the child has ended or been read.
    const std::string &stdout_text();
    const std::string &stderr_text() const { return stderr_; }

    pid_t pid() const { return pid_; }

private:
    void read_available(int timeout_ms);
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    int stderr_fd_ = -1;
    bool exited_ = false;
    std::string stdout_;
    std::string stderr_;
};

// Waits up to `timeout_ms` for process `pid` to have used `cpu_ms` of
// processor time while `runs_after(wait_ms)`, which reads its output for up to
// `wait_ms`, says it still runs; false if it ended first.
bool wait_for_cpu_time(pid_t pid, int cpu_ms, int timeout_ms, const std::function<bool(int)> &runs_after);

// A fresh empty folder under the system's temporary directory.
std::string make_temporary_directory();
