// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/sim/HexBytes.h"
#include "tests/sim/SerialEnd.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"
#include "tools/korvant-sim/Protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

using sim::Bytes;
namespace fs = std::filesystem;

namespace {

// The live request frame; its reply is kLiveLength bytes long.
const Bytes kLiveRequest = Hex("C0 04 26 15");
constexpr std::size_t kLiveLength = 17;

}  // namespace

// A stand-in with faults on a private configuration home, and the program's end of it.
class SimFaultInjection : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args)
    {
        FSim = std::make_unique<SimProcess>(args);
        FEnd = std::make_unique<SerialEnd>(FSim->DevicePath());
    }
    SimProcess& Sim() { return *FSim; }
    SerialEnd& End() { return *FEnd; }

    // Waits until the stand-in has taken in `requests` live requests.
    SimProcess::StatsMap SeenLiveRequests(long long requests)
    {
        // Waits for at least `requests` live requests, then checks for exactly that many, so a
        // request counted twice is caught as well.
        auto stats = Sim().WaitForStats([&](const auto& s) { return s.at("live_requests") >= requests; });
        EXPECT_EQ(stats.at("live_requests"), requests);
        return stats;
    }

    ScopedConfigHome FHome;
    std::unique_ptr<SimProcess> FSim;
    std::unique_ptr<SerialEnd> FEnd;
};

TEST_F(SimFaultInjection, ChecksumEveryNthCorruptsExactlyThoseReplies)
{
    // With every:2 the second and fourth live replies are corrupted, giving ".x.x".
    Start({"--fault", "checksum:every:2"});
    std::string marks;
    for (int i = 0; i < 4; ++i) {
        const Bytes reply = End().Ask(kLiveRequest, kLiveLength);
        ASSERT_EQ(reply.size(), kLiveLength);
        marks += sim::HasValidChecksum(reply) ? '.' : 'x';
    }
    EXPECT_EQ(marks, ".x.x");
    const auto stats = Sim().Stats();
    EXPECT_EQ(stats.at("live_valid"), 2);
    EXPECT_EQ(stats.at("live_corrupt"), 2);

    // The answer to a fault command lists the faults still set. Turning off checksum leaves none,
    // and the next reply is valid.
    EXPECT_EQ(Sim().Command("fault off checksum"), "ok faults none");
    EXPECT_TRUE(sim::HasValidChecksum(End().Ask(kLiveRequest, kLiveLength)));
    // checksum:1 corrupts every reply, so the very next one fails.
    EXPECT_EQ(Sim().Command("fault checksum:1"), "ok faults checksum:1");
    EXPECT_FALSE(sim::HasValidChecksum(End().Ask(kLiveRequest, kLiveLength)));
}

TEST_F(SimFaultInjection, RandomChecksumFaultsRepeatForTheSameSeed)
{
    const auto pattern = [this](const char* seed) {
        Start({"--seed", seed, "--fault", "checksum:0.5"});
        std::string marks;
        for (int i = 0; i < 24; ++i) {
            const Bytes reply = End().Ask(kLiveRequest, kLiveLength);
            EXPECT_EQ(reply.size(), kLiveLength);
            marks += sim::HasValidChecksum(reply) ? '.' : 'x';
        }
        const auto stats = Sim().Stats();
        EXPECT_EQ(stats.at("live_corrupt"), std::count(marks.begin(), marks.end(), 'x'));
        FEnd.reset();
        FSim.reset();
        return marks;
    };
    const std::string first = pattern("11");
    // The pattern must hold both marks, so a probability that behaved like 0 or 1 would fail here.
    EXPECT_NE(first.find('x'), std::string::npos);
    EXPECT_NE(first.find('.'), std::string::npos);
    // A second process with the same seed gives the same pattern.
    EXPECT_EQ(pattern("11"), first);
}

TEST_F(SimFaultInjection, SilenceAnswersNothingUntilTurnedOff)
{
    Start({"--fault", "silence"});
    End().Write(kLiveRequest);
    End().Write(sim::MakeFrame(0x62, Hex("10 02 0B B8")));  // still carried out, just not answered
    // Waiting on the write count shows that both requests were taken in, since the write was sent
    // last.
    const auto stats = Sim().WaitForStats([](const auto& s) { return s.at("write") >= 1; });
    EXPECT_EQ(stats.at("live_requests"), 1);
    // Both the live reply and the write's acknowledgement were withheld.
    EXPECT_EQ(stats.at("silenced"), 2);
    // Replies are written before the stats are answered, so any would be here already.
    EXPECT_TRUE(End().ReadNow().empty());
    // The memory holds the bytes that the silenced write carried.
    EXPECT_EQ(Sim().Command("peek 0x10 2"), "ok 0B B8");

    EXPECT_EQ(Sim().Command("fault off silence"), "ok faults none");
    EXPECT_TRUE(sim::HasValidChecksum(End().Ask(kLiveRequest, kLiveLength)));
    // The reply withheld during the silence was never counted as valid, so only this one is.
    EXPECT_EQ(Sim().Stats().at("live_valid"), 1);
}

TEST_F(SimFaultInjection, SplitSendsTheFirstPartNowAndTheRestLater)
{
    // A long delay, so the test can look in between without racing the second part.
    Start({"--fault", "split:3000"});
    // split:3000 sends the first 8 bytes at once and keeps the reply pending for three seconds.
    End().Write(kLiveRequest);
    const Bytes first = End().Read(8);
    ASSERT_EQ(first.size(), 8u);
    auto stats = Sim().Stats();
    EXPECT_EQ(stats.at("pending"), 1);
    EXPECT_EQ(stats.at("live_valid"), 0);  // not counted before the whole reply is out
    EXPECT_TRUE(End().ReadNow().empty());

    Bytes reply = first;
    // The remaining 9 bytes come later; 8 + 9 make the 17-byte reply.
    const Bytes rest = End().Read(9);
    reply.insert(reply.end(), rest.begin(), rest.end());
    ASSERT_EQ(reply.size(), kLiveLength);
    EXPECT_TRUE(sim::HasValidChecksum(reply));
    // Only once the last part is out does the reply count as valid and stop being pending.
    stats = Sim().Stats();
    EXPECT_EQ(stats.at("live_valid"), 1);
    EXPECT_EQ(stats.at("pending"), 0);
}

TEST_F(SimFaultInjection, GarbageFollowsEachReply)
{
    Start({"--fault", "garbage:5"});
    for (int i = 0; i < 2; ++i) {
        // Each reply is followed by 5 garbage bytes, so each ask reads 22 bytes and only the first
        // 17 form the frame.
        const Bytes bytes = End().Ask(kLiveRequest, kLiveLength + 5);
        ASSERT_EQ(bytes.size(), kLiveLength + 5);
        EXPECT_TRUE(sim::HasValidChecksum(std::span(bytes).first(kLiveLength)));
    }
    const auto stats = Sim().Stats();
    // Two replies with 5 garbage bytes each make 10.
    EXPECT_EQ(stats.at("garbage_bytes"), 10);
    EXPECT_EQ(stats.at("live_valid"), 2);
}

// The controller acknowledges a write it did not store as it is: the program can tell only
// by reading the memory back.
TEST_F(SimFaultInjection, IgnoredAndAlteredWritesAreAcknowledgedAllTheSame)
{
    // Memory at 0x10 starts as 03 20. The one ignored write is acknowledged, yet memory keeps 03
    // 20. After writes:alter the same write, which sends 03 E8, stores 03 E9 instead.
    Start({"--fault", "writes:ignore:1", "--poke", "0x10=0320"});
    const Bytes write = Hex("C0 08 62 10 02 03 E8 D8");
    const Bytes ack = Hex("C0 06 62 10 02 C5");
    const Bytes readBack = Hex("C0 06 60 10 02 C7");
    // The acknowledgement is the same whether or not the write was stored as sent.
    EXPECT_EQ(End().Ask(write, ack.size()), ack);
    EXPECT_EQ(Hex(End().Ask(readBack, 8)), "C0 08 60 10 02 03 20 A2") << "ignored";
    EXPECT_EQ(Sim().Command("fault writes:alter"), "ok faults writes:alter");
    EXPECT_EQ(End().Ask(write, ack.size()), ack);
    EXPECT_EQ(Hex(End().Ask(readBack, 8)), "C0 08 60 10 02 03 E9 D9") << "altered";
    // Both writes are counted as writes, ignored or not.
    EXPECT_EQ(Sim().Stats().at("write"), 2);
}

TEST_F(SimFaultInjection, SlowRepliesComeLater)
{
    Start({"--fault", "slow:3000"});
    End().Write(kLiveRequest);
    // The request is taken in, but with slow:3000 its reply is still pending and not yet counted.
    const auto stats = SeenLiveRequests(1);
    EXPECT_EQ(stats.at("pending"), 1);
    EXPECT_EQ(stats.at("live_valid"), 0);
    EXPECT_TRUE(End().ReadNow().empty());
    // The delayed reply arrives complete and valid, and only then is it counted.
    EXPECT_TRUE(sim::HasValidChecksum(End().Read(kLiveLength)));
    EXPECT_EQ(Sim().Stats().at("live_valid"), 1);
}

TEST_F(SimFaultInjection, HangupEndsTheDeviceAndReopenServesANewOne)
{
    // --com 7 makes a COM7 link in the port directory that points at the device.
    Start({"--com", "7"});
    const std::string link = FHome.PortDir() + "/COM7";
    const std::string oldPath = Sim().DevicePath();
    EXPECT_EQ(Sim().Command("hangup"), "ok hung up");
    EXPECT_TRUE(End().WaitForHangup());
    FEnd.reset();
    // After the hangup the old device is gone, but the link stays in place and "device" reports
    // none.
    EXPECT_FALSE(fs::exists(oldPath));
    EXPECT_TRUE(fs::is_symlink(link));  // left pointing nowhere, like an unplugged adapter
    EXPECT_EQ(Sim().Command("device"), "ok none");

    // reopen serves a new device and points the COM7 link at it.
    const std::string answer = Sim().Command("reopen");
    EXPECT_EQ(answer, "ok serving " + Sim().DevicePath() + " as COM7");
    EXPECT_EQ(fs::read_symlink(link).string(), Sim().DevicePath());
    SerialEnd again(Sim().DevicePath());
    EXPECT_TRUE(sim::HasValidChecksum(again.Ask(kLiveRequest, kLiveLength)));
    EXPECT_EQ(Sim().Stats().at("hangups"), 1);
}

// A pulled adapter plugged in again: the device comes back by itself under the same link,
// with "new" under another number than the one it had.
TEST_F(SimFaultInjection, HangupWithATimeComesBackByItselfUnderTheSameLink)
{
    Start({"--com", "7"});
    const std::string link = FHome.PortDir() + "/COM7";
    const std::string oldPath = Sim().DevicePath();
    // "new" brings the device back under a different path. The loop asks "device" every 10 ms for
    // up to 20 s until it stops saying none.
    EXPECT_EQ(Sim().Command("hangup 0.3 new"), "ok hung up, back in 0.3 s");
    EXPECT_TRUE(End().WaitForHangup());
    FEnd.reset();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string device;
    while ((device = Sim().Command("device")) == "ok none" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a pause between asks
    const std::string newPath = fs::read_symlink(link).string();
    EXPECT_EQ(device, "ok serving " + newPath + " as COM7");
    EXPECT_NE(newPath, oldPath);
    SerialEnd again(newPath);
    EXPECT_TRUE(sim::HasValidChecksum(again.Ask(kLiveRequest, kLiveLength)));
    EXPECT_EQ(Sim().Stats().at("hangups"), 1);
}

TEST_F(SimFaultInjection, ScheduledHangupHappensByItself)
{
    // Scheduled only once the device is open here, so it cannot beat the open.
    Start({});
    // The end is already open when the fault is set, because Start opens it. A 0.2 s hangup
    // therefore cannot come before the open.
    EXPECT_TRUE(Sim().Command("fault hangup:0.2").starts_with("ok faults hangup:"));
    EXPECT_TRUE(End().WaitForHangup());
    EXPECT_EQ(Sim().WaitForStats([](const auto& s) { return s.at("hangups") == 1; }).at("hangups"), 1);
}

TEST_F(SimFaultInjection, ExitOnHangupEndsTheStandInAndRemovesItsLink)
{
    // With --exit-on-hangup the hangup ends the process with code 0, and it removes its COM8 link.
    Start({"--com", "8", "--exit-on-hangup"});
    EXPECT_EQ(Sim().Command("hangup"), "ok hung up");
    EXPECT_TRUE(End().WaitForHangup());
    EXPECT_EQ(Sim().WaitForExit(), 0);
    EXPECT_FALSE(fs::is_symlink(FHome.PortDir() + "/COM8"));
}

TEST_F(SimFaultInjection, CombinedFaultsStillDeliverEveryByteInOrder)
{
    // The three requests are live, version and live. Each reply is split after 4 bytes, delayed
    // and followed by 3 garbage bytes.
    Start({"--fault", "split:50:4", "--fault", "slow:20", "--fault", "garbage:3"});
    // Three requests at once: their delayed, split replies must not interleave.
    End().Write(Bytes{0xC0, 0x04, 0x26, 0x15, 0xC0, 0x04, 0x24, 0x17, 0xC0, 0x04, 0x26, 0x15});
    // 17 + 3 + 5 + 3 + 17 + 3 = 48 bytes. The first live reply is at 0, the version reply at 20
    // and the second live reply at 28, each one followed by its garbage.
    const Bytes bytes = End().Read(3 * 3 + 2 * kLiveLength + 5);
    ASSERT_EQ(bytes.size(), 3 * 3 + 2 * kLiveLength + 5);
    const std::span all(bytes);
    EXPECT_TRUE(sim::HasValidChecksum(all.subspan(0, kLiveLength)));
    EXPECT_EQ(Hex(Bytes(bytes.begin() + 20, bytes.begin() + 25)), "C0 05 24 1C FA");
    EXPECT_TRUE(sim::HasValidChecksum(all.subspan(28, kLiveLength)));
    // Waiting until nothing is pending makes the counts final: 2 valid replies and 3 × 3 garbage
    // bytes.
    const auto stats = Sim().WaitForStats([](const auto& s) { return s.at("pending") == 0; });
    EXPECT_EQ(stats.at("live_valid"), 2);
    EXPECT_EQ(stats.at("garbage_bytes"), 9);
}
