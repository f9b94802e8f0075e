// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "log/LogSync.h"
#include "platform/framework/Exception.h"

// The reader of a pipe the log was written to has gone: the end of the log, not a fault.
class EReaderGone : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// One open log file, as the log's thread writes it. Every call may wait for the medium, so
// only the log's own thread makes them (see TCsvLog).
//
// Only a regular file is taken: a pipe, a device or a socket is refused before anything is
// written, and opening never waits for a partner at the other end. A line is in the file
// whole or not at all: after a short write the file is cut back to the end of the last
// whole line. Lines reach the medium through a TLogSync at most once a second. Failures
// raise EInOutError naming the file; the file is closed then.
class TLogFile {
public:
    // Writes to fd; returns what write(2) returns. Tests hold it to stand for a medium that
    // does not answer.
    using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;
    static ssize_t PlainWrite(int fd, const void* data, size_t size);

    // Creates the file, or empties an existing regular file.
    TLogFile(const std::string& path, TLogSync::SyncFunction sync, WriteFunction write);
    // Takes over an open descriptor of any kind (standard output); it is not closed. A
    // regular file behind it is synced, and cut back after a short write, like any other.
    TLogFile(const std::string& name, int fd, TLogSync::SyncFunction sync, WriteFunction write);
    // Closes without a last sync; Close first to learn of a failure.
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    void WriteLine(const std::string& line);
    // Brings what was written to the medium and closes the file.
    void Close();

private:
    [[noreturn]] void Fail(const std::string& what, int error);
    void CloseFd();

    const std::string FName;
    const WriteFunction FWrite;
    int FFd = -1;
    bool FOwnFd = true;
    bool FRegular = true;
    off_t FSize = 0;  // where the last whole line ends
    std::unique_ptr<TLogSync> FSync;
};
