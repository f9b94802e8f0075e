// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/HeldTerminal.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

// The constructor forks and joins parent and child with two pipes. report carries setUp's int
// result up to the parent. Nothing is ever written to stay, so the child's read on it blocks until
// the parent closes its end in Kill or exits; the read then returns end of file and the child
// leaves.
HeldTerminal::HeldTerminal(const std::function<int()>& setUp)
{
    int report[2];
    int stay[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(stay, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    FPid = ::fork();
    if (FPid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (FPid == 0) {
        ::close(report[0]);
        ::close(stay[1]);
        const int result = setUp();
        (void)!::write(report[1], &result, sizeof result);
        char byte;
        // The read is retried only when a signal interrupts it. End of file or any other error
        // ends the child, which keeps whatever setUp opened until then.
        while (::read(stay[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(stay[0]);
    FStay = stay[1];
    ssize_t n;
    do {
        n = ::read(report[0], &FResult, sizeof FResult);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // A child that dies in setUp closes report[1] without writing, so read returns 0. Result()
    // then reads -1, which no errno value equals.
    if (n != sizeof FResult)
        FResult = -1;  // the child died in setUp
}

HeldTerminal::~HeldTerminal()
{
    Kill();
}

void HeldTerminal::Kill()
{
    // FPid and FStay are reset to -1, so a second Kill, or the destructor after Kill, does
    // nothing.
    if (FPid > 0) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }
    if (FStay >= 0)
        ::close(FStay);
    FStay = -1;
}

int HeldTerminal::LeadSessionOn(const std::string& path, bool takeWithIoctl)
{
    if (::setsid() < 0)
        return errno;
    // Without O_NOCTTY, a session leader with no controlling terminal takes the terminal it opens
    // as one. With takeWithIoctl, the open leaves that step to TIOCSCTTY instead.
    const int fd = ::open(path.c_str(), O_RDWR | (takeWithIoctl ? O_NOCTTY : 0));
    if (fd < 0)
        return errno;
    if (takeWithIoctl && ::ioctl(fd, TIOCSCTTY, 0) != 0)
        return errno;
    return 0;
}

int HeldTerminal::KeepOpen(const std::string& path)
{
    // The descriptor is never closed, so it stays open in the child until the child ends.
    // O_NONBLOCK keeps the open from waiting on the line.
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) < 0 ? errno : 0;
}

int HeldTerminal::KeepLocked(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    // LOCK_NB makes flock fail at once with EWOULDBLOCK when another holder has the lock. The lock
    // lasts as long as fd stays open.
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
}

int HeldTerminal::BecomeNobody()
{
    // The order matters: supplementary groups and the gid can be dropped only while still root,
    // and setuid takes that right away.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        return errno;
    return 0;
}

std::string HeldTerminal::OwnName()
{
    std::string name;
    // Reads the first line of /proc/self/comm, so name stays empty if the file cannot be read. A
    // forked child keeps the name.
    std::getline(std::ifstream("/proc/self/comm"), name);
    return name;
}
