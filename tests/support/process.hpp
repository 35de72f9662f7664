// The one launcher of the programs the tests start: the real game, and the
// servers, compositors and tools it is played with; it watches what they print.
#pragma once

#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What a child is started with besides its program and folder.
struct Surroundings {
    explicit Surroundings() = default;  // set field by field, never braced, which reads as the list of variables
    std::vector<std::pair<std::string, std::string>> set;  // variables set, on the environment this program started with
    std::vector<std::string> unset;                        // variables removed from it first
    bool on_a_terminal = false;  // its standard streams on a fresh pseudo-terminal, not pipes
    std::vector<int> closed;     // standard descriptors closed when it starts
    bool output_unread = false;  // its standard output a pipe whose reader is gone
    long address_space_mib = 0;  // a limit on its address space (ulimit -v), or 0 for none
    std::vector<std::string> arguments;  // after the program's name, which is looked for on PATH unless a path
    std::string log;                     // its output appended to this file, not read here
    const passwd *user = nullptr;        // the user it runs as, or this program's
    bool ends_with_the_test = false;     // sent SIGTERM if the test program dies first
    int stop_signal = SIGKILL;           // what ends it, if it still runs, when it is let go
};

// A program (the real game, most often) running as a child of the test, its
// output read as it comes; killed, if it still runs, when this ends.
class ChildProcess {
public:
    ChildProcess(const std::string &program, const std::string &directory, const Surroundings &surroundings);
    // Started with `set` added to the environment this program was started with, less `unset`.
    ChildProcess(const std::string &program, const std::string &directory,
                 const std::vector<std::pair<std::string, std::string>> &set,
                 const std::vector<std::string> &unset = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits up to `timeout_ms` for the process to end; its exit status (128 +
    // the signal, if a signal ended it), or -1 if it is still running.
    int wait_for_exit(int timeout_ms);

    // Waits up to `timeout_ms` for the child to have used `cpu_ms` of processor
    // time while still running: the game's loop never sleeps, so a game that
    // has used that much has been running its passes. False if it ended first.
    bool wait_for_cpu_time(int cpu_ms, int timeout_ms);

    // Reads the child's standard error (or output) until it holds `text`, up to `timeout_ms`; true if it does.
    bool wait_for_stderr(const std::string &text, int timeout_ms);
    bool wait_for_stdout(const std::string &text, int timeout_ms);

    // Ends the child with its stop signal if it still runs, and waits for it.
    void stop();

    // Everything it wrote so far to its standard output (or to its terminal),
    // and to its standard error (when that is a pipe of its own).
    const std::string &stdout_text() const { return stdout_; }
    const std::string &stderr_text() const { return stderr_; }

    // Its terminal's settings before it started, and now, as the next program to use it finds them.
    const termios &terminal_settings_at_start() const { return settings_at_start_; }
    termios terminal_settings() const;

    pid_t pid() const { return pid_; }

private:
    std::string open_terminal();
    void read_available(int timeout_ms);
    bool wait_for_output(const std::string &output, const std::string &text, int timeout_ms);
    pid_t pid_ = -1;
    int stop_signal_ = SIGKILL;
    int stdout_fd_ = -1;
    int stderr_fd_ = -1;
    int terminal_ = -1;
    termios settings_at_start_{};
    bool exited_ = false;
    int status_ = -1;
    std::string stdout_;
    std::string stderr_;
};

// Holds process `pid` stopped (SIGSTOP, until /proc says so, for at most a
// few seconds) for as long as this lives; it goes on when this ends.
class StoppedProcess {
public:
    explicit StoppedProcess(pid_t pid);
    ~StoppedProcess();
    StoppedProcess(const StoppedProcess &) = delete;
    StoppedProcess &operator=(const StoppedProcess &) = delete;

private:
    pid_t pid_;
};

// Waits up to `timeout_ms` for process `pid` to have used `cpu_ms` of
// processor time while `runs_after(wait_ms)`, which reads its output for up to
// `wait_ms`, says it still runs; false if it ended first.
bool wait_for_cpu_time(pid_t pid, int cpu_ms, int timeout_ms, const std::function<bool(int)> &runs_after);

// The environment this program was started with, by name: what the system
// passed it, before any library loaded into it changed its own.
std::map<std::string, std::string> environment_at_start();

// In a child about to start another program: its environment made the one
// this program was started with, less the variables named in `unset` and with
// those in `set`. The libraries of a test program must not reach the games it
// starts: the compatibility layer over SDL3 copies each SDL variable it was
// started with under SDL3's name, and adds its own.
void take_the_environment_at_start(const std::vector<std::pair<std::string, std::string>> &set,
                                   const std::vector<std::string> &unset = {});

// The output of a shell command, byte for byte; throws if it exits with an error.
std::string capture_command(const std::string &command);

// The text of file `path`, "" if there is none.
std::string file_text(const std::string &path);

// Whether `program` is an executable file in a folder of PATH.
bool on_path(const std::string &program);

// A fresh empty folder under the system's temporary directory.
std::string make_temporary_directory();

// Whether process `pid` has a library whose file name holds `name` loaded.
bool has_loaded(pid_t pid, const std::string &name);

// Which SDL 1.2 process `pid` runs on, read from its own memory map, not
// asked of SDL, so that a game that mistakes the library it runs on is still
// found out: the compatibility layer, which loads SDL2 (sdl2-compat's SDL2,
// over SDL3, counts too), and that layer over SDL3.
bool runs_on_sdl2(pid_t pid);
bool runs_on_sdl3(pid_t pid);
