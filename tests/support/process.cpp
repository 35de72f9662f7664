#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". A remainder under one
// millisecond is cut to 0 and so counts as expired.
int milliseconds_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Appends whatever the descriptor holds now; false at end of file.
bool drain_into(int fd, std::string &out) {
    char buffer[4096];
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) out.append(buffer, static_cast<size_t>(count));
    return count > 0;
}

// The processor time process `pid` has used so far, in ms; -1 if /proc can't tell.
long cpu_time_ms(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The command's name may itself hold spaces or parentheses, so fields are counted from the
    // last ')' and not from the start of the line.
    if (!std::getline(file, line) || line.rfind(')') == std::string::npos) return -1;
    // After the command's name in parentheses: state is field 3, user and system time fields 14 and 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long user_ticks = 0, system_ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user_ticks = std::atol(field.c_str());
        if (number == 15) system_ticks = std::atol(field.c_str());
    }
    // The fields count clock ticks: at 100 ticks a second, 12 user and 3 system ticks give 150 ms.
    return (user_ticks + system_ticks) * 1000 / sysconf(_SC_CLK_TCK);
}

// Surroundings of variables alone.
Surroundings surroundings_with(const std::vector<std::pair<std::string, std::string>> &set,
                               const std::vector<std::string> &unset) {
    Surroundings surroundings;
    surroundings.set = set;
    surroundings.unset = unset;
    return surroundings;
}

// Closes a stream that has reached its end; poll passes over it from then on.
void close_at_end(int &fd) {
    close(fd);
    fd = -1;
}

// In the child: its standard streams on the terminal, the log, or the pipes.
void connect_standard_streams(const std::string &terminal, const std::string &log, const int out[2], const int err[2]) {
    if (!terminal.empty()) {
        setsid();  // the terminal becomes the child's own, as a login shell's would
        int fd = open(terminal.c_str(), O_RDWR);
        for (int std_fd = 0; std_fd <= 2; ++std_fd) dup2(fd, std_fd);
        return;
    }
    dup2(open("/dev/null", O_RDONLY), 0);
    const int logged = log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(logged >= 0 ? logged : out[1], 1);
    dup2(logged >= 0 ? logged : err[1], 2);
}

// In the child: the rest of its surroundings, then the program itself.
[[noreturn]] void run_child(const std::string &program, const std::string &directory, const Surroundings &surroundings) {
    // Nothing else open: a process that the game leaves running (Wine's
    // services do) must not hold the pipes open after the game ends.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    for (int fd : surroundings.closed) close(fd);
    // As a shell starts it: a test program that ignores SIGPIPE must not hand that on.
    signal(SIGPIPE, SIG_DFL);
    if (surroundings.ends_with_the_test) prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (surroundings.address_space_mib > 0) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(surroundings.address_space_mib) << 20;
        setrlimit(RLIMIT_AS, &limit);
    }
    const passwd *user = surroundings.user;
    if (user != nullptr && (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(126);
    take_the_environment_at_start(surroundings.set, surroundings.unset);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : surroundings.arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string &program, const std::string &directory,
                           const std::vector<std::pair<std::string, std::string>> &set,
                           const std::vector<std::string> &unset)
    : ChildProcess(program, directory, surroundings_with(set, unset)) {}

ChildProcess::ChildProcess(const std::string &program, const std::string &directory, const Surroundings &surroundings)
    : stop_signal_(surroundings.stop_signal) {
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    std::string terminal;
    const bool piped = !surroundings.on_a_terminal && surroundings.log.empty();
    if (surroundings.on_a_terminal) terminal = open_terminal();
    if (piped && (pipe(out) != 0 || pipe(err) != 0)) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        connect_standard_streams(terminal, surroundings.log, out, err);
        run_child(program, directory, surroundings);
    }
    if (piped) {
        close(out[1]);
        close(err[1]);
        stdout_fd_ = out[0];
        stderr_fd_ = err[0];
        if (surroundings.output_unread) close_at_end(stdout_fd_);
    }
}

// A pseudo-terminal of the usual size in its default (cooked) settings; the
// name of the child's end. The child's output is read from its other end.
std::string ChildProcess::open_terminal() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    std::string name = ptsname(master);
    // Held open here too, so that the settings can be read after the child is gone.
    terminal_ = open(name.c_str(), O_RDWR | O_NOCTTY);
    if (terminal_ < 0) throw std::runtime_error("cannot open the pty");
    tcgetattr(terminal_, &settings_at_start_);
    stdout_fd_ = master;
    return name;
}

termios ChildProcess::terminal_settings() const {
    termios settings{};
    tcgetattr(terminal_, &settings);
    return settings;
}

void ChildProcess::stop() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, stop_signal_);
        wait_for_exit(60000);
    }
}

ChildProcess::~ChildProcess() {
    stop();
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {stdout_fd_, stderr_fd_, terminal_}) {
        if (fd >= 0) close(fd);
    }
}

void ChildProcess::read_available(int timeout_ms) {
    pollfd fds[2] = {{stdout_fd_, POLLIN, 0}, {stderr_fd_, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return;
    // A stream at its end is closed: poll would find it readable at once ever
    // after, and a wait that reads the child (as every wait does) would spin.
    if (fds[0].revents != 0 && !drain_into(stdout_fd_, stdout_)) close_at_end(stdout_fd_);
    if (fds[1].revents != 0 && !drain_into(stderr_fd_, stderr_)) close_at_end(stderr_fd_);
}

int ChildProcess::wait_for_exit(int timeout_ms) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (exited_) return status_;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // What it wrote last: read until nothing more comes at once (a
            // terminal that this process holds open too never reaches its end).
            for (size_t read_so_far = std::string::npos; read_so_far != stdout_.size() + stderr_.size();) {
                read_so_far = stdout_.size() + stderr_.size();
                read_available(0);
            }
            return status_;
        }
        if (milliseconds_left(deadline) == 0) return -1;
        read_available(std::min(milliseconds_left(deadline), 20));
    }
}

bool wait_for_cpu_time(pid_t pid, int cpu_ms, int timeout_ms, const std::function<bool(int)> &runs_after) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (!runs_after(0)) return false;
        long used_ms = cpu_time_ms(pid);
        if (used_ms < 0) return runs_after(std::min(timeout_ms, 300));  // no /proc: time it instead
        if (used_ms >= cpu_ms) return true;
        if (milliseconds_left(deadline) == 0) return false;
        runs_after(std::min(milliseconds_left(deadline), 5));
    }
}

bool ChildProcess::wait_for_cpu_time(int cpu_ms, int timeout_ms) {
    // The leading :: reaches the free function, which the member of the same name hides here.
    // wait_for_exit serves as the callback because it reads the pipes while it waits.
    return ::wait_for_cpu_time(pid_, cpu_ms, timeout_ms, [this](int wait_ms) { return wait_for_exit(wait_ms) == -1; });
}

bool ChildProcess::wait_for_output(const std::string &output, const std::string &text, int timeout_ms) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output.find(text) == std::string::npos) {
        if (milliseconds_left(deadline) == 0) return false;
        read_available(std::min(milliseconds_left(deadline), 20));
    }
    return true;
}

bool ChildProcess::wait_for_stderr(const std::string &text, int timeout_ms) {
    return wait_for_output(stderr_, text, timeout_ms);
}

bool ChildProcess::wait_for_stdout(const std::string &text, int timeout_ms) {
    return wait_for_output(stdout_, text, timeout_ms);
}

std::string make_temporary_directory() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/plum-test-XXXXXX";
    // mkdtemp writes the name it chose over the X's in place, so the pattern must be a writable
    // string.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

namespace {

// Whether process `pid` is stopped, or has ended, as /proc says: the state after its name.
bool is_stopped(pid_t pid) {
    std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
    size_t end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos || stat.size() < end_of_name + 3) return true;
    return std::string("TtZX").find(stat[end_of_name + 2]) != std::string::npos;
}

}  // namespace

StoppedProcess::StoppedProcess(pid_t pid) : pid_(pid) {
    kill(pid_, SIGSTOP);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!is_stopped(pid_) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the signal is on its way
    }
}

StoppedProcess::~StoppedProcess() {
    kill(pid_, SIGCONT);
}

bool has_loaded(pid_t pid, const std::string &name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(name) != std::string::npos) return true;
    }
    return false;
}

bool runs_on_sdl2(pid_t pid) { return has_loaded(pid, "libSDL2-2.0.so"); }

bool runs_on_sdl3(pid_t pid) { return has_loaded(pid, "libSDL3.so"); }

std::map<std::string, std::string> environment_at_start() {
    // The kernel keeps the strings the program was started with; setenv and
    // its kin change a copy.
    std::ifstream file("/proc/self/environ", std::ios::binary);
    std::map<std::string, std::string> variables;
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        size_t equals = entry.find('=');
        if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
}

void take_the_environment_at_start(const std::vector<std::pair<std::string, std::string>> &set,
                                   const std::vector<std::string> &unset) {
    const std::map<std::string, std::string> at_start = environment_at_start();
    clearenv();
    for (const auto &[name, value] : at_start) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string &name : unset) unsetenv(name.c_str());
    for (const auto &[name, value] : set) setenv(name.c_str(), value.c_str(), 1);
}

std::string capture_command(const std::string &command) {
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, count);
    int status = pclose(pipe);
    if (status != 0) throw std::runtime_error("command failed (" + std::to_string(status) + "): " + command);
    return out;
}

bool on_path(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::string file_text(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
