// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/korvant-sim/Faults.h"

#include "tools/korvant-sim/Parsing.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

// Converts a seconds argument to a Clock duration, keeping fractions: "2.5" gives two and a half
// seconds. Values below 0 or above 1000000 throw.
Clock::duration Seconds(std::string_view text, std::string_view what)
{
    const double seconds = ParseNumber(text, what);
    if (seconds < 0 || seconds > 1e6)
        throw std::invalid_argument(std::string(what) + " must be from 0 to 1000000 seconds");
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The part count includes the kind itself: "garbage" alone has one part against a low of 2, so it
// throws with the usage text.
void NeedParts(const std::vector<std::string_view>& parts, std::size_t low, std::size_t high,
               std::string_view usage)
{
    if (parts.size() < low || parts.size() > high)
        throw std::invalid_argument("fault syntax: " + std::string(usage));
}

// Prints the remaining seconds in the stream's default format, such as 1.5. A deadline already
// passed prints 0, never a negative value.
std::string SecondsLeft(Clock::time_point until, Clock::time_point now)
{
    std::ostringstream out;
    out << std::chrono::duration<double>(std::max(until - now, Clock::duration::zero())).count();
    return out.str();
}

}  // namespace

// Overwrites only the fields of the named kind and leaves the other faults in force. In each
// branch the values are parsed and range-checked before any field is written.
void ApplyFault(FaultSettings& faults, std::string_view text, Clock::time_point now)
{
    const auto parts = SplitColons(text);
    const std::string_view kind = parts[0];
    if (kind == "checksum") {
        NeedParts(parts, 2, 3, "checksum:P or checksum:every:N");
        if (parts.size() == 3) {
            if (parts[1] != "every")
                throw std::invalid_argument("fault syntax: checksum:P or checksum:every:N");
            // The two checksum modes exclude each other, because setting one zeroes the other. For
            // example, "checksum:every:5" after "checksum:0.1" leaves only every fifth live reply
            // corrupted.
            faults.ChecksumEvery = static_cast<unsigned>(ParseCount(parts[2], "checksum every", 1, 1000000));
            faults.ChecksumProbability = 0;
        } else {
            const double p = ParseNumber(parts[1], "checksum probability");
            if (p < 0 || p > 1)
                throw std::invalid_argument("checksum probability must be from 0 to 1");
            faults.ChecksumProbability = p;
            faults.ChecksumEvery = 0;
        }
    } else if (kind == "silence") {
        NeedParts(parts, 1, 2, "silence or silence:SECONDS");
        std::optional<Clock::time_point> until;
        if (parts.size() == 2)
            until = now + Seconds(parts[1], "silence");
        faults.Silent = true;
        faults.SilentUntil = until;
    } else if (kind == "split") {
        NeedParts(parts, 1, 3, "split[:MS[:BYTES]]");
        // The delay defaults to 150 ms and SplitAt to 0, which means half. "split:0" still cuts
        // each reply in two, but both parts fall due together.
        const Milliseconds delay(parts.size() >= 2 ? ParseCount(parts[1], "split delay", 0, 60000) : 150);
        faults.SplitAt = parts.size() == 3 ? ParseCount(parts[2], "split bytes", 1, 254) : 0;
        faults.SplitDelay = delay;
    } else if (kind == "garbage") {
        NeedParts(parts, 2, 2, "garbage:N");
        faults.Garbage = ParseCount(parts[1], "garbage bytes", 0, 4096);
    } else if (kind == "slow") {
        NeedParts(parts, 2, 2, "slow:MS");
        faults.Slow = Milliseconds(ParseCount(parts[1], "slow delay", 0, 60000));
    } else if (kind == "hangup") {
        NeedParts(parts, 2, 2, "hangup:SECONDS");
        // Stored as an absolute deadline that the simulator's timers act on once it passes.
        faults.HangupAt = now + Seconds(parts[1], "hangup");
    } else if (kind == "writes") {
        NeedParts(parts, 2, 3, "writes:ignore[:N] or writes:alter[:N]");
        if (parts[1] != "ignore" && parts[1] != "alter")
            throw std::invalid_argument("fault syntax: writes:ignore[:N] or writes:alter[:N]");
        const unsigned left =
            parts.size() == 3 ? static_cast<unsigned>(ParseCount(parts[2], "writes count", 1, 1000000)) : 0;
        faults.Writes = parts[1] == "ignore" ? WriteFault::Ignore : WriteFault::Alter;
        faults.WritesLeft = left;
    } else {
        throw std::invalid_argument("unknown fault '" + std::string(kind) +
                                    "' (checksum, silence, split, garbage, slow, hangup or writes)");
    }
}

void ClearFault(FaultSettings& faults, std::string_view kind)
{
    if (kind == "all") {
        // Default-constructed settings have every fault off.
        faults = FaultSettings{};
    } else if (kind == "checksum") {
        faults.ChecksumProbability = 0;
        faults.ChecksumEvery = 0;
    } else if (kind == "silence") {
        faults.Silent = false;
        faults.SilentUntil.reset();
    } else if (kind == "split") {
        // An empty SplitDelay is what marks split as off. SplitAt alone has no effect.
        faults.SplitDelay.reset();
        faults.SplitAt = 0;
    } else if (kind == "garbage") {
        faults.Garbage = 0;
    } else if (kind == "slow") {
        faults.Slow = Milliseconds(0);
    } else if (kind == "hangup") {
        faults.HangupAt.reset();
    } else if (kind == "writes") {
        faults.Writes = WriteFault::None;
        faults.WritesLeft = 0;
    } else {
        throw std::invalid_argument("unknown fault '" + std::string(kind) +
                                    "' (checksum, silence, split, garbage, slow, hangup, writes or all)");
    }
}

std::string DescribeFaults(const FaultSettings& faults, Clock::time_point now)
{
    std::ostringstream out;
    // every:N is checked first, though ApplyFault never leaves both checksum modes set.
    if (faults.ChecksumEvery > 0)
        out << " checksum:every:" << faults.ChecksumEvery;
    else if (faults.ChecksumProbability > 0)
        out << " checksum:" << faults.ChecksumProbability;
    if (faults.Silent) {
        out << " silence";
        if (faults.SilentUntil)
            out << ':' << SecondsLeft(*faults.SilentUntil, now);
    }
    if (faults.SplitDelay) {
        out << " split:" << faults.SplitDelay->count();
        if (faults.SplitAt > 0)
            out << ':' << faults.SplitAt;
    }
    if (faults.Garbage > 0)
        out << " garbage:" << faults.Garbage;
    if (faults.Slow.count() > 0)
        out << " slow:" << faults.Slow.count();
    if (faults.HangupAt)
        out << " hangup:" << SecondsLeft(*faults.HangupAt, now);
    if (faults.Writes != WriteFault::None) {
        out << (faults.Writes == WriteFault::Ignore ? " writes:ignore" : " writes:alter");
        if (faults.WritesLeft > 0)
            out << ':' << faults.WritesLeft;
    }
    const std::string text = out.str();
    return text.empty() ? "none" : text.substr(1);
}

// The frame is returned untouched unless a write fault is on and its size matches its count byte:
// 6 plus count, with at least one data byte. For example, a count of 3 needs 9 bytes.
Bytes FaultyWrite(FaultSettings& faults, Bytes frame, const MemoryImage& memory)
{
    // C0, length, 62, address, count, the data, checksum
    if (faults.Writes == WriteFault::None || frame.size() < 7 || frame.size() != 6u + frame[4])
        return frame;
    const std::uint8_t address = frame[3];
    const std::size_t count = frame[4];
    if (faults.Writes == WriteFault::Ignore) {
        for (std::size_t i = 0; i < count; ++i)
            frame[5 + i] = memory[(address + i) % memory.size()];
    } else {
        // Data starts at offset 5, so frame[4 + count] is the last data byte. It grows by one, and
        // 255 wraps to 0.
        ++frame[4 + count];
    }
    // Recomputing the checksum over every byte before it keeps the changed frame's checksum
    // matching.
    frame.back() = Checksum(std::span(frame).first(frame.size() - 1));
    // A limited fault counts down. writes:alter:2 alters two writes; the second brings WritesLeft
    // to 0 and switches the fault off.
    if (faults.WritesLeft > 0 && --faults.WritesLeft == 0)
        faults.Writes = WriteFault::None;
    return frame;
}

bool ReplyShaper::Silent(Clock::time_point now) const
{
    // A timed silence ends by itself once now reaches SilentUntil. Silent stays set, though, and
    // DescribeFaults still lists it with 0 seconds left.
    return FFaults.Silent && (!FFaults.SilentUntil || now < *FFaults.SilentUntil);
}

// Only live replies are corrupted and tallied; other kinds carry Tally::None. The tally rides on
// the last chunk, so it counts only once the whole reply has been written.
std::vector<Chunk> ReplyShaper::Shape(RequestKind kind, Bytes reply, Clock::time_point now)
{
    if (Silent(now) || reply.empty())
        return {};

    Tally counts = Tally::None;
    if (kind == RequestKind::Live) {
        // Only live replies that get this far are counted, so silenced ones do not advance
        // every:N. every:3 corrupts the 3rd, 6th, 9th and so on.
        ++FLiveReplies;
        bool corrupt = false;
        // A draw ranges from 0 to 4294967295, so comparing it against P times 4294967296 succeeds
        // with chance P. For P 0.25 the draw must be below 1073741824, and P 1 always corrupts.
        if (FFaults.ChecksumEvery > 0)
            corrupt = FLiveReplies % FFaults.ChecksumEvery == 0;
        else if (FFaults.ChecksumProbability > 0)
            // Uses the raw generator output so the draw is the same on every library.
            corrupt = static_cast<double>(FRandom()) < FFaults.ChecksumProbability * 4294967296.0;
        if (corrupt)
            reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
        counts = corrupt ? Tally::LiveCorrupt
                 : reply.size() > 12 && reply[12] == 1 ? Tally::LiveWarmup
                                                       : Tally::LiveValid;
    }

    std::vector<Chunk> chunks;
    // slow moves the first chunk later. The split delay and any garbage are then measured from
    // that time.
    const Clock::time_point due = now + FFaults.Slow;
    if (FFaults.SplitDelay && reply.size() > 1) {
        // The cut always lies inside the reply, so neither part is empty. A 20-byte reply splits
        // 10/10 by default, and SplitAt 30 clamps to 19, leaving 1 byte in the second part.
        const std::size_t at = FFaults.SplitAt > 0 ? std::min(FFaults.SplitAt, reply.size() - 1)
                                                   : reply.size() / 2;
        const auto cut = reply.begin() + static_cast<std::ptrdiff_t>(at);
        chunks.push_back({due, Bytes(reply.begin(), cut), Tally::None});
        chunks.push_back({due + *FFaults.SplitDelay, Bytes(cut, reply.end()), counts});
    } else {
        chunks.push_back({due, std::move(reply), counts});
    }
    if (FFaults.Garbage > 0) {
        Bytes garbage(FFaults.Garbage);
        for (auto& byte : garbage)
            byte = static_cast<std::uint8_t>(FRandom() >> 24);
        // Garbage is due with the last reply chunk, so it follows the reply's final part and is
        // tallied as bytes of its own.
        chunks.push_back({chunks.back().Due, std::move(garbage), Tally::Garbage});
    }
    return chunks;
}

}  // namespace sim
