// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Instruments window and its settings file: what the file gives at start-up, what the
// window keeps for the next start, and what the unit and the smoothing do to the meters,
// readouts, trend and log, against the controller stand-in linked as COM1.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AlarmSound.h"
#include "app/Application.h"
#include "app/InstrumentLabels.h"
#include "app/InstrumentsFile.h"
#include "app/InstrumentsWindow.h"
#include "app/InstrumentsWriter.h"
#include "app/ProgramSettings.h"
#include "app/Unit1NC.h"
#include "app/Unit7.h"
#include "charts/TrendWindow.h"
#include "charts/UnitChooser.h"
#include "platform/framework/FormatFloat.h"
#include "tests/support/CrLfLines.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/SimProcess.h"
#include "tests/support/Watchdog.h"
#include "widgets/AbLED.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

namespace {

std::string ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

void WriteAll(const QString& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// A channel's limits, as a test writes them.
TInstrumentSettings::TLimits Limits(std::optional<double> rich, std::optional<double> lean)
{
    return {rich, lean};
}

// --- the file

TEST(InstrumentsFile, NoFileGivesTheDefaultsAndMakesNone)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("korvant/korvant.conf");
    const TInstrumentsRead read = ReadInstruments(path);
    EXPECT_EQ(read.Settings, TInstrumentSettings{});
    EXPECT_TRUE(read.Problems.empty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The keys as a fleet's shared file has them, with the comments people write beside them.
TEST(InstrumentsFile, ReadsEveryKeyBesideItsComment)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("korvant.conf");
    WriteAll(path,
             "[display]\n"
             "unit=afr               ; lambda or afr\n"
             "stoich=9.8             ; E85\n"
             "peak_hold=true\n"
             "smoothing=0.3\n"
             "[alarm]\n"
             "delay=0.5\n"
             "sound=true\n"
             "[channel1]\n"
             "rich=0.85              ; lambda\n"
             "lean=1.10\n"
             "[channel3]\n"
             "rich=\n"
             "lean=1.2\n");
    const TInstrumentsRead read = ReadInstruments(path);
    TInstrumentSettings expected;
    expected.Unit = TValueUnit::Afr(9.8);
    expected.PeakHold = true;
    expected.Smoothing = 0.3;
    expected.AlarmDelay = 0.5;
    expected.Sound = true;
    expected.Channels[0] = Limits(0.85, 1.10);
    expected.Channels[2] = Limits(std::nullopt, 1.2);
    EXPECT_EQ(read.Settings, expected);
    EXPECT_TRUE(read.Problems.empty()) << read.Problems.front();
}

// column: the lines of the file, the start of its one problem, the unit's ratio then (0: lambda)
struct BadValueCase {
    const char* name;
    const char* lines;
    const char* problem;
    double ratio = 9.8;
};

void PrintTo(const BadValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class InstrumentsBadValue : public testing::TestWithParam<BadValueCase> {};

// Every file here also sets AFR for E85, an alarm tone and a lean limit on channel 4: each
// bad value is ignored with one problem naming its key, and those still apply.
TEST_P(InstrumentsBadValue, IsNamedAndIgnoredWhileTheRestApplies)
{
    const BadValueCase& c = GetParam();
    const QTemporaryDir dir;
    const QString path = dir.filePath("korvant.conf");
    const std::string text =
        std::string("[display]\nunit=afr\nstoich=9.8\n[alarm]\nsound=true\n[channel4]\nlean=1.1\n") + c.lines;
    WriteAll(path, text);
    const QDateTime modified = QFileInfo(path).lastModified();

    const TInstrumentsRead read = ReadInstruments(path);
    ASSERT_EQ(read.Problems.size(), 1u);
    EXPECT_EQ(read.Problems[0].rfind(c.problem, 0), 0u) << read.Problems[0];
    EXPECT_NE(read.Problems[0].find("ignored"), std::string::npos) << read.Problems[0];
    EXPECT_TRUE(read.Settings.Sound);
    EXPECT_EQ(read.Settings.Channels[3], Limits(std::nullopt, 1.1));
    EXPECT_EQ(read.Settings.Unit, c.ratio > 0 ? TValueUnit::Afr(c.ratio) : TValueUnit());
    EXPECT_FALSE(read.Settings.PeakHold);
    EXPECT_EQ(read.Settings.Smoothing, 0);
    EXPECT_EQ(read.Settings.AlarmDelay, 0.3);
    EXPECT_EQ(read.Settings.Channels[1], TInstrumentSettings::TLimits{});
    EXPECT_EQ(ReadAll(path), text) << "the file is not rewritten";
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

INSTANTIATE_TEST_SUITE_P(
    File, InstrumentsBadValue,
    testing::Values(
        // name, lines, start of the problem, ratio
        BadValueCase{"UnitText", "[display]\nunit=kg\n", "[display] unit=kg", 0},
        BadValueCase{"StoichText", "[display]\nstoich=gas\n", "[display] stoich=gas", kDefaultStoich},
        BadValueCase{"StoichNaN", "[display]\nstoich=nan\n", "[display] stoich=nan", kDefaultStoich},
        BadValueCase{"StoichBelowOne", "[display]\nstoich=0.5\n", "[display] stoich=0.5", kDefaultStoich},
        BadValueCase{"StoichAboveThirty", "[display]\nstoich=31\n", "[display] stoich=31", kDefaultStoich},
        BadValueCase{"StoichWithAComma", "[display]\nstoich=14,7\n", "[display] stoich=14,7", kDefaultStoich},
        BadValueCase{"PeakHoldText", "[display]\npeak_hold=maybe\n", "[display] peak_hold=maybe"},
        BadValueCase{"SmoothingNotOffered", "[display]\nsmoothing=0.5\n", "[display] smoothing=0.5"},
        BadValueCase{"SmoothingInfinite", "[display]\nsmoothing=inf\n", "[display] smoothing=inf"},
        BadValueCase{"DelayNegative", "[alarm]\ndelay=-1\n", "[alarm] delay=-1"},
        BadValueCase{"DelayNaN", "[alarm]\ndelay=NaN\n", "[alarm] delay=NaN"},
        BadValueCase{"RichText", "[channel2]\nrich=rich\n", "[channel2] rich=rich"},
        BadValueCase{"LeanNaN", "[channel2]\nlean=nan\n", "[channel2] lean=nan"},
        BadValueCase{"LeanZero", "[channel2]\nlean=0\n", "[channel2] lean=0"},
        BadValueCase{"RichAboveLean", "[channel2]\nrich=1.2\nlean=1.1\n", "[channel2] rich=1.2 is not below lean=1.1"}),
    [](const testing::TestParamInfo<BadValueCase>& info) { return info.param.name; });

// What the window saves reads back the same, and the file's other groups stay.
TEST(InstrumentsFile, WritesWhatReadsBackAndKeepsTheOtherGroups)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("korvant/korvant.conf");
    WriteAll(path, "[port]\nreconnect=false\n[display]\nstoich=6.4\n");
    TInstrumentSettings settings;
    settings.PeakHold = true;
    settings.Smoothing = 1;
    settings.AlarmDelay = 1.5;
    settings.Channels[1] = Limits(0.8, std::nullopt);
    settings.Channels[3] = Limits(0.75, 1.25);
    WriteInstruments(settings, path);
    EXPECT_EQ(ReadInstruments(path).Settings, settings);
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("reconnect=false"), std::string::npos) << text;
    EXPECT_NE(text.find("stoich=6.4"), std::string::npos) << "lambda leaves the fuel of AFR users\n" << text;
    EXPECT_NE(text.find("[channel1]\nlean=\nrich=\n"), std::string::npos) << text;

    settings.Unit = TValueUnit::Afr(15.5);
    WriteInstruments(settings, path);
    EXPECT_EQ(ReadInstruments(path).Settings, settings);
}

// A home folder on a medium that stops answering: changes are handed over at once, and once
// the medium answers, the newest of them is in the file, in a folder made for it. The
// changes are made on a thread of the test's own, so that a writer that waited for the
// medium fails the test instead of holding it, frozen, for good.
TEST(InstrumentsWriter, AFrozenMediumHoldsUpNoChangeAndTheNewestIsKept)
{
    const Watchdog watchdog(std::chrono::seconds(90));
    std::string whyNot;
    const auto medium = ScratchMount::Make(ScratchMount::Kind::FreezableExt4, whyNot);
    if (!medium)
        GTEST_SKIP() << whyNot;
    const QString path = QString::fromStdString(medium->Path("korvant/korvant.conf"));
    TInstrumentsWriter writer(path);
    std::vector<std::string> failures;
    writer.OnFailure = [&](const std::string& message) { failures.push_back(message); };
    TInstrumentSettings settings;
    ASSERT_TRUE(medium->Freeze());
    std::future<void> changes = std::async(std::launch::async, [&] {
        for (const double delay : {1.0, 2.0, 4.5}) {
            settings.AlarmDelay = delay;
            writer.Write(settings);
        }
    });
    const bool handedOver = changes.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    ASSERT_TRUE(medium->Thaw());
    changes.get();
    EXPECT_TRUE(handedOver) << "the changes waited for the medium";
    ASSERT_TRUE(writer.WaitUntilWritten(std::chrono::seconds(20)));
    EXPECT_EQ(ReadInstruments(path).Settings, settings);
    QTest::qWait(0);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// column: stoichiometric ratio (0: lambda), the meter's scale
struct ScaleCase {
    double ratio;
    TMeterScale scale;
};

class MeterScales : public testing::TestWithParam<ScaleCase> {};

TEST_P(MeterScales, AreRoundInTheUnitShown)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(MeterScale(c.ratio > 0 ? TValueUnit::Afr(c.ratio) : TValueUnit()), c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, MeterScales,
    testing::Values(
        // ratio, {from, to, steps, label pattern}
        ScaleCase{0, {0.65f, 1.35f, 14, "#0.00"}},      // the design
        ScaleCase{14.7, {10, 20, 10, "#0"}},             // gasoline
        ScaleCase{15.5, {10, 21, 11, "#0"}},             // LPG
        ScaleCase{9.8, {6.5f, 13, 13, "#0.0"}},          // E85
        ScaleCase{6.4, {4, 8.5f, 9, "#0.0"}},            // methanol
        ScaleCase{30, {20, 40, 10, "#0"}},               // the highest ratio offered
        ScaleCase{1, {0.65f, 1.35f, 14, "#0.00"}}));     // the lowest: lambda's own steps

// --- the program

class InstrumentsTest : public testing::Test {
protected:
    InstrumentsTest() { Start(); }

    // A start of the program, with the settings file as it is.
    void Start()
    {
        app.reset();
        messages.clear();
        app = std::make_unique<TKorvantApplication>();
        Form().Errors().SetShowBox([this](const std::string& message) { messages.push_back(message); });
    }

    TForm1& Form() { return app->Form1(); }
    TInstrumentsWindow& Window() { return app->InstrumentsForm(); }

    void StartSim(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--com", "1"});
        sim = std::make_unique<SimProcess>(args);
    }

    void OpenPort()
    {
        ClickMenu(Form(), Form().ComPortMenu);
        TComPortForm& comPort = app->ComPortForm();
        ASSERT_TRUE(WaitUntil([&] { return comPort.isVisible(); }));
        comPort.ComPortEdit1->setValue(1);
        QTest::mouseClick(comPort.Button1, Qt::LeftButton);
        ASSERT_TRUE(comPort.ComPortLED->Checked()) << (messages.empty() ? "" : messages.front());
        comPort.close();
    }

    void ShowWindow()
    {
        Form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
        ClickMenu(Form(), Form().Instruments1);
        ASSERT_TRUE(WaitUntil([&] { return Window().isVisible(); }));
    }

    // Picks an item of a list with the keyboard, as a user does.
    static void Choose(QComboBox* box, const QString& item)
    {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), item);
    }

    static void TypeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // "Log Start" into a file of its own until it holds `lines` readings, then "Log Stop":
    // each reading's columns after the time.
    std::vector<std::string> LogReadings(const QString& name, size_t lines)
    {
        const QString path = dir.filePath(name);
        Form().AskLogFileName = [path] { return path; };
        QTest::mouseClick(Form().LogStartButton, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return CrLfLines(ReadAll(path)).size() >= lines + 2; }));
        QTest::mouseClick(Form().LogStopButton, Qt::LeftButton);
        EXPECT_TRUE(Form().Log().WaitUntilWritten(std::chrono::seconds(15)));
        std::vector<std::string> readings;
        const std::vector<std::string> all = CrLfLines(ReadAll(path));
        for (size_t i = 2; i < all.size(); ++i)
            readings.push_back(all[i].substr(all[i].find(',')));
        return readings;
    }

    ScopedConfigHome home;
    ScopedFormatLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<TKorvantApplication> app;
    std::vector<std::string> messages;
};

TEST_F(InstrumentsTest, WithoutASettingsFileTheWindowIsTheDesignAndNothingIsWritten)
{
    EXPECT_EQ(Form().Instruments(), TInstrumentSettings{});
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Form().Meters[i]->SignalSettings().Name1(), "LAMBDA CH" + std::to_string(i + 1));
        EXPECT_EQ(Form().ValueInds[i]->SignalSettings().Name1(), "CH" + std::to_string(i + 1) + " LAMBDA");
    }
    EXPECT_EQ(Form().ValueInds[0]->SignalSettings().ValueFormat(), "0.000");
    ShowWindow();
    EXPECT_EQ(Window().Units->UnitBox->currentText(), "Lambda");
    EXPECT_EQ(Window().SmoothingBox->currentText(), "none");
    EXPECT_FALSE(Window().PeakHoldBox->isChecked());
    EXPECT_FALSE(Window().SoundBox->isChecked());
    EXPECT_EQ(Window().NoSoundText->isVisible(), !AlarmToneAvailable()) << "the window says when alarms are shown only";
    EXPECT_TRUE(Window().RichBoxes[0]->text().isEmpty());
    app.reset();
    EXPECT_FALSE(QFileInfo::exists(ProgramSettingsPath()));
}

// AFR for gasoline: 14.70 where lambda is 1.000, round AFR on the scales, "AFR" in the
// captions, the trend in AFR too; the log's bytes stay those of lambda.
TEST_F(InstrumentsTest, AfrShowsLambdaTimesTheRatioAndTheLogKeepsLambda)
{
    StartSim({"--lambda", "1=1.000", "--lambda", "2=0.900", "--lambda", "3=1.100", "--lambda", "4=0.800"});
    Form().show();
    OpenPort();
    ASSERT_TRUE(WaitUntil([&] { return Form().ValueInds[0]->Value() == 1.0f; }));
    const QSize readoutSize = Form().ValueInds[0]->size();
    const std::vector<std::string> lambdaLog = LogReadings("lambda.csv", 5);

    ShowWindow();
    Choose(Window().Units->UnitBox, "AFR gasoline 14.7");
    EXPECT_EQ(Form().Instruments().Unit, TValueUnit::Afr(14.7));
    ASSERT_TRUE(WaitUntil([&] { return Form().ValueInds[0]->ShownValueText() == "14.70"; }))
        << Form().ValueInds[0]->ShownValueText();
    EXPECT_EQ(Form().Meters[0]->Value(), static_cast<float>(1.0f * 14.7));
    EXPECT_TRUE(WaitUntil([&] { return Form().ValueInds[1]->ShownValueText() == "13.23"; }));
    EXPECT_EQ(Form().Meters[0]->SignalSettings().Name1(), "AFR CH1");
    EXPECT_EQ(Form().ValueInds[3]->SignalSettings().Name1(), "CH4 AFR");
    EXPECT_EQ(Form().Meters[2]->SignalSettings().ValueFrom(), 10.0f);
    EXPECT_EQ(Form().Meters[2]->SignalSettings().ValueTo(), 20.0f);
    EXPECT_EQ(Form().Meters[2]->ScaleSettings().Steps(), 10);
    EXPECT_EQ(Form().Meters[2]->ScaleSettings().ValueFormat(), "#0");
    EXPECT_EQ(app->TrendForm().Units->Unit(), TValueUnit::Afr(14.7));
    QTest::qWait(0);
    EXPECT_EQ(Form().ValueInds[0]->size(), readoutSize) << "AFR's two decimals fill lambda's box";
    QDir().mkpath(KORVANT_SCREENSHOT_DIR);
    Form().grab().save(QString(KORVANT_SCREENSHOT_DIR) + "/main-afr.png");

    const std::vector<std::string> afrLog = LogReadings("afr.csv", 5);
    ASSERT_FALSE(afrLog.empty());
    EXPECT_EQ(std::set<std::string>(afrLog.begin(), afrLog.end()),
              std::set<std::string>(lambdaLog.begin(), lambdaLog.end()));
    EXPECT_EQ(afrLog.front(), ", 1.000, 0.900, 1.100, 0.800");

    // Back to lambda: the design's scale and captions again.
    Choose(Window().Units->UnitBox, "Lambda");
    EXPECT_TRUE(WaitUntil([&] { return Form().ValueInds[0]->ShownValueText() == "1.000"; }));
    EXPECT_EQ(Form().Meters[0]->SignalSettings().Name1(), "LAMBDA CH1");
    EXPECT_EQ(Form().Meters[0]->SignalSettings().ValueFrom(), 0.65f);
    EXPECT_EQ(Form().Meters[0]->SignalSettings().ValueTo(), 1.35f);
    EXPECT_EQ(Form().Meters[0]->ScaleSettings().Steps(), 14);
    EXPECT_EQ(Form().Meters[0]->ScaleSettings().ValueFormat(), "#0.00");
    EXPECT_EQ(Form().Meters[0]->SignalSettings().ValueFormat(), "#0.000");
    EXPECT_EQ(Form().Meters[0]->LimitUpper(), 2.0f);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A square wave between 0.9 and 1.1 averaged over a second: the displays pass through the
// values between, while the log and the trend get only the two the controller sent.
TEST_F(InstrumentsTest, SmoothingAveragesTheDisplaysButNotTheLogOrTheTrend)
{
    WriteAll(ProgramSettingsPath(), "[display]\nsmoothing=1\n");
    Start();
    EXPECT_EQ(Form().ValueInds[0]->SignalSettings().Name1(), "CH1 LAMBDA avg 1 s");
    EXPECT_EQ(Form().Meters[0]->SignalSettings().Name1(), "LAMBDA CH1 avg 1 s");
    StartSim({"--lambda", "1=square:0.9:1.1:1.6", "--lambda", "2=1.000", "--lambda", "3=1.000", "--lambda", "4=1.000"});
    Form().show();
    OpenPort();

    bool meterBetween = false;
    bool readoutBetween = false;
    const auto between = [](float v) { return v > 0.91f && v < 1.09f; };
    ASSERT_TRUE(WaitUntil([&] {
        meterBetween = meterBetween || between(Form().Meters[0]->Value());
        readoutBetween = readoutBetween || between(Form().ValueInds[0]->Value());
        return meterBetween && readoutBetween;
    })) << "the displays never showed a mean";
    const std::vector<std::string> log = LogReadings("smooth.csv", 25);
    for (const std::string& line : log)
        EXPECT_TRUE(line == ", 0.900, 1.000, 1.000, 1.000" || line == ", 1.100, 1.000, 1.000, 1.000") << line;
    const TReadingView history = Form().History().View();
    ASSERT_GT(history.size(), 0u);
    for (size_t i = 0; i < history.size(); ++i)
        EXPECT_TRUE(history[i].Lambda[0] == 0.9f || history[i].Lambda[0] == 1.1f) << history[i].Lambda[0];

    QDir().mkpath(KORVANT_SCREENSHOT_DIR);
    Form().grab().save(QString(KORVANT_SCREENSHOT_DIR) + "/main-smoothing.png");
    // The averaged caption is set smaller and keeps the readouts apart.
    EXPECT_LE(Form().ValueInds[0]->geometry().right(), Form().ValueInds[1]->x());
    EXPECT_LT(Form().ValueInds[0]->geometry().bottom(), Form().ValueInds[2]->y());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// What the user sets in the window applies at once and is there again at the next start.
TEST_F(InstrumentsTest, SettingsMadeInTheWindowSurviveARestart)
{
    ShowWindow();
    Choose(Window().Units->UnitBox, "AFR E85 9.8");
    Choose(Window().SmoothingBox, "0.3 s");
    QTest::mouseClick(Window().PeakHoldBox, Qt::LeftButton, {}, QPoint(5, Window().PeakHoldBox->height() / 2));
    QTest::mouseClick(Window().SoundBox, Qt::LeftButton, {}, QPoint(5, Window().SoundBox->height() / 2));
    Window().DelayBox->setFocus();
    Window().DelayBox->selectAll();
    QTest::keyClicks(Window().DelayBox, "1.5");
    QTest::keyClick(Window().DelayBox, Qt::Key_Return);
    TypeInto(Window().RichBoxes[0], "0.85");
    TypeInto(Window().LeanBoxes[0], "1.1");
    TypeInto(Window().LeanBoxes[2], "1.25");

    TInstrumentSettings expected;
    expected.Unit = TValueUnit::Afr(9.8);
    expected.Smoothing = 0.3;
    expected.PeakHold = true;
    expected.Sound = true;
    expected.AlarmDelay = 1.5;
    expected.Channels[0] = Limits(0.85, 1.1);
    expected.Channels[2] = Limits(std::nullopt, 1.25);
    EXPECT_EQ(Form().Instruments(), expected);
    EXPECT_EQ(Form().ValueInds[0]->SignalSettings().Name1(), "CH1 AFR avg 0.3 s");
    QDir().mkpath(KORVANT_SCREENSHOT_DIR);
    Window().grab().save(QString(KORVANT_SCREENSHOT_DIR) + "/instruments.png");

    // A rich limit not below the lean one is named in the window and not taken.
    TypeInto(Window().RichBoxes[0], "1.2");
    EXPECT_TRUE(Window().Problem->text().startsWith("CH1: the rich limit 1.20 is not below the lean limit 1.10"))
        << Window().Problem->text().toStdString();
    EXPECT_EQ(Form().Instruments(), expected);

    Start();
    EXPECT_EQ(Form().Instruments(), expected);
    EXPECT_EQ(Form().Meters[1]->SignalSettings().Name1(), "AFR CH2 avg 0.3 s");
    EXPECT_EQ(Form().Meters[1]->SignalSettings().ValueFrom(), 6.5f);
    EXPECT_EQ(app->TrendForm().Units->UnitBox->currentText(), "AFR E85 9.8");
    EXPECT_EQ(Window().Units->UnitBox->currentText(), "AFR E85 9.8");
    EXPECT_EQ(Window().SmoothingBox->currentText(), "0.3 s");
    EXPECT_TRUE(Window().PeakHoldBox->isChecked());
    EXPECT_EQ(Window().DelayBox->value(), 1.5);
    EXPECT_EQ(Window().RichBoxes[0]->text(), "0.85");
    EXPECT_EQ(Window().LeanBoxes[2]->text(), "1.25");
    QTest::qWait(0);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A ratio of no fuel of the list: "AFR custom" with it, in the window and the trend. The
// ratio and the delay keep the digits the file gives them, more than their boxes show,
// while another setting changes.
TEST_F(InstrumentsTest, ARatioOfTheUsersOwnIsShownAsCustom)
{
    WriteAll(ProgramSettingsPath(), "[display]\nunit=afr\nstoich=12.345\n[alarm]\ndelay=0.25\n");
    Start();
    EXPECT_EQ(Form().Instruments().Unit, TValueUnit::Afr(12.345));
    for (const TUnitChooser* chooser : {Window().Units, app->TrendForm().Units}) {
        EXPECT_EQ(chooser->UnitBox->currentText(), "AFR custom");
        EXPECT_EQ(chooser->RatioBox->text(), "12.35");
    }
    ShowWindow();
    QTest::mouseClick(Window().SoundBox, Qt::LeftButton, {}, QPoint(5, Window().SoundBox->height() / 2));
    EXPECT_TRUE(Form().Instruments().Sound);
    EXPECT_EQ(Form().Instruments().Unit, TValueUnit::Afr(12.345));
    EXPECT_EQ(Form().Instruments().AlarmDelay, 0.25);
    QTest::qWait(0);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// What is typed as a limit, in a German locale: its decimal comma or the file's point;
// anything else is named in the window and leaves the channel as it was.
TEST_F(InstrumentsTest, LimitsTakeTheLocalesSeparatorOrAPoint)
{
    const ScopedFormatLocale german(QLocale(QLocale::German, QLocale::Germany));
    ShowWindow();
    // typed into CH2's rich field, the limit taken (none: refused), the start of the problem
    const struct {
        const char* typed;
        std::optional<double> rich;
        const char* problem;
    } cases[] = {{"0,9", 0.9, ""},
                 {"0.85", 0.85, ""},
                 {"1.000,5", 0.85, "CH2 rich: \"1.000,5\" is not a lambda from 0,1 to 10"},
                 {"abc", 0.85, "CH2 rich: \"abc\" is not a lambda"},
                 {"0,05", 0.85, "CH2 rich: \"0,05\" is not a lambda"},
                 {"", std::nullopt, ""}};
    for (const auto& c : cases) {
        TypeInto(Window().RichBoxes[1], c.typed);
        EXPECT_EQ(Form().Instruments().Channels[1].Rich, c.rich) << c.typed;
        const std::string problem = Window().Problem->text().toStdString();
        EXPECT_EQ(problem.substr(0, std::strlen(c.problem)), c.problem) << c.typed;
        EXPECT_EQ(problem.empty(), *c.problem == 0) << c.typed << ": " << problem;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Bad values at start-up: one box names them all, the rest applies, the file stays as it is
// until the user changes something.
TEST_F(InstrumentsTest, BadValuesAtStartUpAreNamedInOneBoxAndTheRestApplies)
{
    const std::string text = "[display]\nunit=afr\nstoich=99\nsmoothing=fast\n[channel2]\nrich=1.3\nlean=0.9\n"
                             "[channel3]\nlean=1.15\n";
    WriteAll(ProgramSettingsPath(), text);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    QTest::qWait(0);
    ASSERT_EQ(messages.size(), 1u);
    for (const char* key : {"[display] stoich=99", "[display] smoothing=fast", "[channel2] rich=1.3"})
        EXPECT_NE(messages[0].find(key), std::string::npos) << key << " in\n" << messages[0];
    EXPECT_EQ(Form().Instruments().Unit, TValueUnit::Afr(kDefaultStoich));
    EXPECT_EQ(Form().Instruments().Channels[2], Limits(std::nullopt, 1.15));
    app.reset();
    EXPECT_EQ(ReadAll(ProgramSettingsPath()), text);
}

// A settings file that cannot be read or written (a folder in its place): the program
// starts with the defaults and says so; a change applies and one box says it was not kept.
TEST_F(InstrumentsTest, AFileThatCannotBeWrittenIsReportedOnce)
{
    ASSERT_TRUE(QDir().mkpath(ProgramSettingsPath()));
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    EXPECT_NE(messages[0].find("cannot be read"), std::string::npos) << messages[0];
    ShowWindow();
    messages.clear();
    Choose(Window().SmoothingBox, "1 s");
    EXPECT_EQ(Form().Instruments().Smoothing, 1);
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    QTest::qWait(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("The instruments' settings could not be saved to " +
                                ProgramSettingsPath().toStdString(), 0),
              0u)
        << messages[0];
}

}  // namespace
