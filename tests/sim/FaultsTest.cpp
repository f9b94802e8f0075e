// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/sim/HexBytes.h"
#include "tools/korvant-sim/Faults.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace sim;
using namespace std::chrono_literals;

namespace {

const Bytes kLive = Hex("C0 11 26 03 E8 03 52 04 D3 FF FF 00 00 00 00 DC 17");
const Bytes kWarmLive = Hex("C0 11 26 00 00 00 00 00 01 FF FF 00 01 00 00 FF 09");
const Bytes kVersion = Hex("C0 05 24 1C FA");

// Builds a shaper with the given seed and applies each fault text to it in list order, all at time
// `now`. ApplyFault throws std::invalid_argument on a bad text, so one bad entry ends the test
// instead of giving a shaper that is only partly set.
ReplyShaper With(std::initializer_list<const char*> texts, Clock::time_point now,
                 std::uint32_t seed = 1)
{
    ReplyShaper shaper(seed);
    for (const char* text : texts)
        ApplyFault(shaper.Faults(), text, now);
    return shaper;
}

// Puts the chunks' bytes back together in order, so a reply can be compared whole however a fault
// cut it up.
Bytes Joined(const std::vector<Chunk>& chunks)
{
    Bytes all;
    for (const Chunk& chunk : chunks)
        all.insert(all.end(), chunk.Data.begin(), chunk.Data.end());
    return all;
}

}  // namespace

TEST(SimReplyShaper, WithoutFaultsSendsTheReplyAtOnceAndTalliesIt)
{
    const auto now = Clock::now();
    ReplyShaper shaper(1);
    // With no faults the reply is one chunk, due at once, carrying the frame unchanged and tallied
    // by its kind.
    const auto live = shaper.Shape(RequestKind::Live, kLive, now);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].Due, now);
    EXPECT_EQ(live[0].Data, kLive);
    EXPECT_EQ(live[0].Counts, Tally::LiveValid);
    EXPECT_EQ(shaper.Shape(RequestKind::Live, kWarmLive, now)[0].Counts, Tally::LiveWarmup);
    // A version reply is tallied as None: the live tallies cover only live replies.
    EXPECT_EQ(shaper.Shape(RequestKind::Version, kVersion, now)[0].Counts, Tally::None);
}

TEST(SimReplyShaper, CorruptsEveryNthLiveReplyOnly)
{
    const auto now = Clock::now();
    // With every:3 the third and sixth live replies are corrupted.
    ReplyShaper shaper = With({"checksum:every:3"}, now);
    std::vector<Tally> tallies;
    for (int i = 0; i < 6; ++i) {
        const auto chunks = shaper.Shape(RequestKind::Live, kLive, now);
        // The tally rides on the last chunk of a reply, so back() is the one to read even where a
        // fault splits the reply.
        tallies.push_back(chunks.back().Counts);
        // The tally must agree with the bytes: a reply tallied LiveCorrupt fails the checksum and
        // one tallied LiveValid passes it.
        EXPECT_EQ(HasValidChecksum(Joined(chunks)), chunks.back().Counts == Tally::LiveValid);
        // A version reply in between neither is corrupted nor shifts the count.
        EXPECT_EQ(Joined(shaper.Shape(RequestKind::Version, kVersion, now)), kVersion);
    }
    // The interleaved version replies leave the count of live replies alone, so the pattern is
    // exactly two valid and then one corrupt, twice.
    const std::vector<Tally> expected{Tally::LiveValid,   Tally::LiveValid, Tally::LiveCorrupt,
                                      Tally::LiveValid,   Tally::LiveValid, Tally::LiveCorrupt};
    EXPECT_EQ(tallies, expected);
}

TEST(SimReplyShaper, RandomCorruptionFollowsProbabilityAndSeed)
{
    const auto now = Clock::now();
    // Marks 400 live replies from a fresh shaper with the given seed, 'x' for each corrupt one and
    // '.' for each other.
    const auto pattern = [now](const char* text, std::uint32_t seed) {
        ReplyShaper shaper = With({text}, now, seed);
        std::string marks;
        for (int i = 0; i < 400; ++i)
            marks += shaper.Shape(RequestKind::Live, kLive, now).back().Counts == Tally::LiveCorrupt ? 'x' : '.';
        return marks;
    };
    // Probability 0 corrupts no reply and probability 1 corrupts every one.
    EXPECT_EQ(pattern("checksum:0", 1), std::string(400, '.'));
    EXPECT_EQ(pattern("checksum:1", 1), std::string(400, 'x'));
    const std::string half = pattern("checksum:0.5", 3);
    // The same seed repeats the pattern exactly, and another seed gives a different one.
    EXPECT_EQ(half, pattern("checksum:0.5", 3));
    EXPECT_NE(half, pattern("checksum:0.5", 4));
    const auto corrupt = std::count(half.begin(), half.end(), 'x');
    // At 0.5 the expected count over 400 replies is 200. The bounds leave 60 either way, so a fair
    // generator stays inside them.
    EXPECT_GT(corrupt, 140);
    EXPECT_LT(corrupt, 260);
}

TEST(SimReplyShaper, SilenceWithholdsEverythingForItsDuration)
{
    const auto now = Clock::now();
    // silence:2 withholds replies for two seconds from `now`.
    ReplyShaper timed = With({"silence:2"}, now);
    EXPECT_TRUE(timed.Silent(now));
    // Inside the silence, Shape returns no chunks at all: the reply is dropped, not held back for
    // later.
    EXPECT_TRUE(timed.Shape(RequestKind::Version, kVersion, now + 1999ms).empty());
    // The silence ends at exactly now + 2s, so its end is not part of it.
    EXPECT_FALSE(timed.Silent(now + 2s));
    EXPECT_EQ(timed.Shape(RequestKind::Version, kVersion, now + 2s).size(), 1u);

    // Without a duration the silence lasts until it is cleared; a day later it still holds.
    ReplyShaper open = With({"silence"}, now);
    EXPECT_TRUE(open.Silent(now + 24h));
    ClearFault(open.Faults(), "silence");
    EXPECT_FALSE(open.Silent(now));
}

TEST(SimReplyShaper, SplitSendsTheRestLaterAndTalliesOnlyTheLastPart)
{
    const auto now = Clock::now();
    // Plain split sends 8 of the 17 bytes at once and the other 9 bytes 150 ms later. Only the
    // second part carries the live tally.
    ReplyShaper halves = With({"split"}, now);
    const auto chunks = halves.Shape(RequestKind::Live, kLive, now);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].Data.size(), 8u);
    EXPECT_EQ(chunks[0].Due, now);
    EXPECT_EQ(chunks[0].Counts, Tally::None);
    EXPECT_EQ(chunks[1].Due, now + 150ms);
    EXPECT_EQ(chunks[1].Counts, Tally::LiveValid);
    EXPECT_EQ(Joined(chunks), kLive);

    // split:40:3 gives a first part of 3 bytes and a delay of 40 ms.
    ReplyShaper early = With({"split:40:3"}, now);
    const auto three = early.Shape(RequestKind::Live, kLive, now);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].Data.size(), 3u);
    EXPECT_EQ(three[1].Due, now + 40ms);
}

TEST(SimReplyShaper, SlowSplitAndGarbageCombineInOrder)
{
    const auto now = Clock::now();
    // slow:300 holds the reply back, so the first part is due at +300 ms. split:100 puts the rest
    // 100 ms after that, at +400 ms. garbage:5 adds a third chunk of 5 bytes, due with the last
    // part and tallied Garbage.
    ReplyShaper shaper = With({"slow:300", "split:100", "garbage:5"}, now);
    const auto chunks = shaper.Shape(RequestKind::Live, kLive, now);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].Due, now + 300ms);
    EXPECT_EQ(chunks[1].Due, now + 400ms);
    EXPECT_EQ(chunks[2].Due, now + 400ms);
    EXPECT_EQ(chunks[2].Data.size(), 5u);
    EXPECT_EQ(chunks[2].Counts, Tally::Garbage);
    const Bytes all = Joined(chunks);
    // The garbage comes after the reply, so the first 17 joined bytes are still the unchanged live
    // frame.
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 17), kLive);
}

TEST(SimFaultSettings, DescriptionReadsBackAsTheSameSettings)
{
    const auto now = Clock::now();
    FaultSettings faults;
    for (const char* text : {"checksum:every:4", "split:120:5", "garbage:3", "slow:50", "writes:alter:2"})
        ApplyFault(faults, text, now);
    // DescribeFaults writes the settings out as fault texts separated by spaces. For these
    // settings that is the same list of texts that was applied.
    const std::string text = DescribeFaults(faults, now);
    EXPECT_EQ(text, "checksum:every:4 split:120:5 garbage:3 slow:50 writes:alter:2");

    // Clearing "all" empties the settings, and empty settings are described as "none".
    ClearFault(faults, "all");
    EXPECT_EQ(DescribeFaults(faults, now), "none");
}

class SimFaultTextErrors : public ::testing::TestWithParam<const char*> {};

TEST_P(SimFaultTextErrors, AreRejectedAndLeaveNothingHalfSet)
{
    FaultSettings faults;
    // Each bad text throws std::invalid_argument. The next check proves that the throw left the
    // settings untouched rather than half set.
    EXPECT_THROW(ApplyFault(faults, GetParam(), Clock::now()), std::invalid_argument);
    EXPECT_EQ(DescribeFaults(faults, Clock::now()), "none");
}

// The bad texts cover an empty text, an unknown name, a missing or non-numeric argument, a
// probability outside 0 to 1, a zero count, a negative duration, a fractional value where slow
// takes none, and an unknown sub-word.
INSTANTIATE_TEST_SUITE_P(Texts, SimFaultTextErrors,
                         ::testing::Values("", "boom", "checksum", "checksum:1.5", "checksum:-0.1",
                                           "checksum:every:0", "checksum:each:3", "silence:x",
                                           "silence:-1", "split:abc", "split:100:0", "garbage",
                                           "garbage:-2", "slow", "slow:1.5", "hangup", "hangup:-1", "writes",
                                           "writes:keep", "writes:ignore:0", "writes:alter:x"));

namespace {

// column: faults, frames written one after the other, what each stores in turn (hex; the
// frame's checksum is recomputed so the frame stays a valid one)
struct WriteFaultCase {
    // The fault text, or nullptr for none.
    const char* fault;
    // The hex of the two data bytes that each write in turn ends up with, in order.
    std::vector<const char*> stored;
};

}  // namespace

// Two writes of 2 bytes at 0x10 (1000, then 1001) into a memory holding 03 20 there.
TEST(SimWriteFaults, ChangeWhatAWriteStoresForAsManyWritesAsAsked)
{
    // ignore keeps the 03 20 already in memory, and alter stores one more than was sent (03E8
    // becomes 03E9, 03E9 becomes 03EA). With a count of 1 only the first write is changed, and the
    // second stores what it sent.
    const WriteFaultCase cases[] = {
        // fault               what the two writes store
        {nullptr, {"03E8", "03E9"}},
        {"writes:ignore", {"0320", "0320"}},
        {"writes:ignore:1", {"0320", "03E9"}},
        {"writes:alter", {"03E9", "03EA"}},
        {"writes:alter:1", {"03E9", "03E9"}},
    };
    for (const WriteFaultCase& c : cases) {
        FaultSettings faults;
        if (c.fault)
            ApplyFault(faults, c.fault, Clock::now());
        // Memory is zeroed first, so only the two bytes at 0x10 hold anything.
        MemoryImage memory{};
        memory[0x10] = 0x03;
        memory[0x11] = 0x20;
        // The low data byte is counted up, so the first write sends 03 E8 and the second 03 E9.
        std::uint8_t low = 0xE8;
        for (const char* expected : c.stored) {
            // The frame's data are the address 0x10, a count of 2 and the two bytes to store.
            const Bytes sent = MakeFrame(kWriteMemory, Bytes{0x10, 0x02, 0x03, low++});
            // `taken` is the frame as the fault lets it take effect: the same length, with a valid
            // checksum. Its data bytes sit at offsets 5 and 6, after the 5 header bytes.
            const Bytes taken = FaultyWrite(faults, sent, memory);
            ASSERT_EQ(taken.size(), sent.size());
            EXPECT_TRUE(HasValidChecksum(taken)) << (c.fault ? c.fault : "none");
            EXPECT_EQ(Bytes(taken.begin() + 5, taken.begin() + 7), Hex(expected)) << (c.fault ? c.fault : "none");
        }
        const std::string left = DescribeFaults(faults, Clock::now());
        // A fault limited to one write has used itself up after the first write and leaves "none".
        // A fault without a count is still set after both writes.
        EXPECT_EQ(left, c.fault && !std::string(c.fault).ends_with(":1") ? c.fault : "none");
    }
}
