// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "history/LogData.h"

// Reads a log (LoadLog) on a worker thread of its own, for a window: the window goes on
// answering, and so does the live poll beside it, however long the file takes.
//
// Threads: Start, Cancel, Busy and the destructor run on the user-interface thread, and
// so do the handlers. The worker only reads the file; it hands progress and the outcome to
// the user-interface thread as queued calls, which run only while this loader lives and
// the read is still the current one (guarded by TMailbox's mutex). Nothing here waits for
// a worker: one that is cancelled or left behind (a new Start, the loader destroyed) stops
// at its next chunk, or when its medium answers, and its outcome is dropped.
class TLogLoader {
public:
    TLogLoader();
    ~TLogLoader();
    TLogLoader(const TLogLoader&) = delete;
    TLogLoader& operator=(const TLogLoader&) = delete;

    // Bytes read of the bytes to read, at most once per percent.
    std::function<void(std::uint64_t done, std::uint64_t total)> OnProgress;
    std::function<void(TLogData&& data)> OnLoaded;
    // The reader's error: the file cannot be read, or is no log.
    std::function<void(std::exception_ptr error)> OnFailed;

    // Starts reading path, in place of a read that is running.
    void Start(const std::string& path, std::uint64_t maxBytes = kMaxLogBytes);
    // Drops the running read; none of its handlers runs after this.
    void Cancel();
    bool Busy() const { return FCurrent != nullptr; }

private:
    struct TJob;
    struct TMailbox;

    std::unique_ptr<QObject> FContext;  // the queued calls die with it
    std::shared_ptr<TMailbox> FMailbox;
    std::shared_ptr<TJob> FCurrent;
};
