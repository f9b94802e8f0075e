// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/_AbFlash.h"

#include <chrono>

#include "platform/framework/ApplicationErrors.h"

namespace {
// Shared by every widget thread. It is atomic because the user-interface thread sets it while
// timer threads read it in MustStop.
std::atomic<bool> gApplicationTerminating{false};
}

void TAbThread::SetApplicationTerminating(bool Value)
{
    gApplicationTerminating.store(Value);
}

bool TAbThread::ApplicationTerminating()
{
    return gApplicationTerminating.load();
}

TTimerThread::TTimerThread(TAbFlash* Owner) : tOwner(Owner) {}

TTimerThread::~TTimerThread()
{
    // Stop comes before WaitFor because a suspended thread only leaves its wait once MustStop
    // holds and it is notified. Without Stop, WaitFor would block for good.
    Stop();
    WaitFor();
}

void TTimerThread::Suspend()
{
    std::lock_guard lock(FMutex);
    FSuspended = true;
}

void TTimerThread::Resume()
{
    {
        std::lock_guard lock(FMutex);
        // The flag is cleared under the mutex so that Execute's wait predicate sees it. The
        // notification follows after the lock is released.
        FSuspended = false;
    }
    FWake.notify_all();
    Start();
}

bool TTimerThread::Suspended() const
{
    std::lock_guard lock(FMutex);
    return FSuspended;
}

void TTimerThread::Stop()
{
    {
        std::lock_guard lock(FMutex);
        // Terminating under the mutex means the thread cannot test MustStop and then start
        // blocking between the flag change and the notification.
        Terminate();
    }
    FWake.notify_all();
}

void TTimerThread::Replan()
{
    {
        std::lock_guard lock(FMutex);
        FReplan = true;
    }
    FWake.notify_all();
}

bool TTimerThread::MustStop() const
{
    return Terminated() || ApplicationTerminating() || tOwner.load() == nullptr;
}

void TTimerThread::Execute()
{
    for (;;) {
        {
            std::unique_lock lock(FMutex);
            // A suspended thread blocks here until it is resumed or must stop.
            FWake.wait(lock, [this] { return !FSuspended || MustStop(); });
            if (MustStop())
                return;
            const auto plan = tTicksToNext.load();
            // Without a plan, every interval is a tick. With interval 16 and a plan answering 3,
            // the sleep lasts 48 ms.
            const unsigned ticks = plan ? plan() : 1;
            // The flag is cleared before the sleep, so only a Replan that comes after the plan was
            // asked cuts the sleep short.
            FReplan = false;
            const auto woken = [this] { return MustStop() || FReplan; };
            if (ticks == 0)
                FWake.wait(lock, woken);
            else
                FWake.wait_for(lock, std::chrono::milliseconds(tInterval.load()) * ticks, woken);
            if (MustStop())
                return;
            // A suspend or replan during the sleep drops this tick. The loop then waits again or
            // asks the plan again.
            if (FSuspended || FReplan)
                continue;
        }
        // The owner is looked up on the user-interface thread: an owner that is going away
        // clears it before it waits for this thread.
        Synchronize([this] {
            if (TAbFlash* owner = tOwner.load())
                GuardedCall([owner] { owner->Timer(); });
        });
        // Checked again because Timer may have stopped the thread or the application may be
        // ending.
        if (MustStop())
            return;
    }
}

TAbFlash::TAbFlash(TComponent* AOwner) : TComponent(AOwner), FTimerThread(std::make_unique<TTimerThread>(this)) {}

TAbFlash::~TAbFlash()
{
    FEnabled = false;
    FOnTimer = nullptr;
    // The owner reference is cleared before the wait, so a Synchronize still pending finds no
    // owner.
    FTimerThread->tOwner.store(nullptr);
    FTimerThread->Stop();
    FTimerThread->WaitFor();
    FTimerThread.reset();
}

void TAbFlash::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TAbFlash::SetInterval(unsigned Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TAbFlash::SetThreadPriority(TThreadPriority Value)
{
    if (Value == FThreadPriority)
        return;
    FThreadPriority = Value;
    UpdateTimer();
}

void TAbFlash::SetOnTimer(TNotifyEvent Value)
{
    // Only assigning or clearing the handler changes whether the thread runs. Replacing one
    // handler with another keeps the current state.
    const bool wasAssigned = static_cast<bool>(FOnTimer);
    FOnTimer = std::move(Value);
    if (wasAssigned != static_cast<bool>(FOnTimer))
        UpdateTimer();
}

void TAbFlash::Timer()
{
    // Also guards a tick that was already handed over before the timer was disabled or began
    // destroying.
    if (FEnabled && !Destroying() && FOnTimer)
        FOnTimer(this);
}

void TAbFlash::UpdateTimer()
{
    // The thread is always suspended first and then resumed only if it should run. An interval of
    // 0 leaves it suspended, and the new interval is stored while the thread is idle.
    if (!FTimerThread->Suspended())
        FTimerThread->Suspend();
    FTimerThread->tInterval.store(FInterval);
    if (FInterval != 0 && FEnabled && FOnTimer) {
        FTimerThread->SetPriority(FThreadPriority);
        FTimerThread->Resume();
    }
}
