// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "log/LogFile.h"
#include "log/LogSync.h"
#include "platform/framework/DateTime.h"

class QObject;

// The CSV log of live readings: two header lines, then one line per valid reading with the
// time of day and the four lambda values, each line ended by CR LF.
//
// Threads: the owner (the user-interface thread, korvant-log's polling thread) makes the
// log and calls every member; none of them waits for the medium. Creating, writing, syncing
// and closing the file happen on the log's own thread, which takes the lines in the order
// they were handed over. With a medium that answers, a line is in the file within
// milliseconds of WriteReading, so a crash or kill loses no reading that was shown, and on
// the medium within about a second (TLogSync), so a power loss loses at most the last
// second. While the medium does not answer, lines wait in memory, up to kRoom of them;
// beyond that the oldest waiting line is dropped and counted. A failing medium (full,
// removed, read-only) stops the log once: the file keeps its whole lines, the lines still
// waiting for it are counted as unwritten, and the owner learns of it through OnChange and
// TakeFailure on its own thread. The destructor lets the log's thread finish for at most
// kLastWait (none once WaitUntilWritten has timed out); a log thread still stuck in a
// medium call then is left to end when the medium answers.
class TCsvLog {
public:
    // About two hours of readings at ten a second.
    static constexpr std::size_t kRoom = 72000;
    // So many lines waiting (a second of readings) mean the medium has fallen behind.
    static constexpr long long kBehind = 10;
    static constexpr std::chrono::seconds kLastWait{2};

    struct Counts {
        long long Written = 0;    // data lines the file of the last log started holds
        long long Waiting = 0;    // lines handed over and not yet in the file
        long long Unwritten = 0;  // lines that never will be: dropped, or lost to a failing medium
    };
    struct Failure {
        std::string Message;
        bool ReaderGone = false;  // the reader of a pipe went away: an end rather than a fault
    };

    TCsvLog();
    ~TCsvLog();
    TCsvLog(const TCsvLog&) = delete;
    TCsvLog& operator=(const TCsvLog&) = delete;

    // Whether readings are taken: from Start until Stop or a failure of this log.
    bool Logging() const;
    // The path of the last log started; kept after it stops.
    const std::string& LogFileName() const { return FLogFileName; }

    // Starts a new log: the file is created, or an existing regular file emptied, once the
    // lines of an earlier log are written. A file that is no regular file is refused, and a
    // failure to create it arrives like any failure of the medium.
    void Start(const std::string& path, TDateTime now = Now());
    // The same on an open descriptor of any kind (standard output), which stays open; name
    // stands for it in messages.
    void StartOn(int fd, const std::string& name, TDateTime now = Now());
    // Hands the line of one reading over and returns; nothing when not logging.
    void WriteReading(const std::array<float, 4>& meters, TDateTime now = Now());
    // Ends the log at once; the lines handed over are still written, then the file closes.
    void Stop();

    // Waits at most timeout until every line handed over is written and the file closed;
    // whether that happened. For the end of the program only.
    bool WaitUntilWritten(std::chrono::milliseconds timeout);
    Counts Lines() const;
    // Whether lines wait for a medium that has fallen behind, until it has caught up.
    bool Behind() const;
    // The failure of the medium not yet taken, once.
    std::optional<Failure> TakeFailure();
    // Called on the owner's thread, through its event loop, when a failure is waiting and
    // when Behind() changes.
    void SetOnChange(std::function<void()> onChange) { FOnChange = std::move(onChange); }

    // How the file is brought to its medium and written, from the next Start on; tests hold
    // them to stand for a slow medium or one that does not answer.
    void SetSyncFunction(TLogSync::SyncFunction sync) { FSyncFunction = std::move(sync); }
    void SetWriteFunction(TLogFile::WriteFunction write) { FWriteFunction = std::move(write); }

    // kHeaderStart and the date in the locale's short date format.
    static std::string HeaderLine(TDateTime now);
    static constexpr const char* kHeaderStart = "KORVANT Log V1.0  ";
    static constexpr const char* kColumnLine = "Time, CH1, CH2, CH3, CH4";
    // Between the time and the values of a data line.
    static constexpr const char* kSeparator = ", ";
    // The time in the locale's long time format, then ", " and each value with three
    // decimals; the decimal separator is always "." so that no value splits into two fields.
    static std::string DataLine(TDateTime now, const std::array<float, 4>& meters);

    struct Shared;  // what the owner and the log's thread share

private:
    void StartLog(const std::string& path, int fd, TDateTime now);

    std::string FLogFileName;
    TLogSync::SyncFunction FSyncFunction = TLogSync::DataSync;
    TLogFile::WriteFunction FWriteFunction = TLogFile::PlainWrite;
    std::function<void()> FOnChange;
    int FSession = 0;  // the log started last; 0 before the first
    bool FStarted = false;
    std::unique_ptr<QObject> FContext;  // calls queued for the owner's thread die with it
    bool FGaveUp = false;  // WaitUntilWritten timed out
    std::shared_ptr<Shared> FShared;
    std::thread FThread;
};
