// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/comm/TerminalUsers.h"

#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace comm {

namespace {

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

DirHandle OpenDir(const std::string& path)
{
    return DirHandle(::opendir(path.c_str()), ::closedir);
}

// The pid a /proc entry stands for, or 0 for the entries that are no process.
pid_t PidOf(const char* entry)
{
    char* end = nullptr;
    const long pid = std::strtol(entry, &end, 10);
    return end != entry && *end == '\0' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// What /proc/<pid>/stat says about a process's session.
struct ProcessStat {
    ProcessName process;
    pid_t session = 0;
    unsigned terminal = 0;  // its controlling terminal, 0 for none
};

std::optional<ProcessStat> ReadStat(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    // The command name is in parentheses and may hold anything, parentheses too.
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    ProcessStat stat;
    stat.process = {pid, line.substr(open + 1, close - open - 1)};
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    long long terminal = 0;
    if (!(rest >> state >> parent >> group >> session >> terminal))
        return std::nullopt;
    stat.session = static_cast<pid_t>(session);
    stat.terminal = static_cast<unsigned>(terminal);
    return stat;
}

ProcessName NameOf(pid_t pid)
{
    if (const std::optional<ProcessStat> stat = ReadStat(pid))
        return stat->process;
    return {pid, {}};
}

// Calls visit with the pid of every process there is.
template <typename Visit>
void ForEachProcess(Visit visit)
{
    const DirHandle proc = OpenDir("/proc");
    if (!proc)
        return;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (const pid_t pid = PidOf(entry->d_name))
            visit(pid);
    }
}

// Whether one of the process's descriptors is the terminal. Only descriptors that lead to
// a device node are looked at: following any other (a file on a medium that hangs) could
// wait.
bool HasOpen(pid_t pid, unsigned terminal)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    const DirHandle fds = OpenDir(dir);
    if (!fds)
        return false;  // another user's process: not ours to see
    while (const dirent* entry = ::readdir(fds.get())) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string link = dir + "/" + entry->d_name;
        char target[256];
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        if (n < 5 || std::string(target, 5) != "/dev/")
            continue;
        struct stat st{};
        if (::stat(link.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && TerminalNumber(st.st_rdev) == terminal)
            return true;
    }
    return false;
}

}  // namespace

std::string Describe(const ProcessName& process)
{
    const std::string pid = "pid " + std::to_string(process.pid);
    return process.name.empty() ? "a process (" + pid + ")" : process.name + " (" + pid + ")";
}

unsigned TerminalNumber(dev_t device)
{
    const unsigned major = ::major(device);
    const unsigned minor = ::minor(device);
    return (minor & 0xffu) | ((major & 0xfffu) << 8) | ((minor & ~0xffu) << 12);
}

unsigned TerminalNumberOf(int fd)
{
    unsigned number = 0;
    if (::ioctl(fd, TIOCGDEV, &number) == 0)
        return number;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::isatty(fd))
        return TerminalNumber(st.st_rdev);
    return 0;
}

bool IsPseudoTerminal(unsigned terminal)
{
    // Slaves of the pseudo-terminal multiplexer (eight majors from 136), and the old
    // fixed pairs' slaves (major 3).
    const unsigned major = (terminal >> 8) & 0xfffu;
    return (major >= 136 && major <= 143) || major == 3;
}

std::map<unsigned, ProcessName> SessionTerminals()
{
    std::map<unsigned, ProcessName> sessions;
    ForEachProcess([&](pid_t pid) {
        const std::optional<ProcessStat> stat = ReadStat(pid);
        if (!stat || stat->terminal == 0)
            return;
        const bool leader = stat->session == pid;
        const auto [it, added] = sessions.emplace(stat->terminal, stat->process);
        if (!added && leader)
            it->second = stat->process;
    });
    return sessions;
}

std::optional<ProcessName> SessionOn(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    const std::map<unsigned, ProcessName> sessions = SessionTerminals();
    const auto session = sessions.find(TerminalNumber(st.st_rdev));
    if (session == sessions.end())
        return std::nullopt;
    return session->second;
}

std::vector<ProcessName> ProcessesWithOpen(unsigned terminal)
{
    std::vector<ProcessName> found;
    const pid_t self = ::getpid();
    ForEachProcess([&](pid_t pid) {
        if (pid != self && HasOpen(pid, terminal))
            found.push_back(NameOf(pid));
    });
    return found;
}

std::vector<ProcessName> LockHolders(dev_t fileSystem, ino_t inode)
{
    // Lines as "1: FLOCK  ADVISORY  WRITE 4242 00:18:6 0 EOF": the holder's pid, then the
    // file system's major and minor number in hexadecimal and the inode. A waiter's line
    // has "->" after the number and holds nothing.
    std::vector<ProcessName> found;
    std::ifstream in("/proc/locks");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->" || !(fields >> mode >> access >> pid >> file) || pid <= 0)
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long node = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &node) != 3)
            continue;
        if (::makedev(major, minor) == fileSystem && node == inode)
            found.push_back(NameOf(static_cast<pid_t>(pid)));
    }
    return found;
}

}  // namespace comm
