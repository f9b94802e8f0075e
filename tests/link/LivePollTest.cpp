// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The acquisition cycle through a real pseudo-terminal: the test plays the controller on
// the master side (or korvant-sim does), calls the link's live tick itself and watches what
// the displays and the other outlets are given.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "link/ControllerLink.h"
#include "link/LivePoll.h"
#include "link/Protocol.h"
#include "serial/VaComm.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"

using namespace std::chrono_literals;

namespace {

// The main window's displays and log as the link reaches them, recorded.
struct RecordingDisplays : ILinkView {
    // Index 0 is never written; channels use 1 to 4, and the 0.5 starting values let a test tell
    // an untouched display from one the link wrote.
    std::array<float, 5> meters{0, 0.5f, 0.5f, 0.5f, 0.5f};
    std::array<float, 5> readouts{0, 0.5f, 0.5f, 0.5f, 0.5f};
    float volts = 0;
    bool onlineLed = false;
    bool warmupLed = false;
    bool logging = true;
    std::vector<std::array<float, 4>> log;
    // Each display update adds 9, one per write: four meters, four readouts and the voltage. Tests
    // compare it to zero, or to an earlier value, to prove nothing reached the displays.
    int displayWrites = 0;

    void SetOnlineLed(bool on) override { onlineLed = on; }
    // Called instead of ShowReading for a warm-up reply, so every channel shows 1.0 and the
    // warm-up lamp is lit.
    void ShowWarmup(float v) override
    {
        for (size_t c = 1; c <= 4; ++c)
            meters[c] = readouts[c] = 1.0f;
        volts = v;
        warmupLed = true;
        displayWrites += 9;
    }
    void SetTimer1Enabled(bool) override {}

    // The displays outlet and the log outlet.
    void ShowReading(const LiveReading& r)
    {
        for (size_t c = 1; c <= 4; ++c)
            meters[c] = readouts[c] = r.Lambda[c - 1];
        volts = r.Volts;
        warmupLed = false;
        displayWrites += 9;
    }
    // Records the four lambdas only while logging is on. The volts and the warm-up flag are not
    // kept.
    void LogReading(const LiveReading& r)
    {
        if (logging)
            log.push_back(r.Lambda);
    }
    // Must run after the link exists. It replaces the link's Displays and Log outlets with these
    // recorders.
    void Connect(TControllerLink& link)
    {
        link.Outlets().Displays = [this](const LiveReading& r) { ShowReading(r); };
        link.Outlets().Log = [this](const LiveReading& r) { LogReading(r); };
    }
};

// Builds the 17-byte live reply: 3 header bytes, 8 bytes of big-endian raw lambdas (1000 gives
// 0x03, 0xE8), 5 status bytes and the checksum. With corrupt set, the lowest bit of the checksum
// is flipped, so every other byte stays valid.
std::string LiveReply(std::array<std::uint16_t, 4> raws, std::uint8_t warmup, std::uint8_t volts, bool corrupt = false)
{
    std::vector<std::uint8_t> r{0xC0, 0x11, 0x26};
    for (const std::uint16_t raw : raws) {
        r.push_back(static_cast<std::uint8_t>(raw >> 8));
        r.push_back(static_cast<std::uint8_t>(raw & 0xFF));
    }
    r.insert(r.end(), {0x00, warmup, 0x00, 0x00, volts});
    r.push_back(static_cast<std::uint8_t>(protocol::Checksum(r) ^ (corrupt ? 0x01 : 0x00)));
    return std::string(r.begin(), r.end());
}

// The live request as the controller receives it; its last byte is the checksum of the first three
// (0xC0+0x04+0x26 = 0xEA, inverted 0x15).
const std::string kRequest("\xC0\x04\x26\x15", 4);

// Runs Qt events in slices of 10 ms so that queued port deliveries reach the link. It returns
// false if done still fails after the timeout.
bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The program's serial component on a pseudo-terminal, wired to a live poll.
class LivePollTest : public testing::Test {
protected:
    // The port gets the slave side of the pty. Every receive event is counted before the link is
    // told, so Answer can wait for a fresh event.
    LivePollTest()
    {
        port.SetDeviceName(pty.SlavePath());
        port.SetBaudrate(br19200);
        port.OnRxChar = [this](TObject*, std::int32_t) {
            ++rxEvents;
            link.BytesArrived();
        };
        displays.Connect(link);
    }
    // A delivery still queued runs inside Close: close while the poll is alive.
    ~LivePollTest() override { port.Close(); }

    // One tick, and the request it sent as the controller receives it. The event loop runs
    // meanwhile, as it does between the window timer's ticks: the write thread reports each
    // drained queue there.
    std::string Tick()
    {
        link.LiveTick();
        std::string got;
        // A closed port or configuration mode sends nothing, so no bytes are awaited. The trailing
        // Drain then shows any unexpected extra bytes.
        const size_t wanted = port.Active() && link.Live() ? 4 : 0;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (got.size() < wanted && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            got += pty.Receive(wanted - got.size(), 10ms);
        }
        return got + pty.Drain(20ms);
    }

    // The controller answers; returns once the handler has taken all of it.
    void Answer(const std::string& bytes)
    {
        // Takes a snapshot of the event count and the buffer position, so the wait below only ends
        // on progress made by these bytes.
        const int before = rxEvents;
        const int index = buffers.RxIndex;
        pty.Send(bytes);
        ASSERT_TRUE(ProcessUntil([&] {
            // Also stops once RxIndex has passed the live buffer's size or the link has left live
            // mode, because then fewer bytes than were sent are ever stored.
            return rxEvents > before && (buffers.RxIndex - index >= static_cast<int>(bytes.size()) ||
                                         buffers.RxIndex > TReceiveBuffers::kLiveSize || !link.Live());
        }));
    }

    // Declaration order matters: the link takes references to port and displays, and buffers
    // refers into the link, so each is initialised after what it uses.
    PseudoTerminal pty;
    TVaComm port{nullptr};
    RecordingDisplays displays;
    TControllerLink link{port, displays};
    TReceiveBuffers& buffers = link.Buffers();
    int rxEvents = 0;
};

}  // namespace

TEST_F(LivePollTest, EveryTickSendsExactlyTheLiveRequest)
{
    port.Open();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tick(), kRequest);
    // Nothing beyond the three requests is sent.
    EXPECT_EQ(pty.Drain(50ms), "");
}

TEST_F(LivePollTest, ValidReplyIsShownAndLoggedOnTheNextTick)
{
    port.Open();
    Tick();
    Answer(LiveReply({1000, 650, 1350, 65535}, 0, 0xCC));
    // The lamp lights as soon as bytes arrive, while the reading waits for the next tick.
    EXPECT_TRUE(displays.onlineLed);
    EXPECT_EQ(displays.meters[1], 0.5f) << "nothing is shown before the tick";
    Tick();
    EXPECT_EQ(displays.meters[1], 1.0f);
    EXPECT_EQ(displays.readouts[1], 1.0f);
    // Lambda is raw / 1000: 650 gives 0.65 and 65535 gives 65.535.
    EXPECT_EQ(displays.meters[2], 0.65f);
    EXPECT_EQ(displays.meters[3], 1.35f);
    EXPECT_EQ(displays.meters[4], 65.535f);
    EXPECT_EQ(displays.readouts[4], 65.535f);
    // 0xCC = 204, and 204 × 0.01960784 × 3.2 = 12.799997952, rounded to float.
    EXPECT_EQ(displays.volts, static_cast<float>(12.799997952L));
    EXPECT_FALSE(displays.warmupLed);
    ASSERT_EQ(displays.log.size(), 1u);
    EXPECT_EQ(displays.log[0], (std::array<float, 4>{1.0f, 0.65f, 1.35f, 65.535f}));
}

// Of the warm-up byte values tested, 0 and 2 both count as a reading and only 1 means warm-up.
TEST_F(LivePollTest, WarmupByteTwoCountsAsValid)
{
    port.Open();
    Tick();
    Answer(LiveReply({900, 900, 900, 900}, 2, 200));
    Tick();
    EXPECT_EQ(displays.meters[1], 0.9f);
    EXPECT_FALSE(displays.warmupLed);
    EXPECT_EQ(displays.log.size(), 1u);
}

TEST_F(LivePollTest, WarmupReplySetsEveryLambdaToOneAndLogsNothing)
{
    port.Open();
    // The lamp is cleared first, so only ShowWarmup can light it.
    displays.warmupLed = false;
    Tick();
    Answer(LiveReply({700, 800, 900, 1100}, 1, 255));
    Tick();
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(displays.meters[static_cast<size_t>(c)], 1.0f) << c;
        EXPECT_EQ(displays.readouts[static_cast<size_t>(c)], 1.0f) << c;
    }
    // Byte 255 gives 255 × 0.01960784 × 3.2 = 15.99999744.
    EXPECT_EQ(displays.volts, static_cast<float>(15.99999744L));
    EXPECT_TRUE(displays.warmupLed);
    EXPECT_TRUE(displays.log.empty());
}

TEST_F(LivePollTest, WrongChecksumChangesNothing)
{
    port.Open();
    Tick();
    Answer(LiveReply({1000, 1000, 1000, 1000}, 0, 200, true));
    Tick();
    // No write at all: the displays keep their 0.5 starting values.
    EXPECT_EQ(displays.displayWrites, 0);
    EXPECT_TRUE(displays.log.empty());
    EXPECT_EQ(displays.meters[1], 0.5f);
}

TEST_F(LivePollTest, SilentControllerDarkensTheLampOnTheTenthTickAndNothingRepeats)
{
    port.Open();
    Tick();
    Answer(LiveReply({1000, 1000, 1000, 1000}, 0, 200));
    Tick();  // shows and logs the reply
    ASSERT_EQ(displays.log.size(), 1u);
    const int writes = displays.displayWrites;
    // The tick that showed the reply counts as tick 1. The lamp stays lit through tick 9 and goes
    // dark on tick 10.
    for (int tick = 2; tick <= 9; ++tick) {
        Tick();
        EXPECT_TRUE(displays.onlineLed) << "tick " << tick;
    }
    Tick();  // the tenth tick since the bytes came
    EXPECT_FALSE(displays.onlineLed);
    for (int tick = 11; tick <= 25; ++tick)
        Tick();
    EXPECT_EQ(displays.log.size(), 1u) << "an old reply is never logged again";
    EXPECT_EQ(displays.displayWrites, writes) << "the displays keep their last values";
    EXPECT_EQ(displays.meters[1], 1.0f);
}

// Nine bytes arrive before a tick and eight after. Neither tick shows anything, so a reply is only
// used when it arrives whole between two ticks.
TEST_F(LivePollTest, ReplySplitAcrossATickIsNotShown)
{
    port.Open();
    Tick();
    const std::string reply = LiveReply({1100, 1100, 1100, 1100}, 0, 200);
    Answer(reply.substr(0, 9));
    Tick();
    Answer(reply.substr(9));
    Tick();
    EXPECT_EQ(displays.displayWrites, 0);
    EXPECT_TRUE(displays.log.empty());
}

// The end of one reply and the start of the next hold every byte of a reply once, so
// they pass the checksum together; they must still not be shown.
TEST_F(LivePollTest, PiecesOfTwoRepliesAroundATickAreNotShown)
{
    port.Open();
    const std::string reply = LiveReply({1100, 1100, 1100, 1100}, 0, 200);
    Tick();
    // The second answer holds the last 9 bytes of one reply followed by the first 8 bytes of the
    // next, 17 bytes in all.
    Answer(reply.substr(0, 8));
    Tick();
    Answer(reply.substr(8) + reply.substr(0, 8));
    Tick();
    EXPECT_EQ(displays.displayWrites, 0);
    EXPECT_TRUE(displays.log.empty());
}

TEST_F(LivePollTest, BytesBeyondTheLiveBufferAreDropped)
{
    port.Open();
    Tick();
    const std::string reply = LiveReply({1200, 1200, 1200, 1200}, 0, 200);
    // RxIndex stops one past the buffer's end (30 + 1 = 31). The 4 surplus bytes are not stored in
    // the sensor buffers.
    Answer(reply + reply);  // 34 bytes: the live buffer holds 30
    EXPECT_EQ(buffers.RxIndex, 31);
    EXPECT_EQ(buffers.Sensor1Array, decltype(buffers.Sensor1Array){});
    Tick();
    EXPECT_EQ(displays.meters[1], 1.2f) << "the first reply is whole and valid";
}

TEST_F(LivePollTest, ConfigurationModeDropsBytesWithoutTargetButLightsTheLamp)
{
    port.Open();
    // Configuration mode with no receive target. RxIndex 1 would otherwise place an arriving byte
    // at the start of a buffer.
    link.SetLive(false);
    buffers.RxTarget = TReceiveBuffers::rtNone;
    buffers.RxIndex = 1;
    EXPECT_EQ(Tick(), "") << "no live request in configuration mode";
    EXPECT_FALSE(displays.onlineLed);
    pty.Send("\x01\x02\x03");
    ASSERT_TRUE(ProcessUntil([&] { return displays.onlineLed; }));
    // The bytes are counted once as data without a target, and they are still read out of the
    // port.
    EXPECT_EQ(buffers.NoDataCount, 1);
    EXPECT_EQ(port.ReadBufUsed(), 0) << "read and dropped";
    EXPECT_EQ(buffers.LiveArray, decltype(buffers.LiveArray){});
    EXPECT_EQ(buffers.Sensor3Array, decltype(buffers.Sensor3Array){});
    link.LiveTick();
    EXPECT_FALSE(displays.onlineLed) << "every tick of configuration mode clears it";
}

// The port is never opened. The tick leaves the lamp lit, sends nothing and touches no counter.
TEST_F(LivePollTest, ClosedPortTickSendsAndChangesNothing)
{
    displays.onlineLed = true;
    EXPECT_EQ(Tick(), "");
    EXPECT_TRUE(displays.onlineLed);
    EXPECT_EQ(buffers.NoDataCount, 0);
    EXPECT_EQ(buffers.RxIndex, 0);
    EXPECT_EQ(displays.displayWrites, 0);
}

// Each outlet of one tick, in the order it was reached.
struct OutletCase {
    const char* name;
    std::string reply;
    // Whether the reply should reach the outlets on the tick after it arrives.
    bool handedOut;
};

class OutletOrderTest : public LivePollTest, public testing::WithParamInterface<OutletCase> {
protected:
    struct Visit {
        std::string outlet;
        int tick;
        LiveReading reading;
    };

    // Runs after the base constructor has connected the recording displays, and replaces those
    // outlets. The base's displays.log therefore stays empty in these tests.
    OutletOrderTest()
    {
        const auto record = [this](const char* outlet) {
            // The tick number is read when the outlet is called, not when the recorder is made.
            return [this, outlet](const LiveReading& r) { visits.push_back({outlet, ticks, r}); };
        };
        link.Outlets().Displays = record("displays");
        link.Outlets().History = record("history");
        link.Outlets().Log = record("log");
    }

    std::vector<Visit> visits;
    int ticks = 0;
};

TEST_P(OutletOrderTest, ValidReadingReachesDisplaysHistoryAndLogInOneTick)
{
    port.Open();
    Tick();
    Answer(GetParam().reply);
    // Raised before the tick, so visits made by that tick carry 1.
    ++ticks;
    Tick();
    if (!GetParam().handedOut) {
        EXPECT_TRUE(visits.empty()) << visits.front().outlet;
        EXPECT_EQ(displays.log.size(), 0u);
        return;
    }
    ASSERT_EQ(visits.size(), 3u);
    // The reading decoded from the parameter's reply: lambdas raw / 1000, volts from byte 204,
    // warm-up flag false.
    const LiveReading expected{{1.0f, 0.65f, 1.35f, 65.535f}, static_cast<float>(12.799997952L), false};
    const char* const order[] = {"displays", "history", "log"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(visits[i].outlet, order[i]);
        EXPECT_EQ(visits[i].tick, 1) << order[i];
        EXPECT_EQ(visits[i].reading, expected) << order[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, OutletOrderTest,
    testing::Values(OutletCase{"Valid", LiveReply({1000, 650, 1350, 65535}, 0, 0xCC), true},
                    OutletCase{"Warmup", LiveReply({1000, 650, 1350, 65535}, 1, 0xCC), false},
                    OutletCase{"BadChecksum", LiveReply({1000, 650, 1350, 65535}, 0, 0xCC, true), false},
                    OutletCase{"Short", LiveReply({1000, 650, 1350, 65535}, 0, 0xCC).substr(0, 16), false}),
    [](const testing::TestParamInfo<OutletCase>& info) { return std::string(info.param.name); });

TEST(TReceiveBuffers, StoresOnlyInsideTheSelectedBuffer)
{
    TReceiveBuffers b;
    const std::uint8_t bytes[] = {1, 2, 3};
    b.RxTarget = TReceiveBuffers::rtSensor2;
    // RxIndex is one-based, and 0 stores nothing.
    b.Store(bytes, false);  // RxIndex not set yet: dropped
    EXPECT_EQ(b.Sensor2Array, decltype(b.Sensor2Array){});
    b.RxIndex = 49;
    // Index 49 stores at positions 48 and 49. The third byte would fall past the buffer and is
    // dropped, and RxIndex advances only for the two stored bytes, reaching 51.
    b.Store(bytes, false);
    EXPECT_EQ(b.Sensor2Array[48], 1);
    EXPECT_EQ(b.Sensor2Array[49], 2);
    EXPECT_EQ(b.Sensor3Array[0], 0) << "the third byte went nowhere";
    EXPECT_EQ(b.RxIndex, 51);

    b.RxTarget = TReceiveBuffers::rtVersion;
    // Index 1 puts the three bytes at positions 0 to 2.
    b.RxIndex = 1;
    b.Store(bytes, false);
    EXPECT_EQ(b.VersionArray[2], 3);
    b.ClearArray();
    EXPECT_EQ(b.Sensor2Array, decltype(b.Sensor2Array){});
    EXPECT_EQ(b.VersionArray[2], 3) << "ClearArray leaves the version buffer";
}

// The same cycle against the controller stand-in.
class LivePollSimTest : public testing::Test {
protected:
    // The port is closed while the link and the displays still exist.
    ~LivePollSimTest() override { port.Close(); }

    void Start(const std::vector<std::string>& args)
    {
        sim = std::make_unique<SimProcess>(args);
        port.SetDeviceName(sim->DevicePath());
        port.SetBaudrate(br19200);
        port.OnRxChar = [this](TObject*, std::int32_t) { link.BytesArrived(); };
        displays.Connect(link);
        port.Open();
    }

    // n ticks, each answered by the stand-in before the next, then the tick that shows the
    // last answer.
    void TickAndWaitForReplies(int n)
    {
        for (int i = 0; i < n; ++i) {
            link.LiveTick();
            // 17 is the size of one whole live reply.
            ASSERT_TRUE(ProcessUntil([&] { return buffers.LiveReceived >= 17; }));
        }
        // The extra tick shows the reply that arrived after the last waited tick.
        link.LiveTick();
    }

    ScopedConfigHome home;
    std::unique_ptr<SimProcess> sim;
    TVaComm port{nullptr};
    RecordingDisplays displays;
    TControllerLink link{port, displays};
    TReceiveBuffers& buffers = link.Buffers();
};

TEST_F(LivePollSimTest, ReadingsMatchTheStandIn)
{
    Start({"--lambda", "1=1.000", "--lambda", "2=0.650", "--lambda", "3=1.350", "--lambda", "4=0.987",
           "--volts", "12.8"});
    TickAndWaitForReplies(3);
    EXPECT_EQ(displays.meters[1], 1.0f);
    EXPECT_EQ(displays.meters[2], 0.65f);
    EXPECT_EQ(displays.meters[3], 1.35f);
    EXPECT_EQ(displays.meters[4], 0.987f);
    // One voltage step is 0.01960784 × 3.2 ≈ 0.0627 V, so 12.8 is reached only to within half a
    // step (about 0.031). 0.04 allows for that.
    EXPECT_NEAR(displays.volts, 12.8f, 0.04f);
    // Four ticks in all; the three answered replies are each shown by the tick that follows, so
    // three log lines.
    EXPECT_EQ(displays.log.size(), 3u) << "the first tick had nothing to show";
}

TEST_F(LivePollSimTest, WarmingUpStandInLightsTheWarmupLamp)
{
    Start({"--lambda", "all=0.800", "--warmup", "3600"});
    TickAndWaitForReplies(2);
    EXPECT_TRUE(displays.warmupLed);
    EXPECT_EQ(displays.meters[1], 1.0f);
    EXPECT_TRUE(displays.log.empty());
    EXPECT_EQ(sim->Stats()["live_valid"], 0);
    EXPECT_GE(sim->Stats()["live_warmup"], 2);
}
