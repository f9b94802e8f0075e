// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/AbFlashT.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <vector>

#include <QCoreApplication>

namespace {

struct FlashClient {
    TGraphicControl* Control;
    std::int64_t Kind;
    bool LastState;
};

// The process-wide flash state: the counter, the registered controls and the timer. The
// timer's thread sleeps until the next tick that flips a bit some control follows and
// hands over only that one: a control blinking at 2 Hz costs four wake-ups and hand-overs
// a second, not sixty, and none while nothing blinks; its messages come at the very ticks
// they would if every tick came over. So the thread reads the counter, and the followed
// bits and the ticks it has let pass since its last hand-over are kept for it; those three
// are atomics, the rest is the user-interface thread's alone.
struct FlashState {
    std::atomic<std::uint32_t> Tick{0};
    std::atomic<std::uint32_t> FollowedBits{0};
    std::atomic<std::uint32_t> CountedTicks{0};
    std::vector<FlashClient> Clients;
    std::unique_ptr<TAbFlashTimer> Timer;
    bool PostRoutineAdded = false;
};

FlashState& State()
{
    static FlashState state;
    return state;
}

bool ApplicationDestroying()
{
    return TAbThread::ApplicationTerminating() || QCoreApplication::closingDown();
}

void UpdateFollowedBits()
{
    FlashState& s = State();
    std::uint32_t bits = 0;
    for (const FlashClient& c : s.Clients) {
        if (c.Kind >= 0 && c.Kind < 32)
            bits |= 1u << c.Kind;
    }
    if (s.FollowedBits.exchange(bits) != bits && s.Timer)
        s.Timer->Replan();
}

// On the timer's thread: the ticks until the next one that flips a followed bit (the
// lowest followed bit flips first), counted now; 0 when no bit is followed.
unsigned FlashTicksToNext()
{
    FlashState& s = State();
    const std::uint32_t bits = s.FollowedBits.load();
    if (bits == 0)
        return 0;
    const std::uint32_t period = 1u << std::countr_zero(bits);
    const std::uint32_t tick = s.Tick.load() + s.CountedTicks.load();
    const std::uint32_t ticks = period - (tick & (period - 1));
    s.CountedTicks.fetch_add(ticks);
    return ticks;
}

// Advances the counter by the given ticks and messages every control whose bit flipped.
void AdvanceFlashTick(std::uint32_t ticks)
{
    FlashState& s = State();
    s.Tick.store(s.Tick.load() + ticks);  // wraps from 4294967295 to 0
    const std::uint32_t tick = s.Tick.load();
    const size_t count = s.Clients.size();
    for (size_t i = 0; i < count; ++i) {
        // A notified control may leave the list (or the application may be ending).
        if (ApplicationDestroying() || i >= s.Clients.size())
            break;
        try {
            FlashClient& client = s.Clients[i];
            const bool bit = client.Kind >= 0 && client.Kind < 32 && ((tick >> client.Kind) & 1u) != 0;
            if (bit != client.LastState) {
                client.LastState = bit;
                client.Control->Perform(WM_FLASH, static_cast<std::intptr_t>(tick), bit ? 1 : 0);
            }
        } catch (...) {
            // One control's failure must not stop the others from blinking.
        }
    }
}

void OnApplicationShutdown()
{
    TAbThread::SetApplicationTerminating(true);
    ShutdownFlashTimer();
}

}  // namespace

TAbFlashTimer::TAbFlashTimer(TComponent* AOwner) : TAbFlash(AOwner)
{
    SetTickPlan(FlashTicksToNext);
    // The ticks the thread counted, this one among them.
    SetOnTimer([](TObject*) { AdvanceFlashTick(std::max<std::uint32_t>(1, State().CountedTicks.exchange(0))); });
}

void TAbFlashTimer::Notification(TComponent* AComponent, TOperation Operation)
{
    TAbFlash::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    auto& clients = State().Clients;
    std::erase_if(clients, [AComponent](const FlashClient& c) { return static_cast<TComponent*>(c.Control) == AComponent; });
    UpdateFollowedBits();
}

void AddFlashControl(TGraphicControl* Control, std::int64_t Kind)
{
    if (!Control)
        return;
    FlashState& s = State();
    const auto it = std::find_if(s.Clients.begin(), s.Clients.end(),
                                 [Control](const FlashClient& c) { return c.Control == Control; });
    if (it != s.Clients.end()) {
        it->Kind = Kind;
    } else {
        s.Clients.push_back({Control, Kind, false});
        if (s.Clients.capacity() - s.Clients.size() < 2)
            s.Clients.reserve(s.Clients.size() + 10);
    }
    if (!s.Clients.empty() && !s.Timer) {
        s.Timer = std::make_unique<TAbFlashTimer>(nullptr);
        if (!s.PostRoutineAdded && QCoreApplication::instance()) {
            // Stop the thread while the user-interface thread can still serve its hand-overs.
            qAddPostRoutine(OnApplicationShutdown);
            s.PostRoutineAdded = true;
        }
    }
    UpdateFollowedBits();
    if (s.Timer)
        s.Timer->FreeNotification(Control);
}

void RemoveFlashControl(TGraphicControl* Control)
{
    FlashState& s = State();
    const auto it = std::find_if(s.Clients.begin(), s.Clients.end(),
                                 [Control](const FlashClient& c) { return c.Control == Control; });
    if (it == s.Clients.end())
        return;
    s.Clients.erase(it);
    UpdateFollowedBits();
    if (s.Timer && Control)
        s.Timer->RemoveFreeNotification(Control);
    if (s.Clients.empty() && ApplicationDestroying())
        ShutdownFlashTimer();
}

void FlashTimerTick()
{
    AdvanceFlashTick(1);
}

std::uint32_t FlashTick()
{
    return State().Tick.load();
}

void SetFlashTick(std::uint32_t Value)
{
    State().Tick.store(Value);
}

int FlashClientCount()
{
    return static_cast<int>(State().Clients.size());
}

bool FlashClientRegistered(const TGraphicControl* Control, std::int64_t* Kind)
{
    for (const FlashClient& c : State().Clients)
        if (c.Control == Control) {
            if (Kind)
                *Kind = c.Kind;
            return true;
        }
    return false;
}

TAbFlashTimer* FlashTimer()
{
    return State().Timer.get();
}

void ShutdownFlashTimer()
{
    State().Timer.reset();
}
