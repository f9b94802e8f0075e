// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/ReadBack.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "link/Protocol.h"
#include "serial/LinkPort.h"

TReadBack::TReadBack(ILinkPort& port, TReceiveBuffers& buffers) : FPort(port), FBuffers(buffers)
{
}

void TReadBack::Written(std::uint8_t address, std::span<const std::uint8_t> data, int settleTicks)
{
    // The controller's answer to the write is read and dropped.
    FBuffers.RxTarget = TReceiveBuffers::rtNone;
    // A read request already out is taken back, since its reply would arrive among the write's
    // answer; the front check settles again for its own SettleTicks.
    if (!FChecks.empty() && FChecks.front().Requested) {
        FChecks.front().Requested = false;
        FChecks.front().TicksLeft = FChecks.front().SettleTicks;
    }
    TCheck check{address, std::vector<std::uint8_t>(data.begin(), data.end()), settleTicks, settleTicks};
    // A pending check of the same address is replaced in place, keeping its queue position but
    // restarting with Repeated cleared, so quick writes to one address give one read-back of the
    // last data.
    const auto same = std::find_if(FChecks.begin(), FChecks.end(), [&](const TCheck& c) { return c.Address == address; });
    if (same != FChecks.end())
        *same = check;
    else
        FChecks.push_back(check);
    Show(check, TWriteCheck::wcChecking);
}

void TReadBack::Tick()
{
    if (FChecks.empty())
        return;
    TCheck& check = FChecks.front();
    // Before the request, TicksLeft counts the settle down: with settleTicks 3 the read request
    // goes out on the third tick, with 1 or less on the first.
    if (!check.Requested) {
        if (--check.TicksLeft <= 0)
            Request(check);
        return;
    }
    // A reply is looked for before the countdown, so one arriving on the last of the kAnswerTicks
    // ticks still counts.
    if (const auto held = HeldData(check.Data.size()))
        Judge(check, *held);
    else if (--check.TicksLeft <= 0)
        Judge(check, std::nullopt);
}

std::optional<std::vector<std::uint8_t>> TReadBack::HeldData(std::size_t count) const
{
    // Whatever came ahead of the reply (the write's own answer on a slow link, a stray
    // byte) is passed over: only a whole read reply of the asked length says what is held.
    const int received = FBuffers.RxTarget == TReceiveBuffers::rtReadBack ? FBuffers.RxIndex - 1 : 0;
    const std::span<const std::uint8_t> bytes(FBuffers.ReadBackArray.data(), static_cast<std::size_t>(received));
    // Header, data and checksum: two data bytes make an 8-byte reply whose length byte must read
    // 8; the 20-byte ReadBackArray fits at most 14 data bytes.
    const std::size_t length = protocol::kReadReplyData + count + 1;
    for (std::size_t at = 0; at + length <= bytes.size(); ++at) {
        const auto frame = bytes.subspan(at, length);
        if (frame[0] == protocol::kStartByte && frame[1] == length && frame[2] == protocol::kCmdReadMemory &&
            protocol::Checksum(frame.first(length - 1)) == frame[length - 1])
            return std::vector<std::uint8_t>(frame.begin() + protocol::kReadReplyData, frame.end() - 1);
    }
    return std::nullopt;
}

void TReadBack::Request(TCheck& check)
{
    FPort.WriteFrame(protocol::ReadMemoryFrame(check.Address, static_cast<std::uint8_t>(check.Data.size())));
    // Clearing and rewinding to position 1 leaves only bytes that arrive after this request to be
    // searched.
    FBuffers.ReadBackArray.fill(0);
    FBuffers.RxIndex = 1;
    FBuffers.RxTarget = TReceiveBuffers::rtReadBack;
    check.Requested = true;
    check.TicksLeft = kAnswerTicks;
}

void TReadBack::Judge(TCheck& check, std::optional<std::vector<std::uint8_t>> reply)
{
    FBuffers.RxTarget = TReceiveBuffers::rtNone;
    const bool answered = reply.has_value();
    std::vector<std::uint8_t> held = std::move(reply).value_or(std::vector<std::uint8_t>{});
    if (answered && held == check.Data) {
        // check is the front element, so it is copied before pop_front destroys it.
        const TCheck done = check;
        FChecks.pop_front();
        Show(done, TWriteCheck::wcConfirmed, std::move(held));
        return;
    }
    if (!check.Repeated) {
        // Once more, as written: a frame lost or garbled on the line is not the last word.
        check.Repeated = true;
        // It stays at the front and settles again; no outcome is shown yet.
        check.Requested = false;
        check.TicksLeft = check.SettleTicks;
        FPort.WriteFrame(protocol::WriteMemoryFrame(check.Address, check.Data));
        return;
    }
    // Final: a reply with other bytes is not confirmed and shows them; no reply leaves held empty.
    const TCheck done = check;
    FChecks.pop_front();
    Show(done, answered ? TWriteCheck::wcNotConfirmed : TWriteCheck::wcNoAnswer, std::move(held));
}

void TReadBack::Cancel(TWriteCheck::TOutcome outcome)
{
    if (FChecks.empty())
        return;
    FBuffers.RxTarget = TReceiveBuffers::rtNone;
    // The queue is emptied before any outcome is shown, so Busy() is already false and the loop
    // runs over its own copy.
    const std::deque<TCheck> checks = std::exchange(FChecks, {});
    for (const TCheck& check : checks)
        Show(check, outcome);
}

void TReadBack::Show(const TCheck& check, TWriteCheck::TOutcome outcome, std::vector<std::uint8_t> held)
{
    if (FFields)
        FFields->ShowWriteCheck(TWriteCheck{check.Address, outcome, check.Data, std::move(held), check.Repeated});
}
