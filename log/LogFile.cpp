// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "log/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/framework/Exception.h"

namespace {

// What a path that is no regular file is, in words; empty for a regular file.
std::string KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISFIFO(mode))
        return "a pipe (FIFO)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    return "no regular file";
}

[[noreturn]] void Refuse(const std::string& path, const std::string& kind)
{
    throw EInOutError("Cannot log to " + path + ": it is " + kind + "; a log is written to a regular file only");
}

}  // namespace

ssize_t TLogFile::PlainWrite(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

TLogFile::TLogFile(const std::string& path, TLogSync::SyncFunction sync, WriteFunction write)
    : FName(path), FWrite(std::move(write))
{
    // Looked at before it is opened: opening a pipe would wait for a reader, a device
    // might do anything. The check after opening closes the gap of a path swapped between.
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        Refuse(path, KindOf(st.st_mode));
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw EInOutError("Cannot create log file " + path + ": " + std::strerror(errno));
    FFd = fd;
    if (::fstat(FFd, &st) != 0)
        Fail("create", errno);
    if (!S_ISREG(st.st_mode)) {
        CloseFd();
        Refuse(path, KindOf(st.st_mode));
    }
    if (::ftruncate(FFd, 0) != 0)
        Fail("create", errno);
    FSync = std::make_unique<TLogSync>(FFd, std::move(sync));
}

TLogFile::TLogFile(const std::string& name, int fd, TLogSync::SyncFunction sync, WriteFunction write)
    : FName(name), FWrite(std::move(write)), FFd(fd), FOwnFd(false)
{
    struct stat st{};
    FRegular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (FRegular) {
        FSize = ::lseek(fd, 0, SEEK_CUR);
        FSync = std::make_unique<TLogSync>(FFd, std::move(sync));
    }
}

TLogFile::~TLogFile()
{
    CloseFd();
}

void TLogFile::WriteLine(const std::string& line)
{
    if (FSync) {
        if (const int error = FSync->Failure())
            Fail("write", error);
    }
    const std::string bytes = line + "\r\n";
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = FWrite(FFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // Half a line would join the next reader's first field to a torn one.
            // Should the cut fail too, the failure of the write is still the one to report.
            if (done > 0 && FRegular && FSize >= 0 && ::ftruncate(FFd, FSize) != 0) {
            }
            if (error == EPIPE) {
                CloseFd();
                throw EReaderGone("The reader of " + FName + " has gone");
            }
            Fail("write", error);
        }
        done += static_cast<size_t>(n);
    }
    FSize += static_cast<off_t>(bytes.size());
    if (FSync)
        FSync->Written();
}

void TLogFile::Close()
{
    const int syncError = FSync ? FSync->Finish() : 0;
    FSync.reset();
    const bool owned = FOwnFd;
    const int fd = FFd;
    FFd = -1;
    if (owned && fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        throw EInOutError("Cannot close log file " + FName + ": " + std::strerror(errno));
    if (syncError != 0)
        throw EInOutError("Cannot write log file " + FName + ": " + std::strerror(syncError));
}

void TLogFile::CloseFd()
{
    FSync.reset();
    if (FOwnFd && FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

void TLogFile::Fail(const std::string& what, int error)
{
    CloseFd();
    throw EInOutError("Cannot " + what + " log file " + FName + ": " + std::strerror(error));
}
