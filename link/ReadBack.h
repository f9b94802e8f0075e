// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "link/ConfigFields.h"
#include "link/ReceiveBuffers.h"

class ILinkPort;

// Reads each written setting back with a read-memory request of the written address and
// byte count, and compares what the controller holds with what was written. A setting that
// does not read back as written (or whose read-back is not answered) is written and read
// back once more; the outcome after that is final. One read-back goes at a time, one step
// per 100 ms tick; whoever owns this keeps the live poll paused while it is busy, and sends
// nothing else meanwhile but new writes.
//
// Runs on the user-interface thread, like the live poll and the configuration read it
// shares the receive buffers with.
class TReadBack {
public:
    TReadBack(ILinkPort& port, TReceiveBuffers& buffers);

    // Where the outcomes are shown; null for nowhere. Not owned.
    void SetFields(IConfigFields* fields) { FFields = fields; }

    // `data` has just been written at `address`; it is read back once `settleTicks` ticks
    // have passed without another write to the same address. A read-back under way starts
    // again, so the answer to this write never mixes with it.
    void Written(std::uint8_t address, std::span<const std::uint8_t> data, int settleTicks);
    bool Busy() const { return !FChecks.empty(); }
    // One step of the read-back at the front.
    void Tick();
    // Ends every read-back still to come with this outcome (wcNoAnswer, wcDropped).
    void Cancel(TWriteCheck::TOutcome outcome);

    // Ticks a read-back waits for its answer.
    static constexpr int kAnswerTicks = 5;

private:
    struct TCheck {
        std::uint8_t Address = 0;
        std::vector<std::uint8_t> Data;
        int SettleTicks = 1;
        int TicksLeft = 1;       // until the read request, or, once it is sent, for the answer
        bool Requested = false;  // the read request is out
        bool Repeated = false;   // written a second time
    };

    void Request(TCheck& check);
    // reply: the bytes the controller holds, or none when it did not answer.
    void Judge(TCheck& check, std::optional<std::vector<std::uint8_t>> reply);
    void Show(const TCheck& check, TWriteCheck::TOutcome outcome, std::vector<std::uint8_t> held = {});
    // The data of a whole, well-formed read reply of count bytes among those received.
    std::optional<std::vector<std::uint8_t>> HeldData(std::size_t count) const;

    ILinkPort& FPort;
    TReceiveBuffers& FBuffers;
    IConfigFields* FFields = nullptr;
    std::deque<TCheck> FChecks;
};
