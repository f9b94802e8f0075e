// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening a port whose link leads to another program's terminal: a session's terminal is
// refused and left as it was; the terminals of the stand-in and of a bridge open and
// answer polls.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <string>

#include "serial/VaComm.h"
#include "tests/support/HeldTerminal.h"
#include "tests/support/MessageOf.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"

namespace {

const std::string kLiveRequest("\xC0\x04\x26\x15", 4);

// Port 7 of a component as this program sets it up, in a private port directory.
class OthersTerminalsTest : public testing::Test {
protected:
    OthersTerminalsTest()
    {
        port.SetBaudrate(br19200);
        port.SetPortNum(7);
        port.SetDirectWrite(true);
    }

    // Sends a live-data request and returns the whole reply frame (empty when none came).
    std::string Poll()
    {
        EXPECT_TRUE(port.WriteText(kLiveRequest));
        std::string reply;
        while ((reply.size() < 2 || reply.size() < static_cast<unsigned char>(reply[1])) && port.WaitChar(10000))
            reply += port.ReadText();
        return reply;
    }

    ScopedConfigHome home;
    TVaComm port{nullptr};
};

// socat bridging a pseudo-terminal of its own, linked at path, to the device at target,
// as a bridge serves a controller. Ended on destruction.
class Bridge {
public:
    Bridge(const std::string& path, const std::string& target)
    {
        const QString socat = QStandardPaths::findExecutable("socat");
        if (socat.isEmpty())
            throw std::runtime_error("socat is not installed (scripts/setup installs it)");
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(socat, {QString::fromStdString("pty,link=" + path + ",raw,echo=0"),
                               QString::fromStdString(target + ",raw,echo=0")});
        if (!FProcess.waitForStarted(20000))
            throw std::runtime_error("socat did not start");
        // Its link appears once its terminal is there.
        if (!QTest::qWaitFor([&] { return QFileInfo(QString::fromStdString(path)).exists(); }, 20000))
            throw std::runtime_error("socat made no terminal at " + path);
    }
    ~Bridge()
    {
        FProcess.kill();
        FProcess.waitForFinished(20000);
    }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

private:
    QProcess FProcess;
};

}  // namespace

TEST_F(OthersTerminalsTest, ASessionsTerminalIsRefusedAndLeftAsItWas)
{
    PseudoTerminal pty;
    pty.SetShellModes();
    const HeldTerminal session([&] { return HeldTerminal::LeadSessionOn(pty.SlavePath(), false); });
    ASSERT_EQ(session.Result(), 0);
    home.Link("COM7", pty.SlavePath());  // a link left behind, its terminal number reused

    EXPECT_EQ(MessageOf([&] { port.Open(); }),
              "Can't open specified device " + pty.SlavePath() +
                  " (Error 16, Device or resource busy): it is the controlling terminal of a session of " +
                  HeldTerminal::OwnName() + " (pid " + std::to_string(session.Pid()) + ")");
    EXPECT_FALSE(port.Active());
    EXPECT_TRUE(pty.HasShellModes()) << "line editing and echo stay";
    EXPECT_EQ(pty.Drain(), "") << "nothing was sent to it";
}

TEST_F(OthersTerminalsTest, TheStandInsTerminalOpensAndAnswers)
{
    SimProcess sim;  // keeps its terminal's far end open itself
    home.Link("COM7", sim.DevicePath());
    port.Open();
    const std::string reply = Poll();
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.front(), '\xC0');
    EXPECT_EQ(sim.Stats().at("live_requests"), 1);
}

TEST_F(OthersTerminalsTest, ABridgesTerminalOpensAndAnswers)
{
    SimProcess sim;
    const std::string bridged = home.Path() + "/bridge";
    const Bridge bridge(bridged, sim.DevicePath());  // holds the stand-in's terminal open too
    home.Link("COM7", bridged);
    port.Open();
    const std::string reply = Poll();
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.front(), '\xC0');
    EXPECT_EQ(sim.Stats().at("live_requests"), 1);
    port.Close();

    // The stand-in's own terminal, which the bridge holds open, opens too.
    home.Link("COM7", sim.DevicePath());
    port.Open();
    EXPECT_TRUE(port.Active());
}
