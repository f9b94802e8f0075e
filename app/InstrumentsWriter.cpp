// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/InstrumentsWriter.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "app/InstrumentsFile.h"

namespace {

// How long the end of the program waits for a write still under way.
constexpr std::chrono::seconds kLastWait{3};

}  // namespace

// State shared by the window's thread and the writing thread; every field below is read and
// changed only under the mutex.
struct TInstrumentsWriter::Shared {
    const QString path;
    std::mutex mutex;
    std::condition_variable wake;  // settings to write, or the end
    std::condition_variable idle;  // nothing under way and nothing waiting
    std::optional<TInstrumentSettings> waiting;
    bool writing = false;
    bool end = false;
    std::function<void(const std::string&)> failed;  // hands a failure to the window's thread

    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // The thread wakes only for waiting settings or the end. Waiting settings are checked
            // first, so settings handed over before the end are still written before Run returns.
            wake.wait(lock, [this] { return waiting || end; });
            if (!waiting)
                return;
            // The slot is emptied as it is taken. A Write made during this write fills it again
            // and is written next, and any older waiting settings are simply overwritten.
            const TInstrumentSettings settings = *std::exchange(waiting, std::nullopt);
            writing = true;
            // The lock is released during the write, so Write and WaitUntilWritten never wait for
            // the medium.
            lock.unlock();
            std::optional<std::string> failure;
            try {
                WriteInstruments(settings, path);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            lock.lock();
            writing = false;
            // The failure is reported under the lock. The destructor clears failed under the same
            // lock, so no report is made once destruction has begun.
            if (failure && failed)
                failed(*failure);
            // Waiters are woken after every write; their own condition decides whether everything
            // is done.
            idle.notify_all();
        }
    }
};

TInstrumentsWriter::TInstrumentsWriter(const QString& Path)
    : FContext(std::make_unique<QObject>()), FShared(std::make_shared<Shared>(Path))
{
    QObject* context = FContext.get();
    FShared->failed = [this, context](const std::string& message) {
        // Queued to the context object, so OnFailure runs on the thread that owns it. A call still
        // queued when FContext is deleted is dropped.
        QMetaObject::invokeMethod(context, [this, message] {
            if (OnFailure)
                OnFailure(message);
        }, Qt::QueuedConnection);
    };
    // The thread holds its own copy of the shared pointer, so the state outlives the writer when
    // the thread is detached.
    FThread = std::thread([shared = FShared] { shared->Run(); });
}

TInstrumentsWriter::~TInstrumentsWriter()
{
    {
        const std::lock_guard lock(FShared->mutex);
        FShared->failed = nullptr;
        FShared->end = true;
    }
    FShared->wake.notify_one();
    // Joins only if the queue drains within the wait. Otherwise the thread is detached and left to
    // finish with the shared state.
    if (WaitUntilWritten(kLastWait))
        FThread.join();
    else
        FThread.detach();  // it keeps what it uses alive
}

void TInstrumentsWriter::Write(const TInstrumentSettings& Settings)
{
    {
        const std::lock_guard lock(FShared->mutex);
        FShared->waiting = Settings;
    }
    FShared->wake.notify_one();
}

bool TInstrumentsWriter::WaitUntilWritten(std::chrono::milliseconds Timeout)
{
    std::unique_lock lock(FShared->mutex);
    // Both conditions are needed: a write under way with nothing else waiting is not finished yet.
    return FShared->idle.wait_for(lock, Timeout, [this] { return !FShared->waiting && !FShared->writing; });
}
