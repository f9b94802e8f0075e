// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error Failure(const std::string& what)
{
    return std::runtime_error("korvant-sim: " + what);
}

std::runtime_error SystemFailure(const std::string& what)
{
    return Failure(what + ": " + std::strerror(errno));
}

// Maps a wait status the way shells do. A normal exit gives its code, and death by a signal gives
// 128 plus the signal number, e.g. SIGKILL (9) gives 137. Anything else gives -1.
int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// The value is clamped at 0, so a passed deadline makes poll return at once; a negative timeout
// would make poll wait forever.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Forks and executes the stand-in with the given descriptors as its stdin, stdout and
// (when >= 0) stderr. Everything the child needs is prepared before fork(), because a
// test process may have threads and the child may then call only async-signal-safe
// functions.
pid_t Spawn(const std::vector<std::string>& arguments, int in, int out, int err)
{
    // argv[0] is the executable path. argv points into words, which must stay alive until execv.
    const std::string path = SimProcess::ExecutablePath();
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw SystemFailure("fork");
    if (pid == 0) {
        // exec keeps the signal mask, so a mask inherited from the forking thread is cleared. A
        // blocked SIGTERM would otherwise force Stop to fall back to SIGKILL.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // dup2's copies lack CLOEXEC, so the standard descriptors survive exec while every CLOEXEC
        // end closes. Exit code 126 marks a failed dup2 and 127 a failed exec.
        if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            (err >= 0 && ::dup2(err, STDERR_FILENO) < 0))
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

std::string SimProcess::ExecutablePath()
{
    // An empty KORVANT_SIM counts as unset, so the built-in KORVANT_SIM_PATH is used.
    const char* fromEnvironment = std::getenv("KORVANT_SIM");
    if (fromEnvironment && fromEnvironment[0] != '\0')
        return fromEnvironment;
    return KORVANT_SIM_PATH;
}

SimProcess::SimProcess(const std::vector<std::string>& arguments, Milliseconds timeout)
{
    int control[2];
    // stdin is a socket, so Command can send with MSG_NOSIGNAL. Writing to a child that has ended
    // then fails with EPIPE instead of raising SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0)
        throw SystemFailure("socketpair");
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(control[0]);
        ::close(control[1]);
        throw SystemFailure("pipe2");
    }
    FStdin = control[0];
    FStdout = output[0];

    // --exit-on-eof always comes before the caller's arguments.
    std::vector<std::string> all{"--exit-on-eof"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    try {
        FPid = Spawn(all, control[1], output[1], -1);
    } catch (...) {
        ::close(control[1]);
        ::close(output[1]);
        ::close(FStdin);
        ::close(FStdout);
        throw;
    }
    ::close(control[1]);
    ::close(output[1]);

    // The first line must name the device. For example, "korvant-sim: serving /dev/pts/7 extra"
    // gives FDevicePath "/dev/pts/7": the text up to the first space, or all the rest if there is
    // none.
    const auto line = ReadLine(timeout);
    constexpr std::string_view kServing = "korvant-sim: serving ";
    // The destructor does not run when a constructor throws. So on a timeout, end of file or an
    // unexpected line, the child is stopped and reaped here, and the descriptors are closed.
    if (!line || !line->starts_with(kServing)) {
        const int code = Stop(std::chrono::seconds(5));
        ::close(FStdin);
        ::close(FStdout);
        throw Failure(line ? "unexpected first line '" + *line + "'"
                           : "did not name its device (exit code " + std::to_string(code) + ")");
    }
    FFirstLine = *line;
    const std::string rest = line->substr(kServing.size());
    FDevicePath = rest.substr(0, rest.find(' '));
}

SimProcess::~SimProcess()
{
    try {
        // Stop comes before the descriptors close, so the child is reaped first.
        Stop();
    } catch (...) {
        // A destructor must not throw; Stop() already escalated to SIGKILL.
    }
    ::close(FStdin);
    ::close(FStdout);
}

std::optional<std::string> SimProcess::ReadLine(Milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Lines already buffered are returned before any new read, so one read holding several
        // lines serves several calls. The newline itself is dropped.
        if (const auto newline = FPending.find('\n'); newline != std::string::npos) {
            std::string line = FPending.substr(0, newline);
            FPending.erase(0, newline + 1);
            return line;
        }
        pollfd p{FStdout, POLLIN, 0};
        // On a signal, the loop retries with the remaining time worked out again. A result of 0
        // means the deadline passed.
        const int ready = ::poll(&p, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[1024];
        const ssize_t n = ::read(FStdout, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;  // the stand-in ended
        FPending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string SimProcess::Command(const std::string& line, Milliseconds timeout)
{
    // Once the child has been reaped, FExitCode is set and nothing more is sent.
    if (FExitCode)
        throw Failure("cannot send '" + line + "': it has ended");
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(FStdin, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw SystemFailure("cannot send '" + line + "'");
        done += static_cast<std::size_t>(n);
    }
    auto answer = ReadLine(timeout);
    if (!answer)
        throw Failure("no answer to '" + line + "'");
    // A command starting with "reopen" that gets "ok serving <path> ..." moves FDevicePath to the
    // new path, parsed as in the constructor.
    if (line.starts_with("reopen") && answer->starts_with("ok serving ")) {
        const std::string rest = answer->substr(std::string_view("ok serving ").size());
        FDevicePath = rest.substr(0, rest.find(' '));
    }
    return *answer;
}

SimProcess::StatsMap SimProcess::Stats()
{
    // The answer must be "ok " followed by words of the form key=value. For example, "ok rx=12
    // tx=3" gives {rx: 12, tx: 3}. A word without '=' throws Failure; std::stoll throws on a value
    // that is not a number. A repeated key keeps its last value.
    const std::string answer = Command("stats");
    if (!answer.starts_with("ok "))
        throw Failure("stats answered '" + answer + "'");
    StatsMap stats;
    std::istringstream words(answer.substr(3));
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos)
            throw Failure("stats answered '" + answer + "'");
        stats[word.substr(0, equals)] = std::stoll(word.substr(equals + 1));
    }
    return stats;
}

void SimProcess::Signal(int signal) const
{
    // Skipped after reaping, so no signal goes to a pid the system may have handed to another
    // process.
    if (!FExitCode)
        ::kill(FPid, signal);
}

bool SimProcess::Reap(bool block)
{
    // The child was already reaped; waiting on its pid again would fail.
    if (FExitCode)
        return true;
    int status = 0;
    pid_t done;
    do {
        // With WNOHANG, waitpid returns 0 while the child still runs, and Reap then returns false.
        done = ::waitpid(FPid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == FPid) {
        FExitCode = ExitCodeOf(status);
        return true;
    }
    if (done < 0) {
        FExitCode = -1;  // not our child any more; nothing left to wait for
        return true;
    }
    return false;
}

std::optional<int> SimProcess::WaitForExit(Milliseconds timeout)
{
    // The stand-in's stdout reaches end of file when it exits; answers still unread are
    // kept, the rest is discarded.
    const auto deadline = Clock::now() + timeout;
    // Waits in slices of at most 50 ms, reaping without blocking between them. Output read
    // meanwhile is appended to FPending for later ReadLine calls.
    while (!Reap(false)) {
        if (Clock::now() >= deadline)
            return std::nullopt;
        pollfd p{FStdout, POLLIN, 0};
        if (::poll(&p, 1, std::min(MillisecondsUntil(deadline), 50)) > 0) {
            char buffer[1024];
            const ssize_t n = ::read(FStdout, buffer, sizeof buffer);
            if (n > 0)
                FPending.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // closed, exit imminent
        }
    }
    return FExitCode;
}

int SimProcess::Stop(Milliseconds timeout)
{
    // An already reaped child returns its stored code without any signal.
    if (FExitCode)
        return *FExitCode;
    ::kill(FPid, SIGTERM);
    // SIGTERM, then up to timeout for an exit. Otherwise SIGKILL and a blocking Reap, which sets
    // FExitCode from the status or to -1, so the dereference below has a value.
    if (const auto code = WaitForExit(timeout))
        return *code;
    ::kill(FPid, SIGKILL);
    Reap(true);
    return *FExitCode;
}

SimProcess::Finished SimProcess::Run(const std::vector<std::string>& arguments, Milliseconds timeout)
{
    // In each pair, [0] is the read end and [1] the write end. -1 marks a closed end, so closeAll
    // may run more than once.
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};  // stdin, stdout, stderr
    const auto closeAll = [&pipes] {
        for (auto& pair : pipes)
            for (int& fd : pair)
                if (fd >= 0)
                    ::close(std::exchange(fd, -1));
    };
    pid_t pid = -1;
    try {
        for (auto& pair : pipes)
            if (::pipe2(pair, O_CLOEXEC) != 0)
                throw SystemFailure("pipe2");
        // The child gets stdin's read end plus the write ends of stdout and stderr.
        pid = Spawn(arguments, pipes[0][0], pipes[1][1], pipes[2][1]);
    } catch (...) {
        closeAll();
        throw;
    }
    // The parent's read ends are taken out of pipes and set to -1 there, so closeAll leaves them
    // open.
    const int outFd = std::exchange(pipes[1][0], -1);
    const int errFd = std::exchange(pipes[2][0], -1);
    closeAll();  // the child's ends, and stdin, which is thus at end of file from the start

    Finished finished;
    const auto deadline = Clock::now() + timeout;
    bool outOpen = true;
    bool errOpen = true;
    // Both streams are read until each reaches end of file or the deadline passes. poll ignores an
    // entry whose fd is -1, which leaves a closed stream out.
    while ((outOpen || errOpen) && Clock::now() < deadline) {
        pollfd fds[2] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}};
        if (::poll(fds, 2, MillisecondsUntil(deadline)) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            bool& open = i == 0 ? outOpen : errOpen;
            // POLLHUP and POLLERR also lead to a read. That read returns 0 or an error, which
            // marks the stream closed.
            if (!open || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[1024];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? finished.Out : finished.Err).append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                open = false;
        }
    }
    // A stream still open at the deadline means the child did not finish in time. It is killed so
    // that the blocking waitpid below returns.
    if (outOpen || errOpen)
        ::kill(pid, SIGKILL);
    ::close(outFd);
    ::close(errFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A timed-out run reports -1 rather than the status of the kill, which would read 137.
    finished.ExitCode = (outOpen || errOpen) ? -1 : ExitCodeOf(status);
    return finished;
}
