// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "log/CsvLog.h"

#include <QObject>

#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/framework/Exception.h"

// One piece of work for the log's thread, in the order handed over.
namespace {

// Each item carries the session of the log it belongs to, so the thread can skip a failed log's
// items and leave a later log's file alone.
struct Item {
    enum class Kind { Open, Line, Close };
    Item(Kind k, int s, std::string t = {}) : kind(k), session(s), text(std::move(t)) {}
    Kind kind;
    int session;
    std::string text;                  // the line; for Open the file's path or name
    int fd = -1;                       // Open: a descriptor to take over instead of a path
    std::array<std::string, 2> header; // Open: the two header lines
    TLogSync::SyncFunction sync;       // Open
    TLogFile::WriteFunction write;     // Open
};

}  // namespace

// The owner and the log's thread both hold it through a shared_ptr, so it lasts as long as a
// detached thread needs it.
struct TCsvLog::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;  // work for the log's thread
    std::condition_variable idle;  // the log's thread has run out of work
    std::deque<Item> queue;
    long long queuedLines = 0;
    long long lineInHand = 0;  // taken from the queue, not yet written
    bool working = false;
    bool end = false;
    bool behind = false;
    // Sessions start at 1, so the initial 0 matches no log until one fails.
    int failedSession = 0;
    Counts counts;
    std::optional<Failure> failure;
    std::function<void()> notify;  // posts to the owner's thread; cleared when the owner goes

    long long Waiting() const { return queuedLines + lineInHand; }
    void Notify()
    {
        if (notify)
            notify();
    }
    // Writes what is handed over until the owner has gone and nothing is left.
    void Run();
    void Failed(int session, const Failure& failure);
};

void TCsvLog::Shared::Run()
{
    std::unique_ptr<TLogFile> file;
    int fileSession = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return !queue.empty() || end; });
        // The loop ends only when end is set and the queue is drained, so every item queued before
        // the destructor is still carried out.
        if (queue.empty())
            break;
        Item item = std::move(queue.front());
        queue.pop_front();
        const bool line = item.kind == Item::Kind::Line;
        if (line) {
            --queuedLines;
            // The line taken stays counted in Waiting while it is written outside the lock.
            lineInHand = 1;
        }
        // Every kind of item of a failed session is skipped, Close included; a new Start brings a
        // new session.
        const bool dropped = item.session == failedSession;
        working = true;
        // Medium calls run without the lock, so the owner's calls never wait for the medium.
        lock.unlock();
        std::optional<Failure> error;
        bool written = false;
        if (!dropped) {
            try {
                switch (item.kind) {
                case Item::Kind::Open:
                    file.reset();
                    fileSession = item.session;
                    file = item.fd >= 0 ? std::make_unique<TLogFile>(item.text, item.fd, std::move(item.sync), std::move(item.write))
                                        : std::make_unique<TLogFile>(item.text, std::move(item.sync), std::move(item.write));
                    for (const std::string& header : item.header)
                        file->WriteLine(header);
                    break;
                case Item::Kind::Line:
                    if (file && fileSession == item.session) {
                        file->WriteLine(item.text);
                        written = true;
                    }
                    break;
                case Item::Kind::Close:
                    // file is emptied before Close runs, so later lines of this session find no
                    // file.
                    if (file && fileSession == item.session)
                        std::exchange(file, nullptr)->Close();
                    break;
                }
            } catch (const EInOutError& e) {
                file.reset();
                // Any failure ends the file; a reader that went away is marked so the owner can
                // treat it as an end.
                error = Failure{e.what(), dynamic_cast<const EReaderGone*>(&e) != nullptr};
            }
        }
        lock.lock();
        working = false;
        lineInHand = 0;
        // Written restarts only once a new file opened, so it counts the lines of the last log
        // started.
        if (item.kind == Item::Kind::Open && !error)
            counts.Written = 0;
        // A line that was skipped, found no matching file or failed adds to Unwritten.
        if (line)
            ++(written ? counts.Written : counts.Unwritten);
        if (error)
            Failed(item.session, *error);
        // A drained queue clears behind, telling the owner, and wakes WaitUntilWritten; working is
        // already false, so its condition holds.
        if (queue.empty()) {
            if (behind) {
                behind = false;
                Notify();
            }
            idle.notify_all();
        }
    }
    lock.unlock();
    // A file still held when the loop ends is closed here; a failure then is dropped.
    if (file) {
        try {
            file->Close();
        } catch (const EInOutError&) {
            // The owner has gone; nobody is left to tell.
        }
    }
}

void TCsvLog::Shared::Failed(int session, const Failure& error)
{
    // Called with the lock held; marking the session makes Logging false and WriteReading refuse
    // its lines.
    failedSession = session;
    // The lines of the failed log still waiting will never reach it.
    for (auto it = queue.begin(); it != queue.end();) {
        // Only Line items go; Open and Close items of the session stay and are skipped when taken.
        if (it->session == session && it->kind == Item::Kind::Line) {
            ++counts.Unwritten;
            --queuedLines;
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    failure = error;
    Notify();
}

TCsvLog::TCsvLog() : FContext(std::make_unique<QObject>()), FShared(std::make_shared<Shared>())
{
    QObject* context = FContext.get();
    // notify posts through context's event loop, so FOnChange runs on the thread context belongs
    // to, the one that made the log.
    FShared->notify = [this, context] {
        QMetaObject::invokeMethod(context, [this] {
            if (FOnChange)
                FOnChange();
        }, Qt::QueuedConnection);
    };
    FThread = std::thread([shared = FShared] { shared->Run(); });
}

TCsvLog::~TCsvLog()
{
    Stop();
    {
        const std::lock_guard lock(FShared->mutex);
        // notify is cleared under the lock before end is set, so the thread posts nothing once the
        // log is being destroyed.
        FShared->notify = nullptr;
        FShared->end = true;
    }
    FShared->wake.notify_one();
    // Join only if the thread drains within kLastWait, with no wait at all after an earlier
    // timeout; otherwise it is detached and ends on its own.
    if (!FGaveUp && WaitUntilWritten(kLastWait))
        FThread.join();
    else
        FThread.detach();  // it keeps what it uses alive
}

std::string TCsvLog::HeaderLine(TDateTime now)
{
    return kHeaderStart + DateToStr(now);
}

std::string TCsvLog::DataLine(TDateTime now, const std::array<float, 4>& meters)
{
    std::string line = TimeToStr(now);
    for (const float value : meters) {
        // to_chars ignores the C locale, which the application sets from the user's.
        char text[64];
        // The largest float needs 39 integer digits plus sign, point and three decimals, so 64
        // chars always hold it; 0.9876f becomes 0.988.
        const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                          std::chars_format::fixed, 3);
        line += kSeparator;
        line.append(text, result.ptr);
    }
    return line;
}

bool TCsvLog::Logging() const
{
    if (!FStarted)
        return false;
    const std::lock_guard lock(FShared->mutex);
    return FShared->failedSession != FSession;
}

void TCsvLog::Start(const std::string& path, TDateTime now)
{
    StartLog(path, -1, now);
}

void TCsvLog::StartOn(int fd, const std::string& name, TDateTime now)
{
    StartLog(name, fd, now);
}

void TCsvLog::StartLog(const std::string& path, int fd, TDateTime now)
{
    // Stop queues the previous log's Close ahead of this Open, so its lines are written first; the
    // new session number keeps an earlier failure from blocking this log.
    Stop();
    FLogFileName = path;
    FStarted = true;
    Item open(Item::Kind::Open, ++FSession, path);
    open.fd = fd;
    open.header = {HeaderLine(now), kColumnLine};
    open.sync = FSyncFunction;
    open.write = FWriteFunction;
    {
        const std::lock_guard lock(FShared->mutex);
        FShared->queue.push_back(std::move(open));
    }
    FShared->wake.notify_one();
}

void TCsvLog::WriteReading(const std::array<float, 4>& meters, TDateTime now)
{
    if (!FStarted)
        return;
    std::string line = DataLine(now, meters);
    {
        Shared& shared = *FShared;
        const std::lock_guard lock(shared.mutex);
        // After a failure lines are dropped without being counted.
        if (shared.failedSession == FSession)
            return;
        // queuedLines excludes the line in hand; only the oldest Line item is removed: at 72000
        // waiting, the next line pushes out the first.
        if (static_cast<std::size_t>(shared.queuedLines) >= kRoom) {
            // No room: the oldest waiting line goes, and is counted.
            for (auto it = shared.queue.begin(); it != shared.queue.end(); ++it) {
                if (it->kind == Item::Kind::Line) {
                    shared.queue.erase(it);
                    --shared.queuedLines;
                    ++shared.counts.Unwritten;
                    break;
                }
            }
        }
        shared.queue.emplace_back(Item::Kind::Line, FSession, std::move(line));
        ++shared.queuedLines;
        // behind goes up once, with one notification, when 10 lines wait; Run lowers it when the
        // queue drains.
        if (!shared.behind && shared.Waiting() >= kBehind) {
            shared.behind = true;
            shared.Notify();
        }
    }
    FShared->wake.notify_one();
}

void TCsvLog::Stop()
{
    if (!FStarted)
        return;
    // Logging is false at once; the Close goes behind the lines already queued.
    FStarted = false;
    {
        const std::lock_guard lock(FShared->mutex);
        FShared->queue.emplace_back(Item::Kind::Close, FSession);
    }
    FShared->wake.notify_one();
}

bool TCsvLog::WaitUntilWritten(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(FShared->mutex);
    const bool done = FShared->idle.wait_for(lock, timeout, [this] { return FShared->queue.empty() && !FShared->working; });
    // A timeout is remembered, and the destructor then detaches at once.
    FGaveUp = !done;
    return done;
}

TCsvLog::Counts TCsvLog::Lines() const
{
    const std::lock_guard lock(FShared->mutex);
    Counts counts = FShared->counts;
    counts.Waiting = FShared->Waiting();
    return counts;
}

bool TCsvLog::Behind() const
{
    const std::lock_guard lock(FShared->mutex);
    return FShared->behind;
}

std::optional<TCsvLog::Failure> TCsvLog::TakeFailure()
{
    const std::lock_guard lock(FShared->mutex);
    return std::exchange(FShared->failure, std::nullopt);
}
