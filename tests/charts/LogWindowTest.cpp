// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The log viewer on files, with real mouse and key input on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "charts/LambdaChart.h"
#include "charts/LogWindow.h"
#include "charts/UnitChooser.h"
#include "history/ChannelStats.h"
#include "log/CsvLog.h"
#include "platform/framework/ApplicationErrors.h"
#include "platform/framework/FormatFloat.h"
#include "tests/charts/ChartProbe.h"
#include "tests/support/EndlessFifo.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/Watchdog.h"

using namespace std::string_literals;

namespace {

// The start time in seconds since midnight: 50400 + 180 + 27 = 50607.
constexpr double kStart = 14 * 3600 + 3 * 60 + 27;  // 14:03:27

// A slow sine between 0.75 and 1.25, with a period of about 942 readings (94 s at 10 a second).
// Each channel is shifted by one radian, so the four channels differ.
float Wave(int i, int channel)
{
    return 1.0f + 0.25f * static_cast<float>(std::sin(i / 150.0 + channel));
}

// A log as TCsvLog writes it, in the locale in force: 10 readings a second from 14:03:27
// for `seconds`, none from `gapFrom` for `gapSeconds`.
std::string LogText(int seconds, int gapFrom = -1, int gapSeconds = 0)
{
    const TDateTime day = ToDateTime(2026, 12, 10);
    // A header line and a column line, each ending in CRLF as the log writer ends them.
    std::string text = TCsvLog::HeaderLine(day) + "\r\n" + TCsvLog::kColumnLine + "\r\n";
    // The value i/10 is the second, and each timestamp is a whole second, so the ten readings of
    // one second share it. A reading's time is the day plus seconds/86400, because a TDateTime
    // counts days.
    for (int i = 0; i < seconds * 10; ++i) {
        const int second = i / 10;
        // With the defaults (-1, 0) this is never true. For (1800, 180), seconds 1800 to 1979 are
        // dropped: 1800 readings, leaving 34200 of 36000.
        if (second >= gapFrom && second < gapFrom + gapSeconds)
            continue;
        text += TCsvLog::DataLine(day + (kStart + second) / 86400.0, {Wave(i, 0), Wave(i, 1), Wave(i, 2), Wave(i, 3)}) +
                "\r\n";
    }
    return text;
}

// Fixture with a temporary directory for logs, a fixed en-GB locale, a viewer made on first use,
// and the application errors it collects.
class LogWindowTest : public testing::Test {
protected:
    LogWindowTest()
    {
        // Routes application exceptions into `messages`. The destructor clears the handler again,
        // so no later code calls into a destroyed fixture.
        SetApplicationExceptionHandler([this](const std::string& message) { messages.push_back(message); });
    }
    ~LogWindowTest() override { SetApplicationExceptionHandler(nullptr); }

    // Writes the bytes exactly, with their size, so CRLFs and embedded NUL bytes stay. A failed
    // open fails the test, but the path is still returned.
    QString Write(const char* name, const std::string& contents)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents.data(), static_cast<qint64>(contents.size()));
        return path;
    }

    // The viewer shown, made in the locale in force.
    TLogWindow& Viewer()
    {
        // Made on first use, so a test can set its locale first. OtherLocalesReadTheSameLogs
        // relies on this: its first Viewer() call comes after the US locale is set.
        if (!viewer) {
            viewer = std::make_unique<TLogWindow>();
            viewer->show();
            // Waits until the window is exposed, so the plot area has a geometry before points are
            // mapped into it.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
        }
        return *viewer;
    }

    // The point of the plot area at a fraction of its width, halfway up.
    QPoint PlotPoint(double fraction)
    {
        TLambdaChart& chart = *Viewer().Chart;
        // The plot area is in chart coordinates. The point is mapped to the scene and then to the
        // view, so it can be used on the viewport. For example, fraction 0.25 of a plot 400 wide
        // starting at x=50 gives x=150.
        const QRectF plot = chart.chart()->plotArea();
        const QPointF inChart(plot.left() + fraction * plot.width(), plot.center().y());
        return chart.mapFromScene(chart.chart()->mapToScene(inChart));
    }

    void Wheel(double fraction, int angle)
    {
        QWidget* viewport = Viewer().Chart->viewport();
        const QPointF at = PlotPoint(fraction);
        // One notch is 120. In these tests a positive angle zooms in. sendEvent delivers the event
        // at once, so Range() is up to date when the call returns.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }

    // Reads a log as "Open Log..." does, and waits until it is read.
    static void Load(TLogWindow& window, const QString& path)
    {
        // Open returns while reading goes on, and Loading() stays true until the read is done or
        // refused.
        window.Open(path);
        ASSERT_TRUE(WaitUntil([&] { return !window.Loading(); }));
    }
    void Load(const QString& path) { Load(Viewer(), path); }

    // Clicks "Open Log..." for path, and waits until it is read or refused.
    void ClickOpen(const QString& path)
    {
        // The click takes its file name from this instead of asking for one.
        Viewer().AskLogFileName = [path] { return path; };
        QTest::mouseClick(Viewer().OpenButton, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !Viewer().Loading(); }));
    }

    // Waits for the redraw that follows a change of the range.
    bool Drawn() { return WaitUntil([&] { return !Viewer().Chart->Series(0)->points().isEmpty(); }); }

    // Declared first, so it is destroyed last, after the viewer.
    QTemporaryDir dir;
    ScopedFormatLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    std::unique_ptr<TLogWindow> viewer;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(LogWindowTest, ShowsAWholeLogDecimatedWithItsFigures)
{
    // An hour with three minutes missing at half time.
    const QString path = Write("hour.csv", LogText(3600, 1800, 180));
    Load(path);
    ASSERT_TRUE(Drawn());
    const TLogData& data = Viewer().Data();
    // 36000 readings minus the 1800 in the three missing minutes.
    EXPECT_EQ(data.Readings.size(), 34200u);
    EXPECT_EQ(Viewer().StatusLine->text().toStdString(),
              "34200 readings, 0 damaged lines skipped   " + path.toStdString());
    // The range covers the whole hour, gap included, from the first reading to 3599.9 s after it,
    // within 10 ms.
    const auto [from, to] = Viewer().Range();
    EXPECT_NEAR(from, kStart, 0.01);
    EXPECT_NEAR(to, kStart + 3599.9, 0.01);

    const int columns = Viewer().Chart->Columns();
    for (int c = 0; c < 4; ++c) {
        // At most two points per plot column plus two, so 34200 readings are drawn with far fewer
        // points, for example at most 1202 on a 600-column plot.
        EXPECT_LE(static_cast<int>(DrawnPoints(*Viewer().Chart, c).size()), 2 * columns + 2) << "CH" << c + 1;
        // One piece before the gap and one after it.
        EXPECT_EQ(PieceLengths(*Viewer().Chart, c).size(), 2u) << "the missing minutes break the line";
        // The statistics are recomputed from the readings and formatted with the same "0.000"
        // pattern, so the labels must show exactly this min, mean and max.
        TChannelStats stats;
        for (const TReading& r : data.Readings)
            stats.Add(r.Lambda[static_cast<size_t>(c)]);
        const auto& labels = Viewer().StatsLabels[static_cast<size_t>(c)];
        EXPECT_EQ(labels[0]->text().toStdString(), FormatFloat("0.000", stats.Min));
        EXPECT_EQ(labels[1]->text().toStdString(), FormatFloat("0.000", stats.Mean()));
        EXPECT_EQ(labels[2]->text().toStdString(), FormatFloat("0.000", stats.Max));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(LogWindowTest, WheelBoxKeysAndDraggingZoomAndMove)
{
    Load(Write("ten-minutes.csv", LogText(600)));
    ASSERT_TRUE(Drawn());
    const auto whole = Viewer().Range();
    const double span = whole.second - whole.first;

    // The wheel zooms in around the time under the mouse, and out again.
    Wheel(0.25, 120);
    // One notch shrinks the span to 0.8 of itself and keeps the time under the mouse fixed. For a
    // span of about 600 s it becomes 480 s, and the time at the quarter mark (about 150 s in)
    // stays at the quarter mark.
    auto range = Viewer().Range();
    EXPECT_NEAR(range.second - range.first, span * 0.8, 0.5);
    EXPECT_NEAR(range.first + 0.25 * (range.second - range.first), whole.first + 0.25 * span, 0.5);
    // A notch back restores the span, within half a second.
    Wheel(0.25, -120);
    range = Viewer().Range();
    EXPECT_NEAR(range.second - range.first, span, 0.5);

    // A box dragged from a quarter to a half of the width shows that time.
    TLambdaChart& chart = *Viewer().Chart;
    // The box starts 50 px above the middle and ends 50 px below it, so only its horizontal extent
    // sets the time. The moves in between make it a drag.
    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, PlotPoint(0.25) - QPoint(0, 50));
    QTest::mouseMove(chart.viewport(), PlotPoint(0.4));
    QTest::mouseMove(chart.viewport(), PlotPoint(0.5) + QPoint(0, 50));
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, PlotPoint(0.5) + QPoint(0, 50));
    // The box covers a quarter of the span, so a range narrower than 0.3 of the span shows the box
    // has been applied.
    ASSERT_TRUE(WaitUntil([&] { return Viewer().Range().second - Viewer().Range().first < span * 0.3; }));
    range = Viewer().Range();
    EXPECT_NEAR(range.first, whole.first + 0.25 * span, span * 0.01);
    EXPECT_NEAR(range.second, whole.first + 0.5 * span, span * 0.01);
    ASSERT_TRUE(Drawn());
    // Decimation still holds when zoomed in.
    for (int c = 0; c < 4; ++c)
        EXPECT_LE(static_cast<int>(DrawnPoints(chart, c).size()), 2 * chart.Columns() + 2);

    // The arrow keys move by a tenth, the middle button drags, Home shows it all.
    const auto boxed = Viewer().Range();
    // The arrow and Home keys go to the chart only while it has focus.
    chart.setFocus();
    QTest::keyClick(&chart, Qt::Key_Left);
    range = Viewer().Range();
    // Left moves back by a tenth of the span. For a box of about 150 s, that is 15 s earlier.
    EXPECT_NEAR(range.first, boxed.first - 0.1 * (boxed.second - boxed.first), 0.01);
    QTest::mousePress(chart.viewport(), Qt::MiddleButton, {}, PlotPoint(0.6));
    QTest::mouseMove(chart.viewport(), PlotPoint(0.4));
    QTest::mouseRelease(chart.viewport(), Qt::MiddleButton, {}, PlotPoint(0.4));
    const auto dragged = Viewer().Range();
    // Dragging the content from 0.6 to 0.4 of the width moves the view 0.2 of its span later,
    // within 5%.
    EXPECT_NEAR(dragged.first, range.first + 0.2 * (range.second - range.first), 0.05 * (range.second - range.first));
    QTest::keyClick(&chart, Qt::Key_Home);
    range = Viewer().Range();
    EXPECT_NEAR(range.first, whole.first, 0.01);
    EXPECT_NEAR(range.second, whole.second, 0.01);

    // Never beyond the log, never narrower than a second.
    Viewer().Pan(-5);
    EXPECT_NEAR(Viewer().Range().first, whole.first, 0.01);
    // Sixty notches at 0.8 each would shrink 600 s to below a millisecond, so the span must stop
    // at kMinSpan.
    for (int i = 0; i < 60; ++i)
        Wheel(0.5, 120);
    range = Viewer().Range();
    EXPECT_NEAR(range.second - range.first, TLogWindow::kMinSpan, 0.01);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LogWindowTest, ShowsTheTimeAndValuesUnderTheMouse)
{
    Load(Write("minute.csv", LogText(60)));
    ASSERT_TRUE(Drawn());
    // Ten seconds, from 14:03:37 to 14:03:47, so the middle of the plot is 14:03:42.
    Viewer().ShowRange(kStart + 10, kStart + 20);
    ASSERT_TRUE(WaitUntil([&] { return Viewer().Range().first == kStart + 10; }));
    QTest::mouseMove(Viewer().Chart->viewport(), PlotPoint(0.5));  // 14:03:42
    ASSERT_TRUE(WaitUntil([&] { return Viewer().Readout->text().startsWith("14:03:42"); }))
        << Viewer().Readout->text().toStdString();
    // The reading at 15 s in, within a tenth of a second. The readout must show its CH2 value in
    // the "0.000" format.
    const TReading* reading = Viewer().Data().View().Nearest(kStart + 15, 0.1);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(Viewer().Readout->text().contains("CH2 " + QString::fromStdString(FormatFloat("0.000", reading->Lambda[1]))))
        << Viewer().Readout->text().toStdString();

    // AFR of a fuel, as in the trend.
    QComboBox* units = Viewer().Units->UnitBox;
    units->setFocus();
    // The next unit in the box shows values times 14.7, with two decimals.
    QTest::keyClick(units, Qt::Key_Down);
    // One pixel over, so the mouse actually moves again and the readout is refreshed in the new
    // unit.
    QTest::mouseMove(Viewer().Chart->viewport(), PlotPoint(0.5) + QPoint(1, 0));
    ASSERT_TRUE(WaitUntil([&] {
        return Viewer().Readout->text().contains("CH2 " + QString::fromStdString(FormatFloat("0.00", reading->Lambda[1] * 14.7)));
    })) << Viewer().Readout->text().toStdString();
    // Each statistics label is still a single number, with one decimal point.
    EXPECT_EQ(Viewer().StatsLabels[0][0]->text().count('.'), 1);
    SaveScreenshot(Viewer(), "view.png");
}

// A user whose locale has a decimal comma and 12-hour times reads logs from anywhere.
TEST_F(LogWindowTest, OtherLocalesReadTheSameLogs)
{
    // Written in the en-GB locale.
    const QString written = Write("uk.csv", LogText(30));  // 14:03:27, 0.998, ...
    {
        const ScopedFormatLocale german(QLocale(QLocale::German, QLocale::Germany));
        // A viewer of its own, destroyed when the German scope ends, so the fixture's viewer is
        // made later in the US locale.
        TLogWindow viewer;
        Load(viewer, written);
        // 30 s at 10 readings a second, all read even though this locale uses a decimal comma.
        EXPECT_EQ(viewer.Data().Readings.size(), 300u);
        EXPECT_EQ(viewer.Data().Skipped, 0u);
        // The figures are shown the German way, with a comma.
        EXPECT_TRUE(viewer.StatsLabels[0][1]->text().contains(',')) << viewer.StatsLabels[0][1]->text().toStdString();
    }
    const ScopedFormatLocale american(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString twelveHours = Write("us.csv", LogText(30));  // 2:03:27 PM, 0.998, ...
    // Checks that the log writer really writes 12-hour times in this locale. Without that, the
    // file would not test reading them.
    ASSERT_TRUE(LogText(1).find("2:03:27 PM, ") != std::string::npos);
    Load(twelveHours);
    EXPECT_EQ(Viewer().Data().Readings.size(), 300u);
    // "2:03:27 PM" must read back as exactly 50607 s.
    EXPECT_EQ(Viewer().Data().Readings.front().Time, kStart);
    ASSERT_TRUE(Drawn());
    QTest::mouseMove(Viewer().Chart->viewport(), PlotPoint(0.5));  // 2:03:42 PM
    // The whole view runs from 0 to 29.9 s, so its middle is 14.95 s in, which can show as 2:03:41
    // or 2:03:42. Only the prefix is checked.
    EXPECT_TRUE(WaitUntil([&] { return Viewer().Readout->text().startsWith("2:03:4"); }))
        << Viewer().Readout->text().toStdString();
    EXPECT_TRUE(Viewer().Readout->text().contains(" PM   CH1 "));
}

namespace {

// column: file, contents, what the status line or the one message says, whether a program
// feeds the contents, and then more readings without end, through a named pipe
struct BadFile {
    const char* name;
    std::string contents;
    const char* says;
    bool pipe = false;
};

// Failures name the row instead of printing the struct's bytes.
void PrintTo(const BadFile& f, std::ostream* out)
{
    *out << f.name;
}

class LogWindowBadFile : public LogWindowTest, public testing::WithParamInterface<BadFile> {};

// Files that must be refused or read only partly. The `s` suffix keeps the embedded NUL bytes in
// DamagedLines: two good lines, one cut short, and one of junk. The megabytes row runs 3 MB with
// no line end. The pipe row holds only a header, and the rest is supplied by the writer.
const BadFile kBadFiles[] = {
    {"Empty", "", "is not a KORVANT log: the file is empty"},
    {"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) + std::string(3000, '\0'),
     "is not a KORVANT log: line 1 does not begin with \"KORVANT Log V1.0  \": \"?ELF????????????"},
    {"HeaderOnly", "KORVANT Log V1.0  10/12/2026\r\nTime, CH1, CH2, CH3, CH4\r\n", "0 readings, 0 damaged lines skipped"},
    {"DamagedLines",
     "KORVANT Log V1.0  10/12/2026\r\nTime, CH1, CH2, CH3, CH4\r\n14:03:27, 0.998, 1.020, 0.987, 1.000\r\n"
     "14:03:27, 0.9\0\0\0\r\n14:03:28, 0.998, 1.020, 0.987, 1.000\r\n#*!\r\n"s,
     "2 readings, 2 damaged lines skipped"},
    {"AFirstLineOfMegabytes", "KORVANT Log V1.0  " + std::string(3000000, '0'),
     "is not a KORVANT log: line 1 runs on for more than 4096 bytes without a line end"},
    {"APipe", "KORVANT Log V1.0  10/12/2026\r\nTime, CH1, CH2, CH3, CH4\r\n",
     ": it is a named pipe (FIFO); logs are read from regular files only", true},
};

}  // namespace

TEST_P(LogWindowBadFile, NeverCrashesAndSaysWhatItFound)
{
    const BadFile& file = GetParam();
    const Watchdog watchdog;
    // A good log of 200 readings is opened first, so a refusal can be seen to leave it shown.
    ClickOpen(Write("good.csv", LogText(20)));
    ASSERT_EQ(Viewer().Data().Readings.size(), 200u);
    const QString status = Viewer().StatusLine->text();

    std::unique_ptr<EndlessFifo> writer;
    // For the pipe row nothing is written here. EndlessFifo is given the path, the header, and a
    // reading line to repeat.
    const QString path = file.pipe ? dir.filePath(file.name) : Write(file.name, file.contents);
    if (file.pipe)
        writer = std::make_unique<EndlessFifo>(path.toStdString(), file.contents, "14:03:27, 1.000, 1.000, 1.000, 1.000\r");
    ClickOpen(path);
    // The row does not say which outcome to expect. If the viewer took the file, there must be no
    // message and the status must begin with `says`. Otherwise there must be exactly one message,
    // naming the path and `says`.
    if (Viewer().Data().Path == path.toStdString()) {
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(Viewer().StatusLine->text().startsWith(file.says)) << Viewer().StatusLine->text().toStdString();
        Viewer().ShowWhole();
        // Even with no readings, as in HeaderOnly, showing the whole log must give a range of
        // positive width.
        ASSERT_TRUE(WaitUntil([&] { return Viewer().Range().second > Viewer().Range().first; }));
    } else {
        ASSERT_EQ(messages.size(), 1u) << "one message, nothing else";
        EXPECT_NE(messages[0].find(path.toStdString()), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(file.says), std::string::npos) << messages[0];
        EXPECT_EQ(Viewer().StatusLine->text(), status) << "the log shown stays";
        EXPECT_EQ(Viewer().Data().Readings.size(), 200u);
    }
}

INSTANTIATE_TEST_SUITE_P(LogWindow, LogWindowBadFile, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A long read goes on behind the window: it tells how far it has come, can be cancelled,
// and leaves the log shown as it was until it is done. "Reload" takes in what was added.
TEST_F(LogWindowTest, ReadsInTheBackgroundWithProgressAndCancel)
{
    const QString small = Write("small.csv", LogText(20));
    ClickOpen(small);
    ASSERT_EQ(Viewer().Data().Readings.size(), 200u);
    const QString status = Viewer().StatusLine->text();

    // 40 MB: a minute of readings over and over.
    const std::string minute = LogText(60).substr(LogText(0).size());
    std::string big = LogText(0);
    // Appends minutes until the file reaches 40 MiB (41943040 bytes).
    while (big.size() < (size_t{40} << 20))
        big += minute;
    const QString bigPath = Write("big.csv", big);
    // Counts the lines by dividing by the length of one line of `minute`. The count is exact only
    // while all lines have the same length.
    const size_t bigReadings = (big.size() - LogText(0).size()) / (minute.size() / 600);
    // Frees the 40 MB text before the viewer reads the file.
    big.clear();
    big.shrink_to_fit();
    std::vector<int> shown;
    // Records every progress value, to check later that it only rises.
    QObject::connect(Viewer().Progress, &QProgressBar::valueChanged, [&](int value) { shown.push_back(value); });

    Viewer().AskLogFileName = [&] { return bigPath; };
    QTest::mouseClick(Viewer().OpenButton, Qt::LeftButton);
    ASSERT_TRUE(Viewer().Loading()) << "the click returns while the file is read";
    EXPECT_TRUE(Viewer().Progress->isVisible());
    EXPECT_TRUE(Viewer().StatusLine->text().startsWith("Reading " + bigPath)) << Viewer().StatusLine->text().toStdString();
    // Cancelling must bring back the status line and the 200 readings of the small log.
    QTest::mouseClick(Viewer().CancelButton, Qt::LeftButton);
    EXPECT_FALSE(Viewer().Loading());
    EXPECT_FALSE(Viewer().Progress->isVisible());
    EXPECT_FALSE(Viewer().CancelButton->isVisible());
    EXPECT_EQ(Viewer().StatusLine->text(), status);
    EXPECT_EQ(Viewer().Data().Readings.size(), 200u) << "the log shown stays";

    shown.clear();
    ClickOpen(bigPath);
    EXPECT_EQ(Viewer().Data().Readings.size(), bigReadings);
    EXPECT_EQ(Viewer().Data().Path, bigPath.toStdString());
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // At least one value strictly between 0 and 100, so progress was shown while reading and not
    // only at the ends.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 100; })) << "progress on the way";
    EXPECT_FALSE(Viewer().Progress->isVisible());

    // The small log grows; "Reload" shows it as it is now.
    ClickOpen(small);
    QFile grow(small);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    // One more second of readings: 10 lines, making 210.
    grow.write(QByteArray::fromStdString(LogText(1).substr(LogText(0).size())));
    grow.close();
    // Reload reads the same path again, so the lines just added are taken in.
    QTest::mouseClick(Viewer().ReloadButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !Viewer().Loading(); }));
    EXPECT_EQ(Viewer().Data().Readings.size(), 210u);
    EXPECT_TRUE(messages.empty());
}
