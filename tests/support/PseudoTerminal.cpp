// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    // Passing raw termios puts the slave in raw mode from the start, so bytes pass unchanged in
    // both directions. name receives the slave path.
    if (openpty(&FMaster, &FKeepSlave, name, &raw, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // The master is nonblocking, so reads and writes never stall; Send, Receive and Drain wait
    // with poll instead.
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    // FD_CLOEXEC keeps both ends out of any program the test executes, so such a program cannot
    // hold the pair open.
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(FKeepSlave, F_SETFD, FD_CLOEXEC);
    FSlavePath = name;
}

PseudoTerminal::~PseudoTerminal()
{
    // The master closes first, through HangUp, then the slave descriptor the test keeps.
    HangUp();
    if (FKeepSlave >= 0)
        ::close(FKeepSlave);
}

void PseudoTerminal::HangUp()
{
    if (FMaster >= 0)
        ::close(FMaster);
    // The value is set to -1 so that repeated calls, and the destructor, skip the close.
    FMaster = -1;
}

void PseudoTerminal::Send(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FMaster, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{FMaster, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            throw std::runtime_error(std::string("pty write: ") + std::strerror(errno));
        }
    }
}

std::string PseudoTerminal::Receive(size_t count, std::chrono::milliseconds timeout)
{
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A timeout of zero or less returns an empty string at once.
        if (left.count() <= 0)
            break;
        pollfd p{FMaster, POLLIN, 0};
        // A poll timeout or error loops back, and the next pass leaves once the deadline has
        // passed.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[512];
        // Each read asks only for what is still missing, so out never exceeds count. For example,
        // count 600 reads up to 512 bytes and then up to 88.
        const ssize_t n = ::read(FMaster, buf, std::min(sizeof buf, count - out.size()));
        if (n > 0)
            out.append(buf, static_cast<size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return out;
}

std::string PseudoTerminal::Drain(std::chrono::milliseconds quiet)
{
    std::string out;
    for (;;) {
        pollfd p{FMaster, POLLIN, 0};
        // Returns once no byte arrives for quiet after the last read. The call therefore lasts at
        // least quiet, and goes on while data keeps flowing.
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
            return out;
        char buf[512];
        const ssize_t n = ::read(FMaster, buf, sizeof buf);
        // A read of 0 bytes or an error, e.g. after the slave side hung up, ends the drain with
        // what came so far.
        if (n <= 0)
            return out;
        out.append(buf, static_cast<size_t>(n));
    }
}

void PseudoTerminal::SetShellModes()
{
    termios t{};
    // The modes are read and set through the slave the test keeps. A terminal has one set of modes
    // for all its opens, so the code under test sees them.
    tcgetattr(FKeepSlave, &t);
    t.c_lflag |= ICANON | ECHO;
    tcsetattr(FKeepSlave, TCSANOW, &t);
}

bool PseudoTerminal::HasShellModes() const
{
    termios t{};
    tcgetattr(FKeepSlave, &t);
    // Both flags must be set; ICANON or ECHO alone counts as false.
    return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}
