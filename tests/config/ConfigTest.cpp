// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The configuration window in the running program: the read sequence against the stand-in,
// and the write frames, byte for byte, on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Unit1NC.h"
#include "app/Unit2.h"
#include "app/Unit7.h"
#include "link/ConfigSequence.h"
#include "platform/framework/FormatFloat.h"
#include "serial/VaComm.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"
#include "widgets/AbNumEdit.h"
#include "widgets/AbRMeter.h"

using namespace std::chrono_literals;

namespace {

std::string Hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (const unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", c);
        out += b;
    }
    return out;
}

const char* const kPortClosedNotice = "Open the serial port (ComPort) to read or change these settings.";

class ConfigTest : public testing::Test {
protected:
    ConfigTest()
    {
        form.Errors().SetShowBox([this](const std::string& message) { messages.push_back(message); });
    }

    void OpenPort()
    {
        app.ComPortForm().Button1Click();
        ASSERT_TRUE(form.VaComm().Active()) << (messages.empty() ? "" : messages.front());
    }

    void ClickMenu(QAction* action) { ::ClickMenu(form, action); }

    void OpenConfigWindow()
    {
        ClickMenu(form.Config1);
        ASSERT_TRUE(WaitUntil([&] { return config.isVisible(); }));
    }

    void ReadConfiguration()
    {
        QTest::mouseClick(config.Button1, Qt::LeftButton);
        ASSERT_TRUE(config.Sequence().Running());
        ASSERT_TRUE(WaitUntil([&] { return !config.Sequence().Running(); }));
    }

    // What the window says beside a field about its last write.
    QString StateOf(const QWidget* field) const
    {
        const auto* state = config.findChild<QLabel*>(field->objectName() + "State");
        return state && state->isVisible() ? state->text() : "(no state shown)";
    }

    // The line below the button.
    QString MessageLine() const
    {
        const auto* line = config.findChild<QLabel*>("MessageLine");
        return line && line->isVisible() ? line->text() : "(no message line)";
    }

    std::vector<QWidget*> SettingFields() const
    {
        return {config.AbNumEdits[0], config.AbNumEdits[1], config.AbNumEdits[2], config.AbNumEdits[3],
                config.SensorSN_Edits[0], config.SensorSN_Edits[1], config.SensorSN_Edits[2],
                config.SensorSN_Edits[3], config.AbNumCAN1, config.AbNumCAN2};
    }

    void ExpectFieldsEnabled(bool enabled) const
    {
        for (const QWidget* field : SettingFields())
            EXPECT_EQ(field->isEnabled(), enabled) << field->objectName().toStdString();
    }

    // Types text into a field; a numeric field takes it with Return.
    void TypeInto(QLineEdit* field, const char* text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        if (dynamic_cast<TAbNumEdit*>(field))
            QTest::keyClick(field, Qt::Key_Return);
    }

    ScopedConfigHome home;
    ScopedFormatLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    TKorvantApplication app;
    TForm1& form = app.Form1();
    TConfigForm& config = app.ConfigForm();
    std::vector<std::string> messages;
};

// The stand-in with a known memory image, linked as COM1.
class ConfigReadTest : public ConfigTest {
protected:
    void SetUp() override
    {
        sim = std::make_unique<SimProcess>(std::vector<std::string>{
            "--com", "1", "--firmware", "28", "--lambda", "all=1.000",
            "--poke", "0x10=03E8", "--poke", "0x18=5859313233",    // 1000, XY123
            "--poke", "0x20=1234", "--poke", "0x28=41E9424344",    // 4660, AéBCD
            "--poke", "0x30=0001", "--poke", "0x38=4142004344",    // 1, AB then a zero byte
            "--poke", "0x40=9C40", "--poke", "0x48=51374B395A",    // 40000, Q7K9Z
            "--poke", "0x00=000007FE", "--poke", "0x08=01000000"});  // 2046, 1024
        form.show();
        OpenPort();
    }

    std::unique_ptr<SimProcess> sim;
};

}  // namespace

TEST_F(ConfigReadTest, ReadFillsEveryFieldAndWritesNothing)
{
    OpenConfigWindow();
    EXPECT_EQ(config.SensorSN_Edits[0]->text(), "*****");
    EXPECT_EQ(config.focusWidget(), config.AbNumEdits[2]) << "the first field to take the focus";
    ReadConfiguration();

    EXPECT_EQ(config.AbNumEdits[0]->Value(), 1000);
    EXPECT_EQ(config.AbNumEdits[1]->Value(), 4660);
    EXPECT_EQ(config.AbNumEdits[2]->Value(), 1);
    EXPECT_EQ(config.AbNumEdits[3]->Value(), 40000);
    EXPECT_EQ(config.AbNumEdits[3]->text(), "40000");
    EXPECT_EQ(config.SensorSN_Edits[0]->text(), "XY123");
    EXPECT_EQ(config.SensorSN_Edits[1]->text(), QString::fromUtf8("A\xC3\xA9" "BCD"));
    EXPECT_EQ(config.SensorSN_Edits[2]->text(), "AB");
    EXPECT_EQ(config.SensorSN_Edits[3]->text(), "Q7K9Z");
    EXPECT_EQ(config.AbNumCAN1->Value(), 2046);
    EXPECT_EQ(config.AbNumCAN2->Value(), 1024);
    EXPECT_EQ(config.VersionLabel1->text(), "V2.8");
    EXPECT_FALSE(config.Sequence().LoadingConfig());
    EXPECT_EQ(config.Sequence().ReadStep(), TConfigSequence::kLastStep);
    EXPECT_FALSE(form.Timer1->isActive());

    SimProcess::StatsMap stats = sim->Stats();
    EXPECT_EQ(stats["write"], 0) << "not one write frame during the read";
    EXPECT_EQ(stats["read"], 5);
    EXPECT_EQ(stats["version"], 1);
    EXPECT_FALSE(form.OnlineButtonChecked()) << "configuration mode until the window closes";
    EXPECT_TRUE(messages.empty());
    QDir().mkpath(KORVANT_SCREENSHOT_DIR);
    config.grab().save(QString(KORVANT_SCREENSHOT_DIR) + "/config.png");

    // Closing the window resumes live polling.
    const long long live = sim->Stats()["live_requests"];
    config.close();
    EXPECT_TRUE(form.OnlineButtonChecked());
    EXPECT_TRUE(WaitUntil([&] { return sim->Stats()["live_requests"] > live + 2; }));
}

TEST_F(ConfigReadTest, TypedSerialNumberReachesTheControllersMemory)
{
    OpenConfigWindow();
    ReadConfiguration();
    QLineEdit* serial = config.SensorSN_Edits[3];
    const long long writes = sim->Stats()["write"];
    serial->setFocus();
    serial->selectAll();
    QTest::keyClick(serial, Qt::Key_Backspace);
    QTest::keyClicks(serial, "XY1234");  // the sixth character is refused
    EXPECT_EQ(serial->text(), "XY123");
    ASSERT_TRUE(WaitUntil([&] { return sim->Stats()["write"] == writes + 6; }));
    EXPECT_EQ(sim->Command("peek 0x48 5"), "ok 58 59 31 32 33");
}

TEST_F(ConfigReadTest, OpeningAndClosingWithoutReadingKeepsLivePolling)
{
    OpenConfigWindow();
    EXPECT_TRUE(form.OnlineButtonChecked());
    const long long live = sim->Stats()["live_requests"];
    EXPECT_TRUE(WaitUntil([&] { return sim->Stats()["live_requests"] > live + 2; }));
    config.close();
    EXPECT_TRUE(form.OnlineButtonChecked());
    EXPECT_TRUE(WaitUntil([&] { return form.Meters[0]->Value() == 1.0f; }));
}

TEST_F(ConfigReadTest, ClosingMidSequenceResumesLivePollingAndEndsTheRead)
{
    OpenConfigWindow();
    QTest::mouseClick(config.Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return config.Sequence().ReadStep() >= 3; }));
    config.close();
    EXPECT_TRUE(form.OnlineButtonChecked());
    EXPECT_FALSE(config.Sequence().Running());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(WaitUntil([&] { return form.Meters[0]->Value() == 1.0f; }));
    EXPECT_EQ(config.SensorSN_Edits[0]->text(), "*****") << "no field filled from a cut-off read";
}

namespace {

// column: name, stand-in arguments, the texts read into the calibration fields 1 to 4 and
// the CAN and slave CAN address fields
struct ReadAsSent {
    const char* name;
    std::vector<std::string> simArgs;
    std::array<std::string, 6> shown;
};

void PrintTo(const ReadAsSent& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigReadAsSentTest : public ConfigTest, public testing::WithParamInterface<ReadAsSent> {
protected:
    std::array<std::string, 6> Shown() const
    {
        return {config.AbNumEdits[0]->Text(), config.AbNumEdits[1]->Text(), config.AbNumEdits[2]->Text(),
                config.AbNumEdits[3]->Text(), config.AbNumCAN1->Text(), config.AbNumCAN2->Text()};
    }
};

}  // namespace

// The fields' limits keep what the user enters in range; what a read puts there is shown as
// the controller sent it, and the focus passing through the fields changes and writes nothing.
TEST_P(ConfigReadAsSentTest, FieldsShowWhatTheControllerSent)
{
    std::vector<std::string> args{"--com", "1"};
    args.insert(args.end(), GetParam().simArgs.begin(), GetParam().simArgs.end());
    SimProcess sim(args);
    form.show();
    OpenPort();
    OpenConfigWindow();
    ReadConfiguration();
    const std::array<std::string, 6>& expected = GetParam().shown;
    EXPECT_EQ(Shown(), expected);

    ASSERT_TRUE(QTest::qWaitForWindowActive(&config));
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(config.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Shown(), expected) << "after the focus passed through every field";
    // A typed character is the first write the controller sees.
    QLineEdit* serial = config.SensorSN_Edits[0];
    serial->setFocus();
    serial->selectAll();
    QTest::keyClick(serial, Qt::Key_Z);
    ASSERT_TRUE(WaitUntil([&] { return sim.Stats()["write"] >= 1; }));
    EXPECT_EQ(sim.Stats()["write"], 1);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Config, ConfigReadAsSentTest,
    testing::Values(
        ReadAsSent{"BeyondTheLimits",
                   {"--poke", "0x10=0000", "--poke", "0x20=FFFF", "--poke", "0x30=0001", "--poke", "0x40=9C41",
                    "--poke", "0x00=00000FFF", "--poke", "0x08=00000FFF"},
                   {"0", "65535", "1", "40001", "4095", "4095"}},
        ReadAsSent{"SilentController", {"--fault", "silence"}, {"0", "0", "0", "0", "0", "0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing can be changed without a port, and the window says why; the button with the port
// closed says the same instead of filling the fields with what nobody sent.
TEST_F(ConfigTest, WithThePortClosedNoFieldCanBeChangedAndTheWindowSaysSo)
{
    SimProcess sim({"--com", "1", "--lambda", "all=1.000"});
    form.show();
    config.ShowWindow();
    ExpectFieldsEnabled(false);
    EXPECT_EQ(MessageLine(), kPortClosedNotice);
    QTest::keyClicks(config.SensorSN_Edits[0], "AB");
    TypeInto(config.AbNumEdits[0], "1200");
    EXPECT_EQ(config.SensorSN_Edits[0]->text(), "*****");
    EXPECT_EQ(config.AbNumEdits[0]->text(), "0");
    QTest::mouseClick(config.Button1, Qt::LeftButton);
    EXPECT_FALSE(config.Sequence().Running());
    EXPECT_EQ(MessageLine(), kPortClosedNotice);

    OpenPort();
    ExpectFieldsEnabled(true);
    EXPECT_EQ(MessageLine(), "");
    form.VaComm().Close();
    ExpectFieldsEnabled(false);
    EXPECT_EQ(MessageLine(), kPortClosedNotice);
    SimProcess::StatsMap stats = sim.Stats();
    EXPECT_EQ(stats["write"], 0);
    EXPECT_EQ(stats["read"], 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ConfigTest, ReadWithThePortClosedDoesNothing)
{
    form.show();
    config.ShowWindow();
    QTest::mouseClick(config.Button1, Qt::LeftButton);
    EXPECT_FALSE(config.Sequence().Running());
    EXPECT_FALSE(config.Sequence().LoadingConfig());
    EXPECT_TRUE(form.OnlineButtonChecked());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(messages.empty());
}

namespace {

// The program's port on a pseudo-terminal: the test reads every frame it sends and answers
// as a controller whose memory holds every write, so each write reads back as written.
class ConfigWriteTest : public ConfigTest {
protected:
    void SetUp() override
    {
        home.Link("COM1", pty.SlavePath());
        form.show();
        OpenPort();
        config.ShowWindow();
    }

    // Takes in what the program sent and answers its reads and writes; live requests get
    // no answer.
    void Serve()
    {
        received += pty.Drain(std::chrono::milliseconds(0));
        while (served + 1 < received.size()) {
            const size_t length = static_cast<std::uint8_t>(received[served + 1]);
            if (static_cast<std::uint8_t>(received[served]) != 0xC0 || length < 4) {
                ADD_FAILURE() << "not a frame at " << served << ": " << Hex(received.substr(served));
                served = received.size();
                return;
            }
            if (served + length > received.size())
                return;
            const std::string frame = received.substr(served, length);
            served += length;
            const auto at = [&](size_t i) { return static_cast<std::uint8_t>(frame[i]); };
            std::string answer;
            if (at(2) == 0x62) {
                frames.push_back(Hex(frame));
                for (size_t i = 0; i < at(4); ++i)
                    memory[(at(3) + i) % memory.size()] = frame[5 + i];
                answer = std::string{'\xC0', 6, 0x62, frame[3], frame[4]};
            } else if (at(2) == 0x60) {
                frames.push_back(Hex(frame));
                answer = std::string{'\xC0', static_cast<char>(6 + at(4)), 0x60, frame[3], frame[4]};
                for (size_t i = 0; i < at(4); ++i)
                    answer += memory[(at(3) + i) % memory.size()];
            }
            if (answer.empty())
                continue;
            unsigned sum = 0;
            for (const unsigned char c : answer)
                sum += c;
            answer += static_cast<char>(0xFF - sum % 256);
            if (at(2) == 0x62 && lateAcks) {
                heldAcks += answer;
                continue;
            }
            pty.Send(std::exchange(heldAcks, {}) + answer);
        }
    }

    // The write frames and reads sent since the last call, once every write has been read
    // back (live requests are skipped).
    std::vector<std::string> SentFrames()
    {
        EXPECT_TRUE(WaitUntil([&] {
            Serve();
            return !form.Link().ReadingBack();
        }));
        Serve();
        return std::exchange(frames, {});
    }

    // The write frames among them.
    std::vector<std::string> WriteFrames()
    {
        std::vector<std::string> writes;
        for (const std::string& frame : SentFrames())
            if (frame.substr(6, 2) == "62")
                writes.push_back(frame);
        return writes;
    }

    void Type(TAbNumEdit* edit, const char* text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    PseudoTerminal pty;
    std::string received;
    size_t served = 0;
    std::vector<std::string> frames;
    std::string memory = std::string(256, '\0');
    // Writes are answered only just ahead of the next read's answer, as over a slow link.
    bool lateAcks = false;
    std::string heldAcks;
};

}  // namespace

TEST_F(ConfigWriteTest, NumericFieldsWriteTheirValueInRange)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
        const char* frame;
    };
    const Case cases[] = {
        // field       typed    shown    frame sent
        {"cal3", "1000", "1000", "C0 08 62 30 02 03 E8 B8"},
        {"cal1", "1000.6", "1000.6", "C0 08 62 10 02 03 E9 D7"},
        {"cal2", "50000", "40000", "C0 08 62 20 02 9C 40 D7"},
        {"cal2", "0", "1", "C0 08 62 20 02 00 01 B2"},
        {"cal1", "-5", "1", "C0 08 62 10 02 00 01 C2"},
        {"can", "2046", "2046", "C0 08 62 02 02 07 FE CC"},
        {"slave", "3000", "2046", "C0 08 62 0A 02 07 FE C4"},
        {"slave", "70000", "2046", nullptr},  // unchanged: nothing sent
    };
    for (const Case& c : cases) {
        const std::string field = c.field;
        TAbNumEdit* edit = field == "can"     ? config.AbNumCAN1
                           : field == "slave" ? config.AbNumCAN2
                                              : config.AbNumEdits[static_cast<size_t>(field.back() - '1')];
        Type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.field << " " << c.typed;
        const std::vector<std::string> frames = WriteFrames();
        if (c.frame)
            EXPECT_EQ(frames, std::vector<std::string>{c.frame}) << c.field << " " << c.typed;
        else
            EXPECT_TRUE(frames.empty()) << c.field << " " << c.typed;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ConfigWriteTest, EachTypedCharacterOfASerialNumberIsOneFrame)
{
    QLineEdit* serial = config.SensorSN_Edits[0];
    serial->setFocus();
    serial->selectAll();
    QTest::keyClick(serial, Qt::Key_Backspace);
    EXPECT_EQ(WriteFrames(), std::vector<std::string>{"C0 0B 62 18 05 00 00 00 00 00 B5"}) << "clearing sends too";
    QTest::keyClicks(serial, "XY123");
    const std::vector<std::string> frames = WriteFrames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames.front(), "C0 0B 62 18 05 58 00 00 00 00 5D");
    EXPECT_EQ(frames.back(), "C0 0B 62 18 05 58 59 31 32 33 6E");
}

// Each write is read back with a read request of its own address and byte count, and then
// shows as confirmed. A serial number is read back once, after its typing paused.
TEST_F(ConfigWriteTest, EachWriteIsReadBackFromItsOwnAddressAndShownConfirmed)
{
    struct Case {
        const char* field;
        const char* typed;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        // field   typed   frames sent: the writes, then the read-back
        {"cal3", "1000", {"C0 08 62 30 02 03 E8 B8", "C0 06 60 30 02 A7"}},
        {"can", "2046", {"C0 08 62 02 02 07 FE CC", "C0 06 60 02 02 D5"}},
        {"slave", "1500", {"C0 08 62 0A 02 05 DC E8", "C0 06 60 0A 02 CD"}},
        {"sn4", "XY123",
         {"C0 0B 62 48 05 58 00 00 00 00 2D", "C0 0B 62 48 05 58 59 00 00 00 D4", "C0 0B 62 48 05 58 59 31 00 00 A3",
          "C0 0B 62 48 05 58 59 31 32 00 71", "C0 0B 62 48 05 58 59 31 32 33 3E", "C0 06 60 48 05 8C"}},
    };
    for (const Case& c : cases) {
        const std::string field = c.field;
        QLineEdit* edit = field == "can"     ? config.AbNumCAN1
                          : field == "slave" ? config.AbNumCAN2
                          : field == "sn4"   ? config.SensorSN_Edits[3]
                                             : config.AbNumEdits[static_cast<size_t>(field.back() - '1')];
        TypeInto(edit, c.typed);
        EXPECT_EQ(SentFrames(), c.frames) << c.field;
        EXPECT_EQ(StateOf(edit), "confirmed") << c.field;
    }
    EXPECT_EQ(MessageLine(), "");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A write's answer that arrives only after the read-back went out, right before the
// read's answer, is no value the controller holds: the read-back finds its own reply.
TEST_F(ConfigWriteTest, WriteAnswerArrivingLateIsNotTakenForTheReadBack)
{
    lateAcks = true;
    for (const char* typed : {"1000", "40000"}) {
        TypeInto(config.AbNumEdits[1], typed);
        const std::vector<std::string> frames = SentFrames();
        ASSERT_EQ(frames.size(), 2u) << typed << ": written once and read back once";
        EXPECT_EQ(frames.back(), "C0 06 60 20 02 B7") << typed;
        EXPECT_EQ(StateOf(config.AbNumEdits[1]), "confirmed") << typed;
    }
    EXPECT_EQ(MessageLine(), "");
}

namespace {

// column: name, stand-in arguments, read first (else live polling runs), field, typed text,
// state shown beside the field, write and read frames the stand-in took after the read,
// report on the message line
struct ConfirmCase {
    const char* name;
    std::vector<std::string> simArgs;
    bool readFirst;
    const char* field;
    const char* typed;
    const char* state;
    long long writes;
    long long reads;
    const char* report;
};

void PrintTo(const ConfirmCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigConfirmTest : public ConfigTest, public testing::WithParamInterface<ConfirmCase> {};

}  // namespace

// A write that does not hold is written and read back once more, then shown as not
// confirmed with what the controller holds, and reported once in the window, without a box.
TEST_P(ConfigConfirmTest, FieldShowsWhatTheControllerHolds)
{
    const ConfirmCase& c = GetParam();
    std::vector<std::string> args{"--com", "1", "--lambda", "all=1.000"};
    args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
    SimProcess sim(args);
    form.show();
    OpenPort();
    OpenConfigWindow();
    if (c.readFirst)
        ReadConfiguration();
    const long long live = sim.Stats()["live_requests"];
    const long long writes = sim.Stats()["write"];
    const long long reads = sim.Stats()["read"];

    const std::string field = c.field;
    QLineEdit* edit = field.starts_with("sn") ? static_cast<QLineEdit*>(config.SensorSN_Edits[static_cast<size_t>(field.back() - '1')])
                                              : config.AbNumEdits[static_cast<size_t>(field.back() - '1')];
    TypeInto(edit, c.typed);
    ASSERT_TRUE(WaitUntil([&] { return StateOf(edit) != "checking..."; }));
    EXPECT_EQ(StateOf(edit), c.state);
    SimProcess::StatsMap stats = sim.Stats();
    EXPECT_EQ(stats["write"] - writes, c.writes);
    EXPECT_EQ(stats["read"] - reads, c.reads);
    EXPECT_EQ(MessageLine(), c.report);
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Live polling goes on as it did before the write.
    EXPECT_EQ(form.OnlineButtonChecked(), !c.readFirst);
    if (!c.readFirst) {
        const long long before = sim.Stats()["live_requests"];
        EXPECT_TRUE(WaitUntil([&] { return sim.Stats()["live_requests"] > before + 2; }));
    } else {
        EXPECT_EQ(sim.Stats()["live_requests"], live);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Config, ConfigConfirmTest,
    testing::Values(
        ConfirmCase{"Confirmed", {}, true, "cal1", "1200", "confirmed", 1, 1, ""},
        ConfirmCase{"ConfirmedWhileLivePollingRuns", {}, false, "cal1", "1200", "confirmed", 1, 1, ""},
        ConfirmCase{"FirstWriteLost", {"--fault", "writes:ignore:1"}, true, "cal1", "1200", "confirmed", 2, 2, ""},
        ConfirmCase{"WritesIgnored", {"--fault", "writes:ignore"}, true, "cal1", "1200", "not confirmed: 1000", 2, 2,
                    "CH1 calibration value not confirmed: 1200 was written twice, but the controller holds 1000."},
        ConfirmCase{"WritesIgnoredWhileLivePollingRuns", {"--fault", "writes:ignore"}, false, "cal1", "1200",
                    "not confirmed: 1000", 2, 2,
                    "CH1 calibration value not confirmed: 1200 was written twice, but the controller holds 1000."},
        ConfirmCase{"WritesAltered", {"--fault", "writes:alter"}, true, "cal2", "1200", "not confirmed: 1201", 2, 2,
                    "CH2 calibration value not confirmed: 1200 was written twice, but the controller holds 1201."},
        ConfirmCase{"SerialNumberReadBackOnceTypingPaused", {}, true, "sn2", "XY123", "confirmed", 5, 1, ""},
        ConfirmCase{"SerialNumberIgnored", {"--fault", "writes:ignore"}, false, "sn2", "XY123",
                    "not confirmed: \"SN002\"", 6, 2,
                    "CH2 serial number not confirmed: \"XY123\" was written twice, but the controller holds \"SN002\"."},
        ConfirmCase{"SilentController", {"--fault", "silence"}, true, "cal3", "1200", "not confirmed: no answer", 2, 2,
                    "CH3 calibration value not confirmed: 1200 was written twice, but the controller did not answer "
                    "its read-back."}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture of a confirmed and a not-confirmed field, to look at.
TEST_F(ConfigReadTest, ConfirmedAndNotConfirmedFieldsSideBySide)
{
    OpenConfigWindow();
    ReadConfiguration();
    TypeInto(config.AbNumEdits[0], "1200");
    ASSERT_TRUE(WaitUntil([&] { return StateOf(config.AbNumEdits[0]) == "confirmed"; }));
    ASSERT_EQ(sim->Command("fault writes:alter"), "ok faults writes:alter");
    TypeInto(config.SensorSN_Edits[1], "XY123");
    ASSERT_TRUE(WaitUntil([&] { return StateOf(config.SensorSN_Edits[1]) != "checking..."; }));
    EXPECT_EQ(StateOf(config.SensorSN_Edits[1]), "not confirmed: \"XY124\"");
    EXPECT_EQ(StateOf(config.AbNumEdits[0]), "confirmed");
    EXPECT_EQ(sim->Command("peek 0x10 2"), "ok 04 B0");
    QDir().mkpath(KORVANT_SCREENSHOT_DIR);
    config.grab().save(QString(KORVANT_SCREENSHOT_DIR) + "/config-confirmed.png");

    // A read shows what the controller holds; the states of earlier writes go.
    ReadConfiguration();
    EXPECT_EQ(config.SensorSN_Edits[1]->text(), "XY124");
    EXPECT_EQ(StateOf(config.SensorSN_Edits[1]), "");
    EXPECT_EQ(MessageLine(), "");
    EXPECT_TRUE(messages.empty()) << messages.front();
}
