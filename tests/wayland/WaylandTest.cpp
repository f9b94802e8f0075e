// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// korvant on a headless Wayland compositor: its windows in this process against the
// controller stand-in on a pseudo-terminal linked as COM1, pictures taken by the compositor
// (build/screenshots/*-wayland.png, to look at), and the programs themselves as Wayland
// clients that name their desktop file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "app/Application.h"
#include "app/Unit1NC.h"
#include "app/Unit7.h"
#include "charts/TrendWindow.h"
#include "platform/framework/FormatFloat.h"
#include "serial/VaComm.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"
#include "tests/wayland/WaylandSuite.h"
#include "widgets/AbLED.h"
#include "widgets/AbVInd.h"

namespace {

constexpr int kTimeoutMs = 20000;

QString ScreenshotPath(const char* name)
{
    return QString(KORVANT_SCREENSHOT_DIR) + "/" + name;
}

int CountColour(const QImage& image, QRgb colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return n;
}

// The colour most pixels of the picture have: a window's face.
QRgb MostCommonColour(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] & 0xFFFFFF];
    }
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            best = colour, most = count;
    return best;
}

class WaylandTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Compositor().Running())
            GTEST_SKIP() << "No Wayland compositor here: " << Compositor().Problem().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    }

    // Takes the compositor's picture into build/screenshots/<name> until it holds the window
    // as the window draws itself: as many pixels of each of Colours as the window has (none
    // given: at least as many of the window's face), and none of Absent. The compositor shows a frame
    // once the program has handed it over, so a picture may come early; the last one stays.
    ::testing::AssertionResult ShowsOnTheCompositor(QWidget& window, const char* name, std::vector<QRgb> colours = {},
                                                    const std::vector<QRgb>& absent = {})
    {
        const QString path = ScreenshotPath(name);
        // Colours named by the caller must come out exactly as often as the window draws
        // them, so that an earlier frame (other digits, a lamp still dark) never passes.
        const bool exact = !colours.empty();
        QString problem;
        const bool shown = WaitUntil(
            [&] {
                const QImage own = window.grab().toImage();
                if (colours.empty())
                    colours.push_back(MostCommonColour(own));
                try {
                    Compositor().Screenshot(path);
                } catch (const std::exception& e) {
                    problem = e.what();
                    return false;
                }
                const QImage shot(path);
                bool all = !shot.isNull();
                problem = all ? "" : "unreadable picture";
                for (const QRgb c : colours) {
                    const int want = CountColour(own, c);
                    const int got = CountColour(shot, c);
                    problem += QString(" #%1: %2 of %3").arg(c & 0xFFFFFF, 6, 16, QChar('0')).arg(got).arg(want);
                    all = all && want > 0 && (exact ? got == want : got >= want);
                }
                for (const QRgb c : absent) {
                    const int got = CountColour(shot, c);
                    problem += QString(" #%1: %2, none wanted").arg(c & 0xFFFFFF, 6, 16, QChar('0')).arg(got);
                    all = all && got == 0;
                }
                return all;
            },
            std::chrono::milliseconds(kTimeoutMs));
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << " never showed the window:" << problem.toStdString();
    }

    ScopedConfigHome home;
    ScopedFormatLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
};

TEST_F(WaylandTest, MainWindowOpensThePortAndShowsLiveDataAndTheTrend)
{
    const SimProcess sim({"--com", "1", "--lambda", "1=0.998", "--lambda", "2=1.020", "--lambda", "3=0.987",
                          "--lambda", "4=1.000", "--volts", "13.8"});
    TKorvantApplication app;
    TForm1& form = app.Form1();
    std::vector<std::string> messages;
    form.Errors().SetShowBox([&](const std::string& message) { messages.push_back(message); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kTimeoutMs));

    ClickMenu(form, form.ComPortMenu);
    TComPortForm& comPort = app.ComPortForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&comPort, kTimeoutMs));
    QTest::mouseClick(comPort.Button1, Qt::LeftButton);  // port 1, the number it starts with
    ASSERT_TRUE(comPort.ComPortLED->Checked()) << (messages.empty() ? "" : messages.front());
    comPort.close();
    ASSERT_TRUE(WaitUntil([&] { return form.ValueInds[0]->Value() == 0.998f && form.Online_LED1->Checked(); },
                          std::chrono::milliseconds(kTimeoutMs)));
    ASSERT_TRUE(WaitUntil([&] { return form.ValueInds[1]->ShownValueText() == "1.020"; }));

    // The readouts' lime digits and the lit lamps' red, all of them on the compositor's screen.
    EXPECT_TRUE(ShowsOnTheCompositor(form, "main-wayland.png", {qRgb(0, 255, 0), qRgb(255, 0, 0)}));

    ClickMenu(form, form.Chart1);
    TTrendWindow& trend = app.TrendForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&trend, kTimeoutMs));
    form.hide();  // the trend alone in the picture: none of the main window's lime
    EXPECT_TRUE(ShowsOnTheCompositor(trend, "trend-wayland.png", {}, {qRgb(0, 255, 0)}));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A program started as a user starts it, with libwayland's protocol trace on its error
// output: it must connect, name its desktop file as the application id and hand the
// compositor a window's picture.
struct ProgramCase {
    const char* label;
    const char* path;
    const char* appId;  // the installed <appId>.desktop
    bool withLog;       // given a log file to show
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.label;
}

class WaylandProgram : public WaylandTest, public testing::WithParamInterface<ProgramCase> {};

TEST_P(WaylandProgram, ShowsItsWindowUnderItsDesktopFileName)
{
    const ProgramCase& c = GetParam();
    const QTemporaryDir dir;
    QStringList args;
    if (c.withLog) {
        const QString log = dir.filePath("run.csv");
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("KORVANT Log V1.0  10/12/2026\r\nTime, CH1, CH2, CH3, CH4\r\n"
                "14:03:27, 0.998, 1.020, 0.987, 1.000\r\n14:03:28, 1.002, 1.024, 0.991, 1.004\r\n"
                "14:03:29, 0.900, 1.100, 0.800, 1.200\r\n");
        f.close();
        args << log;
    }
    QProcessEnvironment env = Compositor().ClientEnvironment();
    env.insert("WAYLAND_DEBUG", "client");
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(c.path, args);
    ASSERT_TRUE(program.waitForStarted(kTimeoutMs)) << program.errorString().toStdString();

    QByteArray trace;
    const QByteArray appId = QByteArray("set_app_id(\"") + c.appId + "\")";
    const auto shown = [&] {
        trace += program.readAllStandardError();
        const qsizetype named = trace.indexOf(appId);
        return named >= 0 && trace.indexOf("wl_surface", named) >= 0 && trace.indexOf(".attach(wl_buffer", named) >= 0 &&
               trace.indexOf(".commit()", trace.indexOf(".attach(wl_buffer", named)) >= 0;
    };
    const bool ok = WaitUntil([&] { return shown() || program.state() == QProcess::NotRunning; },
                              std::chrono::milliseconds(kTimeoutMs)) &&
                    shown();
    const bool stillRunning = program.state() == QProcess::Running;
    if (ok && c.withLog) {
        try {
            Compositor().Screenshot(ScreenshotPath("view-wayland.png"));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    program.terminate();
    program.waitForFinished(kTimeoutMs);
    EXPECT_TRUE(stillRunning) << "ended early, exit code " << program.exitCode();
    ASSERT_TRUE(ok) << "no window named " << c.appId << "; the last of its protocol trace:\n"
                    << trace.right(3000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WaylandProgram,
    testing::Values(
        // label, program, application id, with a log
        ProgramCase{"Korvant", KORVANT_PATH, "korvant", false},
        ProgramCase{"KorvantView", KORVANT_VIEW_PATH, "korvant-view", true}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return info.param.label; });

}  // namespace
