// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program in-process, against the controller stand-in on a pseudo-terminal linked as
// COM1: real windows on the offscreen platform, real clicks on the menu and buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/PortFinder.h"
#include "app/Unit1NC.h"
#include "app/Unit4.h"
#include "app/Unit7.h"
#include "platform/framework/ApplicationErrors.h"
#include "platform/framework/Exception.h"
#include "platform/framework/FormatFloat.h"
#include "platform/framework/Thread.h"
#include "serial/VaComm.h"
#include "tests/support/CrLfLines.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/HeldSync.h"
#include "tests/support/HeldTerminal.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/SimProcess.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/Watchdog.h"
#include "widgets/AbLED.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened yields a marker text instead of an error, so polling checks on its
// content just keep waiting.
std::string ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

// KORVANT_SCREENSHOT_DIR comes from the build. The directory is created on demand, and the result
// of save() is not checked, so a picture that cannot be saved fails no test.
void SaveScreenshot(QWidget& window, const char* name)
{
    QDir().mkpath(KORVANT_SCREENSHOT_DIR);
    window.grab().save(QString(KORVANT_SCREENSHOT_DIR) + "/" + name);
}

// Members are built in declaration order and destroyed in reverse. The config home, the locale and
// the sync helper therefore exist before the program is constructed and outlive it.
class AppTest : public testing::Test {
protected:
    AppTest()
    {
        // Error boxes are recorded instead of shown, so a test can check the exact text and count
        // of messages without a modal window blocking it.
        form.Errors().SetShowBox([this](const std::string& message) { messages.push_back(message); });
    }

    void StartSim(std::vector<std::string> args = {})
    {
        args.insert(args.begin(), {"--com", "1"});
        sim = std::make_unique<SimProcess>(args);
    }

    // Delegates to the free ClickMenu helper with the main window as its target.
    void ClickMenu(QAction* action) { ::ClickMenu(form, action); }

    // "ComPort", then "Open Port" with the number typed into the spin box.
    void OpenPort(const QString& typed)
    {
        ClickMenu(form.ComPortMenu);
        ASSERT_TRUE(WaitUntil([&] { return comPort.isVisible(); }));
        QSpinBox* box = comPort.ComPortEdit1;
        box->setFocus();
        // Selecting all and deleting clears the box, so the typed text replaces the old value
        // instead of being added to it.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        QTest::mouseClick(comPort.Button1, Qt::LeftButton);
    }

    void ShowComPortWindow()
    {
        ClickMenu(form.ComPortMenu);
        ASSERT_TRUE(WaitUntil([&] { return comPort.isVisible(); }));
    }

    // The device list's row of the device at path, or null.
    QListWidgetItem* RowOf(const std::string& path) const
    {
        // Each row stores in Qt::UserRole its index into finder.Devices(). Rows are matched by
        // device path because their order and text vary.
        for (int i = 0; i < finder.DeviceList->count(); ++i) {
            QListWidgetItem* item = finder.DeviceList->item(i);
            if (finder.Devices().at(static_cast<size_t>(item->data(Qt::UserRole).toInt())).path == path)
                return item;
        }
        return nullptr;
    }

    void ClickRow(QListWidgetItem* row)
    {
        // The row is scrolled into view first, so that the centre of its visual rect lies inside
        // the viewport the click goes to.
        finder.DeviceList->scrollToItem(row);
        QTest::mouseClick(finder.DeviceList->viewport(), Qt::LeftButton, {},
                          finder.DeviceList->visualItemRect(row).center());
    }

    bool LiveDataArrived(float lambda1)
    {
        // Checks only channel 1. It waits until both its meter and its readout hold exactly the
        // given float, which shows a full reading has reached both displays.
        return WaitUntil([&] { return form.Meters[0]->Value() == lambda1 && form.ValueInds[0]->Value() == lambda1; });
    }

    // Gives each test its own config home; the port directory where links such as COM1 are made
    // lives under it.
    ScopedConfigHome home;
    // The English UK locale makes numbers use a point, which the log lines compared below depend
    // on.
    ScopedFormatLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    std::unique_ptr<SimProcess> sim;
    HeldSync sync;  // before the program, whose log may call it until the program ends
    TKorvantApplication app;
    TForm1& form = app.Form1();
    TComPortForm& comPort = app.ComPortForm();
    // The device list of the COM port window, whose sources some tests point at fixtures before
    // the window is shown.
    PortFinder& finder = *comPort.Finder;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(AppTest, StartsIdleWithNothingOpenAndNothingSent)
{
    form.show();
    for (TAb270Meter* meter : form.Meters)
        EXPECT_EQ(meter->Value(), -92.9f);
    EXPECT_FALSE(form.Online_LED1->Checked());
    EXPECT_FALSE(form.LED2->Checked());
    EXPECT_FALSE(form.DiskLED->Checked());
    EXPECT_TRUE(form.LogStartButton->isEnabled());
    EXPECT_FALSE(form.LogStopButton->isEnabled());
    EXPECT_TRUE(form.OnlineButtonChecked());
    EXPECT_TRUE(form.Timer2->isActive());
    EXPECT_FALSE(comPort.isVisible());
    // Lets several timer ticks pass to show that the program opens no port and reports no error by
    // itself.
    QTest::qWait(300);  // a few ticks without a port
    EXPECT_FALSE(form.VaComm().Active());
    EXPECT_FALSE(form.Online_LED1->Checked());
    EXPECT_TRUE(messages.empty());
    // The central widget has a fixed size; the screenshots depend on it.
    EXPECT_EQ(form.centralWidget()->size(), QSize(894, 529));
    EXPECT_EQ(form.windowTitle(), "KORVANT");
}

TEST_F(AppTest, OpeningThePortStartsLiveData)
{
    StartSim({"--lambda", "1=1.000", "--lambda", "2=0.900", "--lambda", "3=1.100", "--lambda", "4=0.800",
              "--volts", "13.8"});
    form.show();
    OpenPort("1");
    // Checked right after the click returns, so the port opens synchronously within the click.
    EXPECT_TRUE(comPort.ComPortLED->Checked());
    EXPECT_TRUE(comPort.DeviceLabel->text().contains("present"));
    ASSERT_TRUE(LiveDataArrived(1.0f)) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(form.Meters[1]->Value(), 0.9f);
    EXPECT_EQ(form.ValueInds[3]->Value(), 0.8f);
    // The voltage is compared with a tolerance rather than exactly.
    EXPECT_NEAR(form.VoltsInd1->Value(), 13.8f, 0.05f);
    EXPECT_TRUE(form.Online_LED1->Checked());
    EXPECT_FALSE(form.LED2->Checked());
    SaveScreenshot(form, "main.png");

    // Open Port on the open port closes and reopens it.
    QTest::mouseClick(comPort.Button1, Qt::LeftButton);
    EXPECT_TRUE(comPort.ComPortLED->Checked());
    EXPECT_TRUE(form.VaComm().Active());
    EXPECT_TRUE(messages.empty());
}

// The window moved to a screen of twice the scale (the suite has two): the instruments are
// drawn at its resolution, which the picture main-2x.png shows beside main.png.
TEST_F(AppTest, ShowsLiveDataAtTheResolutionOfAScreenOfTwiceTheScale)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2) << "the suite runs on two screens";
    StartSim({"--lambda", "1=1.000", "--lambda", "2=0.900", "--lambda", "3=1.100", "--lambda", "4=0.800",
              "--volts", "13.8"});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.move(screens[1]->geometry().topLeft() + QPoint(40, 40));
    // The move has taken effect once the window's device pixel ratio is twice that of the first
    // screen.
    ASSERT_TRUE(WaitUntil([&] { return form.devicePixelRatioF() == 2 * screens[0]->devicePixelRatio(); }));
    OpenPort("1");
    ASSERT_TRUE(LiveDataArrived(1.0f)) << (messages.empty() ? "" : messages.front());
    ASSERT_TRUE(WaitUntil([&] { return form.Meters[3]->Value() == 0.8f; }));
    // Each control's cached image must carry the window's ratio, or it would be drawn at the lower
    // resolution and scaled up.
    for (TGraphicControl* c : {static_cast<TGraphicControl*>(form.Meters[0]), static_cast<TGraphicControl*>(form.ValueInds[0]),
                               static_cast<TGraphicControl*>(form.Online_LED1)})
        EXPECT_EQ(c->Image().devicePixelRatio(), form.devicePixelRatioF()) << c->ClassName();
    const QPixmap picture = form.grab();
    EXPECT_EQ(picture.devicePixelRatio(), form.devicePixelRatioF());
    SaveScreenshot(form, "main-2x.png");
}

// Readings of 10 and more, in readouts sized for "0.000": the picture main-wide.png shows
// them with every digit before the point (the readout's own test checks the pixels).
TEST_F(AppTest, ShowsReadingsOfTenAndMore)
{
    // Channel 3 gets 65.535 and channel 4 exactly 10.000, so the readouts must show several digits
    // before the point.
    StartSim({"--lambda", "1=12.345", "--lambda", "2=9.999", "--lambda", "3=65.535", "--lambda", "4=10.000"});
    form.show();
    OpenPort("1");
    ASSERT_TRUE(LiveDataArrived(12.345f)) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(form.ValueInds[1]->Value(), 9.999f);
    EXPECT_EQ(form.ValueInds[2]->Value(), 65.535f);
    EXPECT_EQ(form.ValueInds[3]->Value(), 10.0f);
    SaveScreenshot(form, "main-wide.png");
}

// A medium that takes long to sync, such as a slow USB stick: while the log's sync is held,
// the ticks go on and new readings reach the displays and the file.
TEST_F(AppTest, SlowLogMediumHoldsUpNeitherTicksNorReadings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("slow.csv");
    form.AskLogFileName = [&] { return path; };
    // The held sync blocks its first caller until Release(), which simulates a medium that takes
    // long to flush.
    form.Log().SetSyncFunction(sync.Function());
    StartSim({"--lambda", "all=1.000"});
    form.show();
    OpenPort("1");
    ASSERT_TRUE(LiveDataArrived(1.0f));
    QTest::mouseClick(form.LogStartButton, Qt::LeftButton);
    // From here on a sync is in progress and has not returned.
    ASSERT_TRUE(WaitUntil([&] { return sync.Holding(); })) << "the first sync is under way";

    const long long requests = sim->Stats()["live_requests"];
    ASSERT_EQ(sim->Command("lambda all 1.111").rfind("ok", 0), 0u);
    EXPECT_TRUE(LiveDataArrived(1.111f));
    // The new readings reach the file while the sync is still held, so writing lines does not wait
    // for the sync.
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(path).find(", 1.111, 1.111, 1.111, 1.111\r\n") != std::string::npos; }));
    // Ten more polls show that the timer goes on while the sync is held.
    EXPECT_TRUE(WaitUntil([&] { return sim->Stats()["live_requests"] >= requests + 10; }));
    EXPECT_TRUE(sync.Holding());
    // Exactly one call means no further sync was started while the first was held.
    EXPECT_EQ(sync.Calls(), 1);
    EXPECT_FALSE(sync.GaveUp()) << "the window waited for the sync";

    // The sync is released before Log Stop, so stopping does not meet a held sync.
    sync.Release();
    QTest::mouseClick(form.LogStopButton, Qt::LeftButton);
    EXPECT_FALSE(form.DiskLED->Checked());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

namespace {

// column: name, stand-in arguments, whether the user stops the log
struct FailingSyncCase {
    const char* name;
    std::vector<std::string> simArgs;
    bool logStop;
};

void PrintTo(const FailingSyncCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the application fixture with the test parameter.
class FailingLogSyncTest : public AppTest, public testing::WithParamInterface<FailingSyncCase> {};

}  // namespace

// A sync that fails (a stick pulled out): one message, and the log stops cleanly, whether the
// next reading or "Log Stop" learns of it.
TEST_P(FailingLogSyncTest, ShowsOneMessageAndStopsTheLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("failing.csv");
    form.AskLogFileName = [&] { return path; };
    // Every sync fails with EIO, whose standard text "Input/output error" appears in the expected
    // message.
    form.Log().SetSyncFunction([](int) { return EIO; });
    StartSim(GetParam().simArgs);
    form.show();
    OpenPort("1");
    QTest::mouseClick(form.LogStartButton, Qt::LeftButton);
    // With "--fault silence", no reading arrives that could run into the failure, so only Log Stop
    // can report it.
    if (GetParam().logStop) {
        ASSERT_TRUE(WaitUntil([&] { return sim->Stats()["live_requests"] >= 5; }));
        EXPECT_TRUE(messages.empty()) << "no reading came to learn of it";
        QTest::mouseClick(form.LogStopButton, Qt::LeftButton);
    }
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    // Five more polls after the message show that the window goes on, and that no second message
    // follows for the same failure.
    const long long requests = sim->Stats()["live_requests"];
    ASSERT_TRUE(WaitUntil([&] { return sim->Stats()["live_requests"] >= requests + 5; }));
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot write log file " + path.toStdString() + ": Input/output error"});
    EXPECT_FALSE(form.Log().Logging());
    EXPECT_FALSE(form.DiskLED->Checked());
    EXPECT_TRUE(form.LogStartButton->isEnabled());
    EXPECT_FALSE(form.LogStopButton->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(App, FailingLogSyncTest,
                         testing::Values(FailingSyncCase{"NextReading", {"--lambda", "all=1.000"}, false},
                                         FailingSyncCase{"LogStop", {"--fault", "silence"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, AboutWindowNamesTheProgram)
{
    form.show();
    ClickMenu(form.About1);
    TAboutForm& about = app.AboutForm();
    ASSERT_TRUE(WaitUntil([&] { return about.isVisible(); }));
    EXPECT_EQ(about.Label1->text(), "KORVANT Monitor");
    // Compared character for character, including the run of spaces.
    EXPECT_EQ(about.Label2->text(), "Ver 2.8XE        2016");
    EXPECT_TRUE(about.Label4->text().contains("https://www.korvant.example"));
    EXPECT_TRUE(about.StaticText1->text().contains("For support go to "));
    EXPECT_TRUE(about.StaticText1->text().contains("https://www.korvant.example/Uego_support"));
    SaveScreenshot(about, "about.png");
}

TEST_F(AppTest, MissingDeviceShowsTheComponentsMessage)
{
    form.show();
    OpenPort("77");
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<std::string>{"Specified device not found (/dev/ttyACM12)."});
    EXPECT_FALSE(form.VaComm().Active());
    EXPECT_FALSE(comPort.ComPortLED->Checked());
    EXPECT_TRUE(comPort.DeviceLabel->text().contains("not present"));
}

TEST_F(AppTest, ASessionsTerminalIsMarkedAndNeverOpened)
{
    PseudoTerminal shell;
    shell.SetShellModes();
    // Runs a process that makes the pseudo-terminal's slave the controlling terminal of a new
    // session; a result of 0 means this succeeded.
    const HeldTerminal session([&] { return HeldTerminal::LeadSessionOn(shell.SlavePath(), false); });
    ASSERT_EQ(session.Result(), 0);
    // The session leader as the program names it: the process name with its pid.
    const std::string leader = HeldTerminal::OwnName() + " (pid " + std::to_string(session.Pid()) + ")";
    home.Link("COM2", shell.SlavePath());  // a stand-in's link left behind, its number reused
    home.Link("COM3", "/nonexistent/ttyX");
    // The fixture has no devices, so only the two links from the port directory are listed.
    SysfsFixture machine;  // no hardware
    finder.Sources.sysRoot = machine.SysRoot();
    finder.Sources.devRoot = machine.DevRoot();
    form.show();
    ShowComPortWindow();

    ASSERT_NE(RowOf("/nonexistent/ttyX"), nullptr);
    EXPECT_EQ(RowOf("/nonexistent/ttyX")->text().toStdString(),
              "COM3    /nonexistent/ttyX\nlinked in the port directory, leads nowhere");
    QListWidgetItem* row = RowOf(shell.SlavePath());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text().toStdString(),
              "COM2    " + shell.SlavePath() + "\nlinked in the port directory\na session's terminal: not opened");
    EXPECT_TRUE(row->toolTip().contains(QString::fromStdString("session of " + leader)));
    ClickRow(row);
    // Clicking the row sets the number from its COM2 link.
    EXPECT_EQ(comPort.ComPortEdit1->value(), 2);
    EXPECT_TRUE(comPort.DeviceLabel->text().endsWith("(a session's terminal)")) << comPort.DeviceLabel->text().toStdString();
    EXPECT_EQ(finder.HintText->toPlainText().toStdString(),
              shell.SlavePath() + " is the terminal of a session of " + leader +
                  ", not a serial port: \"Open Port\" refuses it. Remove the link that leads there.");
    // A scroll bar maximum of 0 means the whole hint is visible without scrolling.
    EXPECT_EQ(finder.HintText->verticalScrollBar()->maximum(), 0) << "the hint fits its box";

    QTest::mouseClick(comPort.Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    // Opening still fails on the busy terminal, and the message adds who holds it. The last two
    // checks confirm that the failed attempt changed none of the terminal's modes and wrote
    // nothing to it.
    EXPECT_EQ(messages, std::vector<std::string>{"Can't open specified device " + shell.SlavePath() +
                                                 " (Error 16, Device or resource busy): it is the controlling "
                                                 "terminal of a session of " + leader});
    EXPECT_FALSE(form.VaComm().Active());
    EXPECT_TRUE(shell.HasShellModes()) << "line editing and echo stay";
    EXPECT_EQ(shell.Drain(), "") << "nothing was sent to the shell";
    SaveScreenshot(comPort, "comport-session.png");
}

TEST_F(AppTest, TextThatIsNoNumberTriesPortOne)
{
    StartSim({"--lambda", "all=1.000"});
    form.show();
    // Letters are typed into the cleared spin box; the program then opens port 1, which StartSim
    // linked.
    OpenPort("ab");
    EXPECT_TRUE(form.VaComm().Active()) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(form.VaComm().PortNum(), 1);
}

TEST_F(AppTest, ClosingTheWindowWhileLoggingLeavesACompleteLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    form.AskLogFileName = [&] { return path; };
    StartSim({"--lambda", "all=0.987"});
    form.show();
    OpenPort("1");
    ASSERT_TRUE(LiveDataArrived(0.987f));
    QTest::mouseClick(form.LogStartButton, Qt::LeftButton);
    EXPECT_TRUE(form.DiskLED->Checked());
    EXPECT_FALSE(form.LogStartButton->isEnabled());
    EXPECT_EQ(form.StaticText2->text(), path);
    // At least seven lines means the two header lines plus at least five readings.
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(ReadAll(path)).size() >= 7; }));
    // Closing the window closes the port and ends the log before close() returns, as the next two
    // checks show.
    form.close();
    EXPECT_FALSE(form.VaComm().Active());
    EXPECT_FALSE(form.Log().Logging());

    const std::vector<std::string> lines = CrLfLines(ReadAll(path));
    ASSERT_GE(lines.size(), 7u);
    // Only the fixed start of the first header line is compared; rfind at 0 tests the prefix.
    EXPECT_EQ(lines[0].rfind("KORVANT Log V1.0  ", 0), 0u);
    EXPECT_EQ(lines[1], "Time, CH1, CH2, CH3, CH4");
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(lines[i].find(',')), ", 0.987, 0.987, 0.987, 0.987") << lines[i];
}

TEST_F(AppTest, WarmUpAndConfigurationModeWriteNoLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("warm.csv");
    form.AskLogFileName = [&] { return path; };
    StartSim({"--warmup", "3600"});
    form.show();
    OpenPort("1");
    ASSERT_TRUE(WaitUntil([&] { return form.LED2->Checked(); }));
    QTest::mouseClick(form.LogStartButton, Qt::LeftButton);
    const long long before = sim->Stats()["live_warmup"];
    ASSERT_TRUE(WaitUntil([&] { return sim->Stats()["live_warmup"] >= before + 5; }));
    // Two lines are only the header, so no warm-up answer was written as a reading.
    EXPECT_EQ(CrLfLines(ReadAll(path)).size(), 2u);
    QTest::mouseClick(form.LogStopButton, Qt::LeftButton);
    EXPECT_FALSE(form.DiskLED->Checked());
    EXPECT_TRUE(form.LogStartButton->isEnabled());
    EXPECT_EQ(form.StaticText2->text(), path) << "the path stays after a stop";
}

namespace {

// column: name, the log file chosen ("PIPE": a pipe made for the test), what it is called
struct RefusedFileCase {
    const char* name;
    const char* path;
    const char* kind;
};

void PrintTo(const RefusedFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedLogFileTest : public AppTest, public testing::WithParamInterface<RefusedFileCase> {};

}  // namespace

// A pipe or a device chosen as the log: refused with one message while the window goes on.
TEST_P(RefusedLogFileTest, ShowsOneMessageAndStaysStopped)
{
    // A FIFO opened for writing blocks until a reader appears, so the watchdog bounds any hang.
    const Watchdog watchdog;
    QTemporaryDir dir;
    std::string path = GetParam().path;
    // "PIPE" is replaced by a FIFO made in the test's own directory; other paths are used as
    // given.
    if (path == "PIPE") {
        path = dir.filePath("pipe.csv").toStdString();
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    form.AskLogFileName = [&] { return QString::fromStdString(path); };
    StartSim({"--lambda", "all=1.000"});
    form.show();
    OpenPort("1");
    QTest::mouseClick(form.LogStartButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    const long long requests = sim->Stats()["live_requests"];
    EXPECT_TRUE(WaitUntil([&] { return sim->Stats()["live_requests"] >= requests + 5; })) << "the window goes on";
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot log to " + path + ": it is " + GetParam().kind +
                                                 "; a log is written to a regular file only"});
    EXPECT_FALSE(form.DiskLED->Checked());
    EXPECT_TRUE(form.LogStartButton->isEnabled());
    EXPECT_FALSE(form.LogStopButton->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(App, RefusedLogFileTest,
                         testing::Values(RefusedFileCase{"Pipe", "PIPE", "a pipe (FIFO)"},
                                         RefusedFileCase{"Device", "/dev/full", "a character device"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The log's medium stops answering (a frozen filesystem): the window goes on polling and
// showing, says that lines wait, and "Log Stop" is carried out at once. Once the medium
// answers, the file holds every reading logged, in order, each once.
TEST_F(AppTest, FrozenLogMediumHoldsUpNeitherTheWindowNorLogStop)
{
    const Watchdog watchdog(std::chrono::seconds(90));
    std::string whyNot;
    // A freezable ext4 mount may not be available on this machine; the reason is reported when the
    // test is skipped.
    const auto medium = ScratchMount::Make(ScratchMount::Kind::FreezableExt4, whyNot);
    if (!medium)
        GTEST_SKIP() << whyNot;
    const QString path = QString::fromStdString(medium->Path("frozen.csv"));
    form.AskLogFileName = [&] { return path; };
    // Logging from before the port opens: every reading shown is a line.
    QTest::mouseClick(form.LogStartButton, Qt::LeftButton);
    StartSim({"--lambda", "all=0.950"});
    form.show();
    OpenPort("1");
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(ReadAll(path)).size() >= 5; }));

    ASSERT_TRUE(medium->Freeze());
    const long long answered = sim->Stats()["live_valid"];
    EXPECT_TRUE(WaitUntil([&] { return sim->Stats()["live_valid"] >= answered + 20; })) << "polls go on";
    EXPECT_TRUE(WaitUntil([&] { return form.LogWaitingText->text().startsWith("log waiting for its medium: "); }))
        << form.LogWaitingText->text().toStdString();
    // The stand-in falls silent, so that the count of readings shown stays put.
    ASSERT_EQ(sim->Command("fault silence").rfind("ok", 0), 0u);
    const long long requests = sim->Stats()["live_requests"];
    // Three more polls after the silence let readings already on the way arrive. Only then is the
    // history size taken as the number of readings shown.
    ASSERT_TRUE(WaitUntil([&] { return sim->Stats()["live_requests"] >= requests + 3; }));
    const long long shown = static_cast<long long>(form.History().Size());
    QTest::mouseClick(form.LogStopButton, Qt::LeftButton);
    // The stop must take effect at once, although lines are still waiting for the frozen medium.
    EXPECT_FALSE(form.DiskLED->Checked()) << "carried out while the medium is frozen";
    EXPECT_TRUE(form.LogStartButton->isEnabled());
    EXPECT_TRUE(messages.empty()) << messages.front();

    ASSERT_TRUE(medium->Thaw());
    EXPECT_TRUE(WaitUntil([&] { return form.LogWaitingText->text().isEmpty(); })) << "caught up";
    // Waits for the log's pending lines to reach the file after the thaw.
    ASSERT_TRUE(form.Log().WaitUntilWritten(20s));
    const std::vector<std::string> lines = CrLfLines(ReadAll(path));
    // Subtracting the two header lines, the file holds exactly as many lines as readings were
    // shown: none lost and none written twice.
    ASSERT_EQ(static_cast<long long>(lines.size()) - 2, shown);
    for (size_t i = 2; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].substr(lines[i].find(',')), ", 0.950, 0.950, 0.950, 0.950") << "line " << i + 1;
    // The lines differ only before the first comma, so sorting them as text checks the order of
    // their time fields.
    EXPECT_TRUE(std::is_sorted(lines.begin() + 2, lines.end())) << "in order";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(AppTest, UnpluggedAdapterIsReportedOnceAndThePortOpensAgainLater)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unplug.csv");
    form.AskLogFileName = [&] { return path; };
    StartSim({"--lambda", "all=1.050"});
    form.show();
    OpenPort("1");
    ASSERT_TRUE(LiveDataArrived(1.05f));
    QTest::mouseClick(form.LogStartButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(ReadAll(path)).size() >= 4; }));

    // Taken before the hangup, because the message is expected to name this device.
    const std::string device = form.VaComm().DevicePath();
    ASSERT_EQ(sim->Command("hangup").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([&] { return !form.VaComm().Active(); }));
    // A second and a half of ticks would produce repeated messages if the loss were reported on
    // each tick.
    QTest::qWait(1500);  // a second and a half of ticks after the loss
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(device), std::string::npos) << messages[0];
    EXPECT_FALSE(comPort.ComPortLED->Checked());
    EXPECT_FALSE(form.Online_LED1->Checked());
    const std::vector<std::string> kept = CrLfLines(ReadAll(path));
    EXPECT_GE(kept.size(), 4u);
    // No line carries the "(unterminated)" marker, so the lines kept are complete.
    for (const std::string& line : kept)
        EXPECT_EQ(line.find("(unterminated)"), std::string::npos);

    // The adapter comes back: Open Port works again.
    ASSERT_EQ(sim->Command("reopen").rfind("ok", 0), 0u);
    // The spin box still holds 1 from the earlier OpenPort, so this click reopens the same port.
    QTest::mouseClick(comPort.Button1, Qt::LeftButton);
    EXPECT_TRUE(form.VaComm().Active());
    EXPECT_TRUE(comPort.ComPortLED->Checked());
    EXPECT_TRUE(WaitUntil([&] { return form.Online_LED1->Checked(); }));
    EXPECT_EQ(messages.size(), 1u);
}

// An error is judged by its type: another failure while the device is gone is shown as it
// is, and the port closes on the device's own error, which names it.
TEST_F(AppTest, ErrorsAreJudgedByTheirTypeNotByProbingThePort)
{
    StartSim({"--lambda", "all=1.050"});
    // The window is not shown here, which the test does not need.
    OpenPort("1");
    ASSERT_TRUE(LiveDataArrived(1.05f));
    // Stopping the timer and waiting until nothing is buffered or queued ensures that only the
    // explicit tick below meets the vanished device.
    form.Timer2->stop();
    ASSERT_TRUE(WaitUntil([&] { return form.VaComm().ReadBufUsed() == 0 && TThread::QueuedCalls() == 0; }));
    const std::string device = form.VaComm().DevicePath();
    ASSERT_EQ(sim->Command("hangup").rfind("ok", 0), 0u);

    const std::string logFailure = "Cannot write log file drive.csv: Input/output error";
    // A log error thrown through GuardedCall is only reported; because of its type, it must not
    // close the port.
    GuardedCall([&] { throw EInOutError(logFailure); });
    EXPECT_TRUE(form.VaComm().Active()) << "a log failure closes no port";

    // The tick (or a delivery before it) meets the vanished device itself.
    GuardedCall([&] { form.Timer2Timer(); });
    ASSERT_TRUE(WaitUntil([&] { return messages.size() >= 2; })) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(messages, (std::vector<std::string>{logFailure, "The serial device " + device +
        " stopped working (Error retrieving statistics (5), Input/output error). korvant will reconnect when the "
        "device returns."}));
    EXPECT_FALSE(form.VaComm().Active());
}

TEST_F(AppTest, LinkMadeWhileTheWindowIsOpenIsListedAndItsRowOpensIt)
{
    sim = std::make_unique<SimProcess>(std::vector<std::string>{"--lambda", "all=0.950"});
    form.show();
    ShowComPortWindow();
    EXPECT_EQ(RowOf(sim->DevicePath()), nullptr);

    // The link is made while the window is open; the list must pick it up without being reopened.
    home.Link("COM7", sim->DevicePath());
    QListWidgetItem* row = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (row = RowOf(sim->DevicePath())) != nullptr; }));
    EXPECT_TRUE(row->text().startsWith("COM7 ")) << row->text().toStdString();
    // The spin box keeps its earlier value of 1 when a row appears.
    EXPECT_EQ(comPort.ComPortEdit1->value(), 1) << "a new row sets no number";
    ClickRow(row);
    EXPECT_EQ(comPort.ComPortEdit1->value(), 7);
    EXPECT_FALSE(form.VaComm().Active()) << "choosing a row opens nothing";
    EXPECT_TRUE(comPort.DeviceLabel->text().endsWith("(present)"));
    QTest::mouseClick(comPort.Button1, Qt::LeftButton);
    EXPECT_TRUE(form.VaComm().Active()) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(comPort.ComPortLED->Checked());
    ASSERT_TRUE(LiveDataArrived(0.95f));

    // A number typed after the choice stays when the list is read again with the row kept.
    comPort.ComPortEdit1->selectAll();
    QTest::keyClicks(comPort.ComPortEdit1, "3");
    ASSERT_EQ(comPort.ComPortEdit1->value(), 3);
    home.Link("COM8", sim->DevicePath());
    // The row is recognised by its device path, and it must list both link numbers, 7 and 8, in
    // that order.
    const auto bothNumbers = [&] {
        const QListWidgetItem* item = RowOf(sim->DevicePath());
        return item && finder.Devices().at(static_cast<size_t>(item->data(Qt::UserRole).toInt())).numbers ==
                           std::vector<int>{7, 8};
    };
    ASSERT_TRUE(WaitUntil(bothNumbers));
    // The row stays selected across the re-read, and the typed 3 is not overwritten by the row's
    // numbers.
    EXPECT_TRUE(RowOf(sim->DevicePath())->isSelected());
    EXPECT_EQ(comPort.ComPortEdit1->value(), 3);
    // COM8 is removed first, so that removing COM7 below leaves no link to the device.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(home.PortDir() + "/COM8")));

    // The link goes away: so does its row, and the number stays as it was.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(home.PortDir() + "/COM7")));
    ASSERT_TRUE(WaitUntil([&] { return RowOf(sim->DevicePath()) == nullptr; }));
    EXPECT_EQ(comPort.ComPortEdit1->value(), 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppTest, DeviceTheUserMayNotOpenIsMarkedWithTheAdviceOneClickAway)
{
    StartSim();
    // The superuser may open anything, so the permission probe stands in for a user who may not.
    finder.Sources.mayOpen = [&](const std::string& path) { return path != sim->DevicePath(); };
    form.show();
    ShowComPortWindow();
    QListWidgetItem* row = RowOf(sim->DevicePath());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->text().contains("no permission")) << row->text().toStdString();
    EXPECT_TRUE(finder.HintText->toPlainText().contains(QString::fromStdString("may not open " + sim->DevicePath())));
    ASSERT_TRUE(finder.AdviceButton->isVisible());

    // The second click must show the same box again rather than a second one; the count below
    // checks this.
    QTest::mouseClick(finder.AdviceButton, Qt::LeftButton);
    QTest::mouseClick(finder.AdviceButton, Qt::LeftButton);
    ASSERT_NE(finder.AdviceBox(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return finder.AdviceBox()->isVisible(); }));
    const QString advice = finder.AdviceBox()->text();
    for (const char* part : {"sudo adduser $USER dialout", "uaccess", "udevadm trigger"})
        EXPECT_TRUE(advice.contains(part)) << part;
    EXPECT_TRUE(advice.contains(QString::fromStdString(sim->DevicePath())));
    int shown = 0;
    // Counts the visible message boxes among all top-level windows.
    for (QWidget* window : QApplication::topLevelWidgets())
        shown += qobject_cast<QMessageBox*>(window) && window->isVisible();
    EXPECT_EQ(shown, 1) << "asking twice shows the one box again";
    EXPECT_FALSE(form.VaComm().Active());
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppTest, DeviceListNamesAdaptersAndSaysWhatToDoAboutUnreachableOnes)
{
    SysfsFixture machine;
    // The fixture adds a USB serial device with its descriptive strings and a by-id name, which
    // the row shows.
    machine.AddUsb("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const std::string acm = machine.AddUsb("ttyACM0", {"Arduino (www.arduino.cc)", "Arduino Uno", "8573632383835"});
    const std::string far = machine.AddUsb("ttyUSB40", {"Prolific Technology Inc.", "USB-Serial Controller", ""});
    StartSim();
    finder.Sources.sysRoot = machine.SysRoot();
    finder.Sources.devRoot = machine.DevRoot();
    // The permission probe refuses only the second device, whose row must then say "no
    // permission".
    finder.Sources.mayOpen = [&](const std::string& path) { return path != acm; };
    form.show();
    ShowComPortWindow();
    ASSERT_EQ(finder.DeviceList->count(), 4);
    const auto rowText = [&](int i) { return finder.DeviceList->item(i)->text().toStdString(); };
    EXPECT_EQ(rowText(0), "COM1    " + sim->DevicePath() + "\nlinked in the port directory");
    EXPECT_EQ(rowText(1), "COM33    " + machine.DevRoot() +
                              "/ttyUSB0\nFTDI  FT232R USB UART  A50285BI\n"
                              "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    EXPECT_NE(rowText(2).find("no permission"), std::string::npos) << rowText(2);
    EXPECT_EQ(rowText(3).find(far + "\nProlific"), 0u) << rowText(3);

    // Tabbing into the list chooses nothing; the arrow keys choose as a click does.
    comPort.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&comPort));
    // Focus arrives by the Tab reason, which must not choose a row, so the number stays 1.
    finder.DeviceList->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(comPort.ComPortEdit1->value(), 1);
    QTest::keyClick(finder.DeviceList, Qt::Key_Down);
    EXPECT_EQ(comPort.ComPortEdit1->value(), 33);
    ClickRow(RowOf(sim->DevicePath()));
    ClickRow(RowOf(far));
    // Choosing a device with no COM number keeps the number from the previous row and shows a hint
    // to link one.
    EXPECT_EQ(comPort.ComPortEdit1->value(), 1) << "a device no number reaches leaves the number";
    EXPECT_EQ(finder.HintText->toPlainText().toStdString(),
              "To open " + far + ", link a number to it:\nln -s " + far + " " + home.PortDir() + "/COM97");
    // The advice button is hidden for this device because the probe lets the user open it.
    EXPECT_FALSE(finder.AdviceButton->isVisible());
    // Nothing cut off: the hint fits its box, every row fits the list's width.
    EXPECT_EQ(finder.HintText->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < finder.DeviceList->count(); ++i)
        EXPECT_EQ(rowText(i).find("\u2026"), std::string::npos) << rowText(i);
    SaveScreenshot(comPort, "comport.png");
}
