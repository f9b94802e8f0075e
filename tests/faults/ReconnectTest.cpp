// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The device of the open port goes away while the program logs, as a USB adapter does in an
// engine bay, and comes back, or never does. The live tick is driven by the test, one tick
// per answered request, so the log can be held against every reply the stand-in sent.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramSettings.h"
#include "app/Unit1NC.h"
#include "app/Unit7.h"
#include "platform/framework/ApplicationErrors.h"
#include "reconnect/PortReconnector.h"
#include "serial/VaComm.h"
#include "tests/faults/ProgramRigTest.h"
#include "tests/support/Watchdog.h"
#include "widgets/AbLED.h"

using namespace std::chrono_literals;

namespace {

constexpr int kReplySize = 17;

class ReconnectTest : public ProgramRigTest {
protected:
    void Start(const std::vector<std::string>& simArguments = {"--lambda", "all=1.000"})
    {
        ProgramRigTest::Start(simArguments);
    }

    TComPortForm& ComPort() { return *Form().ComPortForm; }
    PortReconnector& Reconnector() { return Form().Reconnector(); }

    // One tick, then until the stand-in has answered it and the reply is in.
    void Exchange(int stored)
    {
        Form().Timer2Timer();
        ++requests;
        SimProcess::StatsMap stats;
        ASSERT_TRUE(WaitUntil([&] {
            stats = Sim().Stats();
            return stats.at("live_requests") >= requests && stats.at("pending") == 0;
        })) << "the stand-in took " << stats["live_requests"] << " requests, expected " << requests;
        ASSERT_TRUE(WaitUntil([&] { return Form().Buffers().RxIndex == 1 + stored; }));
    }

    // Replies carrying each value in turn, the last one shown by a tick whose own request
    // is withheld.
    void ExchangeValues(const std::vector<std::string>& values)
    {
        for (const std::string& value : values) {
            ASSERT_EQ(Sim().Command("lambda all " + value).rfind("ok", 0), 0u);
            Exchange(kReplySize);
        }
        ASSERT_EQ(Sim().Command("fault silence").rfind("ok", 0), 0u);
        Exchange(0);
        ASSERT_EQ(Sim().Command("fault off silence").rfind("ok", 0), 0u);
    }

    // Channel 1 of every data line of the log.
    std::vector<std::string> LoggedValues()
    {
        rig->ReadLog();  // waits until every line is written
        std::ifstream file(rig->LogPath().toStdString(), std::ios::binary);
        std::vector<std::string> values;
        int number = 0;
        for (std::string line; std::getline(file, line);) {
            if (++number > 2)
                values.push_back(line.substr(line.find(", ") + 2, 5));
        }
        return values;
    }

    // Until the loss has been reported and the program waits for the device. A tick meets
    // the vanished device, should no delivery have met it before.
    void AwaitLoss()
    {
        GuardedCall([&] { Form().Timer2Timer(); });
        ASSERT_TRUE(WaitUntil([&] { return Reconnector().Waiting() && !rig->Messages().empty(); })) << Messages();
        EXPECT_FALSE(Form().VaComm().Active());
        EXPECT_FALSE(ComPort().ComPortLED->Checked());
        EXPECT_TRUE(ComPort().WaitingText->text().startsWith("waiting for the device"))
            << ComPort().WaitingText->text().toStdString();
    }
};

}  // namespace

TEST_F(ReconnectTest, DeviceBackAfterTwoSecondsIsReopenedAndTheLogGoesOnInTheSameFile)
{
    Watchdog watchdog(90s);
    Start();
    // Only the device watcher can find the device back in time.
    Reconnector().SetLookInterval(60s);
    ExchangeValues({"1.001", "1.002", "1.003", "1.004", "1.005"});

    const auto hungUp = PortReconnector::Clock::now();
    ASSERT_EQ(Sim().Command("hangup 2"), "ok hung up, back in 2 s");
    AwaitLoss();
    ASSERT_EQ(rig->Messages().size(), 1u);
    EXPECT_NE(rig->Messages()[0].find("korvant will reconnect when the device returns"), std::string::npos)
        << Messages();

    ASSERT_TRUE(WaitUntil([&] { return Form().VaComm().Active(); })) << ComPort().WaitingText->text().toStdString();
    const auto& back = Reconnector().LastReturn();
    ASSERT_TRUE(back.has_value());
    // The stand-in serves again no earlier than 2 s after the hang-up was asked for: the
    // program saw the device back after that, by the device watcher, and had the port open
    // less than 1 s after the return.
    EXPECT_TRUE(back->byWatcher);
    EXPECT_GE(back->seen - hungUp, 2s);
    EXPECT_LT(back->reopened - hungUp, 3s);
    EXPECT_LE(back->lost, back->seen);
    EXPECT_FALSE(Reconnector().Waiting());
    EXPECT_TRUE(ComPort().ComPortLED->Checked());
    EXPECT_TRUE(ComPort().WaitingText->text().isEmpty());
    static const QRegularExpression returned(R"(^reconnected \d{1,2}:\d\d:\d\d( [AP]M)? after \d+\.\d s$)");
    EXPECT_TRUE(returned.match(Form().ConnectionText->text()).hasMatch()) << Form().ConnectionText->text().toStdString();

    ExchangeValues({"1.006", "1.007", "1.008", "1.009", "1.010"});
    EXPECT_TRUE(Form().Log().Logging());
    // Every valid reply before and after, in order, once; nothing for the gap.
    const std::vector<std::string> expected{"1.001", "1.002", "1.003", "1.004", "1.005",
                                            "1.006", "1.007", "1.008", "1.009", "1.010"};
    EXPECT_EQ(LoggedValues(), expected);
    EXPECT_EQ(Sim().Stats().at("live_valid"), 10);
    EXPECT_EQ(rig->Messages().size(), 1u) << Messages();
}

TEST_F(ReconnectTest, DeviceBackUnderAnotherPseudoTerminalIsFoundThroughItsPortLink)
{
    Watchdog watchdog(60s);
    Start();
    const std::string before = Form().VaComm().DevicePath();
    ASSERT_EQ(Sim().Command("hangup"), "ok hung up");
    AwaitLoss();
    ASSERT_EQ(Sim().Command("reopen new").rfind("ok serving", 0), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Form().VaComm().Active(); })) << ComPort().WaitingText->text().toStdString();
    EXPECT_NE(Form().VaComm().DevicePath(), before);
    EXPECT_EQ(Form().VaComm().DevicePath(), Sim().DevicePath());
    ExchangeValues({"1.111"});
    EXPECT_EQ(LoggedValues(), std::vector<std::string>{"1.111"});
}

namespace {

// column: name, how the user ends the wait
struct EndOfWait {
    const char* name;
    std::function<void(TForm1&)> end;
};

void PrintTo(const EndOfWait& c, std::ostream* out)
{
    *out << c.name;
}

class NeverReturns : public ReconnectTest, public testing::WithParamInterface<EndOfWait> {};

}  // namespace

// A device that never comes back holds nothing up: the user's "Close Port" or closing the
// program ends the wait at once.
TEST_P(NeverReturns, TheWaitEndsAtOnce)
{
    Watchdog watchdog(60s);
    Start();
    ASSERT_EQ(Sim().Command("hangup"), "ok hung up");
    AwaitLoss();

    GetParam().end(Form());
    EXPECT_FALSE(Reconnector().Waiting());
    EXPECT_TRUE(ComPort().WaitingText->text().isEmpty());
    EXPECT_TRUE(Form().ConnectionText->text().isEmpty());
    EXPECT_FALSE(Form().VaComm().Active());
    EXPECT_EQ(rig->Messages().size(), 1u) << Messages();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NeverReturns,
    testing::Values(EndOfWait{"ClosePort", [](TForm1& form) { form.ComPortForm->ClosePortButton->click(); }},
                    EndOfWait{"CloseWindow", [](TForm1& form) { form.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the checkbox the port stays closed and the message says so; the choice is kept
// in the program's settings file, and is on where the file says nothing.
TEST_F(ReconnectTest, TheCheckboxIsOnByDefaultAndKeptInTheSettingsFile)
{
    Watchdog watchdog(60s);
    Start();
    QCheckBox& box = *ComPort().ReconnectBox;
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(Reconnector().Enabled());
    ComPort().ShowWindow();
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(Reconnector().Enabled());
    EXPECT_EQ(QSettings(ProgramSettingsPath(), QSettings::IniFormat).value("port/reconnect").toString(), "false");

    ASSERT_EQ(Sim().Command("hangup"), "ok hung up");
    ASSERT_TRUE(WaitUntil([&] { return !rig->Messages().empty(); }));
    EXPECT_FALSE(Reconnector().Waiting());
    EXPECT_NE(rig->Messages()[0].find("open it again once the device is back"), std::string::npos) << Messages();
    EXPECT_TRUE(ComPort().WaitingText->text().isEmpty());
}
