// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace comm {

// Who uses a terminal device, as /proc shows it. Nothing here opens, changes or waits on
// the device. A terminal is known by its number in the kernel's 32-bit encoding, the one of
// /proc/<pid>/stat's controlling terminal and of TIOCGDEV, so an alias (/dev/tty, the
// console) and the node it stands for compare equal once the alias is open.

// A process: its pid and its command name, e.g. "bash".
struct ProcessName {
    pid_t pid = 0;
    std::string name;
    bool operator==(const ProcessName&) const = default;
};

// "bash (pid 1234)".
std::string Describe(const ProcessName& process);

// The terminal number of a device number (an st_rdev).
unsigned TerminalNumber(dev_t device);
// The terminal that an open terminal descriptor reaches (the real one behind an alias),
// or 0 when fd is no terminal.
unsigned TerminalNumberOf(int fd);

// Whether the terminal is the slave end of a pseudo-terminal. Stand-ins and bridges serve
// the controller on one and may keep it open themselves, so that another process has it
// open does not make it busy.
bool IsPseudoTerminal(unsigned terminal);

// Every terminal that is the controlling terminal of a running session, with the process
// that leads the session (or, where the leader is gone, a process of it). Every process's
// stat is readable, so sessions of other users count too.
std::map<unsigned, ProcessName> SessionTerminals();

// The process leading the session whose controlling terminal the node at path is, found
// without opening it; nothing for any other path.
std::optional<ProcessName> SessionOn(const std::string& path);

// The processes other than this one that have the terminal open, by pid. Only the
// processes whose descriptors this user may see (all of them for the superuser).
std::vector<ProcessName> ProcessesWithOpen(unsigned terminal);

// The processes that hold an advisory lock (flock) on the file with the given inode on the
// file system with the given device number, as /proc/locks lists them for every user.
std::vector<ProcessName> LockHolders(dev_t fileSystem, ino_t inode);

}  // namespace comm
