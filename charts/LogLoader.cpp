// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "charts/LogLoader.h"

#include <mutex>
#include <stop_token>
#include <thread>

struct TLogLoader::TJob {
    // Each read has its own stop source. The job pointer's identity, compared with FCurrent, also
    // tells whether a posted call is still current.
    std::stop_source Stop;
};

// Where a worker posts to: the loader's context while it lives.
struct TLogLoader::TMailbox {
    // The mutex keeps the destructor from clearing Context while a worker is in the middle of
    // posting.
    std::mutex Mutex;
    QObject* Context = nullptr;

    void Post(std::function<void()> call)
    {
        const std::lock_guard lock(Mutex);
        // With Context cleared, the call is dropped. Otherwise it is queued to run on the
        // context's thread.
        if (Context)
            QMetaObject::invokeMethod(Context, std::move(call), Qt::QueuedConnection);
    }
};

TLogLoader::TLogLoader() : FContext(std::make_unique<QObject>()), FMailbox(std::make_shared<TMailbox>())
{
    // The mailbox is shared, so a detached worker can still reach it after the loader is gone.
    FMailbox->Context = FContext.get();
}

TLogLoader::~TLogLoader()
{
    Cancel();
    const std::lock_guard lock(FMailbox->Mutex);
    // Clearing Context under the lock stops any later post. FContext is destroyed after this body,
    // along with the calls still queued to it.
    FMailbox->Context = nullptr;
}

void TLogLoader::Cancel()
{
    if (FCurrent)
        FCurrent->Stop.request_stop();
    // Resetting FCurrent makes Busy false and makes every call still pending for this job fail its
    // identity check.
    FCurrent.reset();
}

void TLogLoader::Start(const std::string& path, std::uint64_t maxBytes)
{
    Cancel();
    auto job = std::make_shared<TJob>();
    FCurrent = job;
    std::thread([mailbox = FMailbox, job, self = this, path, maxBytes] {
        // The worker never touches the loader: what it posts does, on the user-interface
        // thread, once it has found the loader alive and the job still its read.
        const auto post = [&](std::function<void(TLogLoader&)> call) {
            mailbox->Post([self, job, call = std::move(call)] {
                // This runs on the user-interface thread. self is only dereferenced here, where
                // the queued call still exists, which shows that the loader still lives.
                if (self->FCurrent == job)
                    call(*self);
            });
        };
        int percent = -1;
        const TReadProgress progress{
            .OnProgress =
                [&](std::uint64_t done, std::uint64_t total) {
                    // Progress is a whole percent: 512 of 2048 bytes gives 25, and a total of 0
                    // gives 100. Repeats are skipped, so a read posts at most 101 progress calls.
                    const int now = total ? static_cast<int>(done * 100 / total) : 100;
                    if (now == percent)
                        return;
                    percent = now;
                    post([done, total](TLogLoader& loader) {
                        if (loader.OnProgress)
                            loader.OnProgress(done, total);
                    });
                },
            .Stop = job->Stop.get_token(),
        };
        try {
            // The data sits in a shared_ptr so the posted lambda stays copyable, as std::function
            // requires. The data is then moved into OnLoaded.
            auto data = std::make_shared<TLogData>(LoadLog(path, maxBytes, progress));
            post([data](TLogLoader& loader) {
                // FCurrent is reset before the handler runs, so Busy is false inside it and a
                // Start from the handler is not cancelled.
                loader.FCurrent.reset();
                if (loader.OnLoaded)
                    loader.OnLoaded(std::move(*data));
            });
        } catch (const ELogReadCancelled&) {
            // Nobody waits for it.
        } catch (...) {
            // Any other error reaches OnFailed as an exception_ptr, which is rethrown on the
            // user-interface thread if needed.
            post([error = std::current_exception()](TLogLoader& loader) {
                loader.FCurrent.reset();
                if (loader.OnFailed)
                    loader.OnFailed(error);
            });
        }
    }).detach();
}
