// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// korvant-log reaching the controller over the network with the programs Debian ships:
// the stand-in's pseudo-terminal served by ser2net, socat on the other side linked as a
// COM port, all on 127.0.0.1.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/korvant_log/LoggerProcess.h"
#include "tests/support/CrLfLines.h"
#include "tests/support/NetworkBridge.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"
#include "tests/support/Watchdog.h"

// A minute of polling at 10 Hz through the bridge, with ser2net restarted in the middle:
// socat ends with the connection, which takes the pseudo-terminal away; korvant-log waits
// for the link to come back and goes on in the same file.
TEST(NetworkBridge, LogGoesOnAfterTheServerIsRestarted)
{
    if (const std::string missing = NetworkBridge::Missing(); !missing.empty())
        GTEST_SKIP() << missing;
    Watchdog watchdog(std::chrono::seconds(110));
    ScopedConfigHome home;
    QTemporaryDir dir;
    const std::string out = dir.filePath("bridge.csv").toStdString();
    // A steep ramp that does not wrap within the run: a reading logged twice shows as two
    // equal lines in a row, while replies even a few milliseconds apart differ.
    SimProcess sim({"--lambda", "all=ramp:0.000:65.000:100"});
    NetworkBridge bridge(sim.DevicePath(), 20);

    QElapsedTimer run;
    run.start();
    LoggerProcess logger({"--port", "COM20", "--reconnect", "--duration", "60", "--out", out});
    ASSERT_TRUE(logger.Started());
    ASSERT_TRUE(logger.WaitForStatus([](const std::string& line) { return StatusLines(line) >= 250; }));
    // Nothing it reads is the line itself: socat's pseudo-terminal is let through.
    bridge.StopServer();
    const std::string lost = logger.WaitForMessage("lost the device");
    ASSERT_TRUE(Contains(lost, "waiting for it to return")) << lost;
    // socat took its link away with the device: the message still names the device.
    EXPECT_TRUE(Contains(lost, "lost the device /dev/pts/")) << lost;
    const long long before = sim.Stats().at("live_valid");
    bridge.StartAgain();
    const std::string back = logger.WaitForMessage("reconnected");
    ASSERT_TRUE(Contains(back, "reconnected to ")) << back;
    const auto result = logger.Finish(90000);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_GE(run.elapsed(), 60000);

    const QString err = QString::fromStdString(result.Err);
    EXPECT_EQ(err.count("lost the device"), 1) << result.Err;
    EXPECT_EQ(err.count("reconnected"), 1) << result.Err;
    const std::vector<std::string> lines = CrLfLines(ReadFile(out));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Time, CH1, CH2, CH3, CH4");
    static const QRegularExpression data(R"(^\d\d?:\d\d:\d\d(, \d+\.\d{3}){4}$)");
    std::vector<std::string> values;
    for (size_t i = 2; i < lines.size(); ++i) {
        EXPECT_TRUE(data.match(QString::fromStdString(lines[i])).hasMatch()) << "line " << i + 1 << ": " << lines[i];
        values.push_back(lines[i].substr(lines[i].find(", ") + 2));
    }
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_NE(values[i], values[i - 1]) << "lines " << i + 2 << " and " << i + 3;
    // Every valid reply outside the outage is a line, but for those on their way when the
    // server stopped (in ser2net, in the connection) and the last one of the run.
    const long long valid = sim.Stats().at("live_valid");
    const long long logged = static_cast<long long>(values.size());
    EXPECT_LE(logged, valid);
    EXPECT_GE(logged, valid - 3);
    EXPECT_GT(valid, before);  // replies after the restart
    EXPECT_TRUE(Contains(result.Err, std::to_string(logged) + " lines written to " + out)) << result.Err;
}
