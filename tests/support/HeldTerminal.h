// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// Another process that uses a terminal while a test runs: a forked child runs setUp (which
// opens the terminal as that process would: as a session's terminal, held open, locked,
// as another user) and then stays, keeping what setUp opened, until it is killed. What
// setUp opens into objects of the test lives on in the child's copy of them. The child
// also ends when the test process does.
class HeldTerminal {
public:
    // Returns once setUp has run; its result (0 for success, else an errno) is Result().
    explicit HeldTerminal(const std::function<int()>& setUp);
    ~HeldTerminal();
    HeldTerminal(const HeldTerminal&) = delete;
    HeldTerminal& operator=(const HeldTerminal&) = delete;

    pid_t Pid() const { return FPid; }
    int Result() const { return FResult; }
    // Ends the child with SIGKILL, as a crash would, and reaps it. Idempotent.
    void Kill();

    // Helpers for setUp, run in the child. Each returns 0 or the errno of its failure.
    // Starts a session of its own and opens path as its controlling terminal.
    static int LeadSessionOn(const std::string& path, bool takeWithIoctl);
    // Opens path and keeps it open, as a stand-in keeps its pseudo-terminal.
    static int KeepOpen(const std::string& path);
    // The same, holding an advisory lock on it.
    static int KeepLocked(const std::string& path);
    // Drops the superuser's rights for those of nobody.
    static int BecomeNobody();

    // The command name this process and its children show, e.g. "comm_tests".
    static std::string OwnName();

private:
    pid_t FPid = -1;
    int FResult = -1;
    int FStay = -1;  // the child leaves when this end is closed
};
