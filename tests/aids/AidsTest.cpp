// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tuner's aids in the whole program against the controller stand-in, on the offscreen
// platform: alarms, zones and extremes on the main window's meters and readouts, with real
// clicks and keys. The alarm delay runs on a clock the test moves, so no test depends on
// how fast readings come.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QTest>

#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>

#include "app/AlarmSound.h"
#include "app/InstrumentAids.h"
#include "app/Unit1NC.h"
#include "platform/framework/DateTime.h"
#include "tests/faults/ProgramRig.h"
#include "tests/support/GuiDriver.h"
#include "tests/widgets_ui/Pixels.h"
#include "widgets/AbFlashT.h"
#include "widgets/AbLED.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

namespace {

constexpr TColor kMarker = RGB(0, 255, 255);  // the markers' design colour

// What the alarm asked of the sound output.
struct SoundRequests {
    int plays = 0;
    int stops = 0;
};

class RecordedSound : public IAlarmSound {
public:
    explicit RecordedSound(SoundRequests& requests) : FRequests(requests) {}
    void Play() override { ++FRequests.plays; }
    void Stop() override { ++FRequests.stops; }

private:
    SoundRequests& FRequests;
};

// A point of a meter's picture at a scale position and a distance from the scale's centre.
TPoint OnMeter(TAb270Meter& m, double ppt, double radius)
{
    const double angle = (m.StartAngle() + m.RotAngle() * ppt / 1000) * std::numbers::pi / 180;
    const TPoint c = m.ScaleSettings().cp;
    return {static_cast<int>(std::lround(c.x + radius * std::sin(angle))),
            static_cast<int>(std::lround(c.y - radius * std::cos(angle)))};
}

// Halfway across the sector ring, from the scale's centre.
double RingRadius(TAb270Meter& m)
{
    const TRect r = m.PointerRect();
    const int sl1 = m.ScaleSettings().sl1;
    const int b = (r.Width() - 2 * sl1) / 10;
    return m.ScaleSettings().cp.x - (r.Left + sl1) - b / 2.0;
}

TColor PixelAt(TAb270Meter& m, TPoint p)
{
    return pixels::At(m.Image(), p.x, p.y);
}

// The pointer's fill: halfway from the centre to the tip.
TColor PointerFill(TAb270Meter& m)
{
    const TArrowPolygon& a = m.ArrowActPos();
    const TRect r = m.PointerRect();
    return PixelAt(m, {r.Left + (a[1].x + a[4].x) / 2, r.Top + (a[1].y + a[4].y) / 2});
}

// Inside a minimum (or maximum) marker at a scale position: its triangle's centroid, turned
// with it about the pointer's centre.
TColor MarkerPixel(TAb270Meter& m, int ppt, bool max)
{
    const TArrowPolygon& a = m.ArrowActPos();
    const TRect r = m.PointerRect();
    const int sl1 = m.ScaleSettings().sl1;
    const double mw = std::nearbyint(sl1 * 0.6);
    const double dx = (max ? mw : -mw) / 3;
    const double dy = (sl1 + mw + 2) / 3 - a[1].y;
    const double angle = (m.StartAngle() + m.RotAngle() * ppt / 1000.0) * std::numbers::pi / 180;
    const double x = dx * std::cos(angle) - dy * std::sin(angle);
    const double y = dx * std::sin(angle) + dy * std::cos(angle);
    return PixelAt(m, {r.Left + a[1].x + static_cast<int>(std::lround(x)), r.Top + a[1].y + static_cast<int>(std::lround(y))});
}

bool HasRedDigits(TAbValueInd& readout)
{
    const TRect box = readout.ValueRect();
    return !pixels::BoundsWhere(readout.Image(), box, [](QRgb p) {
                return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            }).IsEmpty();
}

bool HasLimeDigits(TAbValueInd& readout)
{
    const TRect box = readout.ValueRect();
    return !pixels::BoundsWhere(readout.Image(), box, [](QRgb p) {
                return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
            }).IsEmpty();
}

class AidsTest : public testing::Test {
protected:
    ~AidsTest() override { ShutdownFlashTimer(); }

    void Start(const std::vector<std::string>& simArguments, const TInstrumentSettings& settings)
    {
        rig = std::make_unique<ProgramRig>(simArguments);
        Form().Aids().SetSound(std::make_unique<RecordedSound>(sound));
        Form().Aids().Clock = [this] { return now; };
        Form().SetInstruments(settings);
        Form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
        ASSERT_TRUE(rig->OpenPort()) << (rig->Messages().empty() ? "" : rig->Messages().front());
    }

    TForm1& Form() { return rig->Form(); }
    TAb270Meter& Meter(size_t i) { return *Form().Meters.at(i); }
    TAbValueInd& Readout(size_t i) { return *Form().ValueInds.at(i); }

    void Command(const std::string& line) { ASSERT_EQ(rig->Sim().Command(line).rfind("ok", 0), 0u) << line; }

    // Channel ch (1..4) reads lambda from now on; true once the displays have taken it (the
    // history takes each reading after them).
    bool Reads(int ch, float lambda, const std::string& text)
    {
        Command("lambda " + std::to_string(ch) + " " + text);
        const bool shown = WaitUntil([&] { return Newest(ch) == lambda; });
        if (!shown) {
            std::cerr << "CH" << ch << " reads " << Newest(ch) << ", not " << text
                      << "; stand-in: " << rig->Sim().Command("stats") << "\n";
            for (const std::string& m : rig->Messages())
                std::cerr << m << "\n";
        }
        return shown;
    }
    float Newest(int ch)
    {
        const TReadingView readings = Form().History().View();
        return readings.empty() ? -1 : readings.back().Lambda.at(static_cast<size_t>(ch - 1));
    }

    // A few more replies of a kind: "live_valid", "live_warmup", "live_corrupt".
    bool MoreReplies(const std::string& kind = "live_valid", int count = 3)
    {
        const long long before = rig->Sim().Stats()[kind];
        return WaitUntil([&] { return rig->Sim().Stats()[kind] >= before + count; });
    }

    std::unique_ptr<ProgramRig> rig;
    SoundRequests sound;
    double now = 100;
};

TInstrumentSettings LeanLimitOnChannel1()
{
    TInstrumentSettings s;
    s.Channels[0] = {.Rich = 0.85, .Lean = 1.10};
    s.AlarmDelay = 0.3;
    s.Sound = true;
    return s;
}

// Beyond the lean limit for less than the delay: nothing; for the delay: the pointer
// flashes red and yellow, the digits turn red and the tone plays, once per alarm. A click
// on the meter, or Escape, stops the tone; back inside, the normal colours return; a poll
// gone silent ends the alarm.
TEST_F(AidsTest, LeanAlarmFlashesReddensAndSoundsUntilAcknowledged)
{
    Start({"--lambda", "all=1.000"}, LeanLimitOnChannel1());
    ASSERT_TRUE(WaitUntil([&] { return Meter(0).Value() == 1.0f; }));
    EXPECT_EQ(PointerFill(Meter(0)), clLime);

    // Readings beyond, but for no time on the test's clock.
    ASSERT_TRUE(Reads(1, 1.2f, "1.200"));
    ASSERT_TRUE(MoreReplies());
    EXPECT_FALSE(Form().Aids().Alarm(0).Active());
    EXPECT_FALSE(Meter(0).IsFlashing());
    EXPECT_FALSE(HasRedDigits(Readout(0)));
    ASSERT_TRUE(Reads(1, 1.0f, "1.000"));
    now += 10;  // the crossing ended before the delay had passed
    ASSERT_TRUE(MoreReplies());
    EXPECT_EQ(sound.plays, 0);

    ASSERT_TRUE(Reads(1, 1.2f, "1.200"));
    now += 0.35;
    ASSERT_TRUE(WaitUntil([&] { return Form().Aids().Alarm(0).Active(); }));
    EXPECT_TRUE(Meter(0).IsFlashing());
    EXPECT_TRUE(FlashClientRegistered(&Meter(0)));
    EXPECT_TRUE(WaitUntil([&] { return PointerFill(Meter(0)) == clRed; }));
    EXPECT_TRUE(WaitUntil([&] { return PointerFill(Meter(0)) == clYellow; }));
    EXPECT_TRUE(WaitUntil([&] { return HasRedDigits(Readout(0)); }));
    EXPECT_FALSE(Meter(1).IsFlashing()) << "only the channel in alarm";
    ASSERT_TRUE(MoreReplies());
    EXPECT_EQ(sound.plays, 1) << "once per alarm";
    EXPECT_EQ(sound.stops, 0);

    QTest::mouseClick(&Meter(0), Qt::LeftButton);
    EXPECT_EQ(sound.stops, 1);
    EXPECT_TRUE(Meter(0).IsFlashing()) << "acknowledged, the alarm shows on";

    ASSERT_TRUE(Reads(1, 1.0f, "1.000"));
    EXPECT_FALSE(Form().Aids().Alarm(0).Active());
    EXPECT_FALSE(Meter(0).IsFlashing());
    EXPECT_FALSE(FlashClientRegistered(&Meter(0)));
    EXPECT_TRUE(WaitUntil([&] { return PointerFill(Meter(0)) == clLime; }));
    EXPECT_TRUE(WaitUntil([&] { return HasLimeDigits(Readout(0)) && !HasRedDigits(Readout(0)); }));
    EXPECT_EQ(sound.stops, 1);

    // The next alarm sounds again; Escape on the window stops it.
    ASSERT_TRUE(Reads(1, 1.2f, "1.200"));
    now += 1;
    ASSERT_TRUE(WaitUntil([&] { return Form().Aids().Alarm(0).Active(); }));
    EXPECT_EQ(sound.plays, 2);
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    QTest::keyClick(&Form(), Qt::Key_Escape);
    EXPECT_EQ(sound.stops, 2);
    EXPECT_TRUE(Form().isVisible());

    // Silence ends it: nothing is beyond any more.
    Command("fault silence");
    EXPECT_TRUE(WaitUntil([&] { return !Form().Aids().Alarm(0).Active(); }));
    EXPECT_FALSE(Meter(0).IsFlashing());
    EXPECT_EQ(sound.plays, 2);
    EXPECT_TRUE(rig->Messages().empty()) << rig->Messages().front();
}

// Warm-up and wrong checksums are no readings: the crossing they interrupt starts over.
TEST_F(AidsTest, WarmUpAndBadRepliesStartNoAlarm)
{
    Start({"--lambda", "all=1.000"}, LeanLimitOnChannel1());
    ASSERT_TRUE(Reads(1, 1.2f, "1.200"));
    Command("fault checksum:1");
    ASSERT_TRUE(MoreReplies("live_corrupt"));
    now += 10;
    ASSERT_TRUE(MoreReplies("live_corrupt"));
    EXPECT_FALSE(Form().Aids().Alarm(0).Active()) << "bad replies are no readings";
    Command("warmup on");  // before the replies are whole again
    Command("fault off");
    ASSERT_TRUE(WaitUntil([&] { return Form().LED2->Checked(); }));
    now += 10;
    ASSERT_TRUE(MoreReplies("live_warmup"));
    EXPECT_FALSE(Form().Aids().Alarm(0).Active());
    EXPECT_EQ(sound.plays, 0);
    Command("warmup off");
    ASSERT_TRUE(WaitUntil([&] { return !Form().LED2->Checked(); }));
    ASSERT_TRUE(MoreReplies());
    EXPECT_FALSE(Form().Aids().Alarm(0).Active()) << "the crossing starts with the first reading after warm-up";
    now += 0.5;
    EXPECT_TRUE(WaitUntil([&] { return Form().Aids().Alarm(0).Active(); }));
    EXPECT_EQ(sound.plays, 1);
}

// Each meter with limits draws its rich, good and lean zones as its sector ring, changing
// colour at the limits' positions; a meter without limits draws no ring.
TEST_F(AidsTest, ZonesMeetAtTheLimitsPositions)
{
    TInstrumentSettings settings;
    settings.Channels[1] = {.Rich = 0.85, .Lean = 1.10};
    settings.Channels[2] = {.Rich = std::nullopt, .Lean = 1.05};
    Start({"--lambda", "all=1.000"}, settings);
    struct Probe {
        size_t meter;
        double limit;
        TColor below, above;
    };
    const Probe probes[] = {{1, 0.85, kRichZoneColor, kGoodZoneColor},
                            {1, 1.10, kGoodZoneColor, kLeanZoneColor},
                            {2, 1.05, kGoodZoneColor, kLeanZoneColor}};
    // In lambda, then in AFR for gasoline, whose scale puts the limits elsewhere.
    for (const TValueUnit unit : {TValueUnit(), TValueUnit::Afr(14.7)}) {
        settings.Unit = unit;
        Form().SetInstruments(settings);
        for (const Probe& p : probes) {
            TAb270Meter& m = Meter(p.meter);
            m.Repaint();
            const int ppt = m.SignalSettings().GetPPT(static_cast<float>(unit.FromLambda(p.limit)));
            const double radius = RingRadius(m);
            EXPECT_EQ(PixelAt(m, OnMeter(m, ppt - 8, radius)), p.below) << unit.Name() << " meter " << p.meter + 1 << " at " << p.limit;
            EXPECT_EQ(PixelAt(m, OnMeter(m, ppt + 8, radius)), p.above) << unit.Name() << " meter " << p.meter + 1 << " at " << p.limit;
        }
    }
    EXPECT_EQ(PixelAt(Meter(2), OnMeter(Meter(2), 100, RingRadius(Meter(2)))), kGoodZoneColor) << "no rich zone";
    Meter(0).Repaint();
    EXPECT_EQ(PixelAt(Meter(0), OnMeter(Meter(0), 100, RingRadius(Meter(0)))), ColorToRGB(clBtnFace)) << "no limits, no ring";

    // Limits taken away: the design's meter again.
    Form().SetInstruments(TInstrumentSettings{});
    Meter(1).Repaint();
    EXPECT_EQ(PixelAt(Meter(1), OnMeter(Meter(1), 100, RingRadius(Meter(1)))), ColorToRGB(clBtnFace));
    EXPECT_EQ(Meter(1).LimitLower(), 0.5f);
    EXPECT_EQ(Meter(1).LimitUpper(), 2.0f);
}

// After a sweep the markers sit at its extremes, and the readout's hint tells them with
// their times; a double click on a meter starts its extremes again at the present reading,
// "Reset Peaks" those of all four; a warm-up's readings are no extremes.
TEST_F(AidsTest, PeakMarkersFollowTheSweepAndResetOnDoubleClick)
{
    TInstrumentSettings settings;
    settings.PeakHold = true;
    Start({"--lambda", "all=1.000"}, settings);
    ASSERT_TRUE(WaitUntil([&] { return Meter(0).Value() == 1.0f; }));
    EXPECT_TRUE(Form().ResetPeaks1->isVisible());
    EXPECT_TRUE(Meter(0).MinMax().MinVisible());
    for (const auto& [value, text] : {std::pair{0.82f, "0.820"}, {1.25f, "1.250"}, {0.95f, "0.950"}})
        ASSERT_TRUE(Reads(1, value, text));
    TAb270Meter& m = Meter(0);
    EXPECT_EQ(m.MinMax().Min(), 0.82f);
    EXPECT_EQ(m.MinMax().Max(), 1.25f);
    EXPECT_EQ(m.MinPPT(), m.SignalSettings().GetPPT(0.82f));
    EXPECT_EQ(m.MaxPPT(), m.SignalSettings().GetPPT(1.25f));
    EXPECT_TRUE(WaitUntil([&] { return MarkerPixel(m, m.MinPPT(), false) == kMarker; }));
    EXPECT_EQ(MarkerPixel(m, m.MaxPPT(), true), kMarker);
    EXPECT_NE(MarkerPixel(m, m.SignalSettings().GetPPT(1.0f), false), kMarker) << "no marker elsewhere";

    const TPeakTracker& peaks = Form().Aids().Peaks(0);
    const std::string hint = "MIN= 0.820 Lambda " + TimeToStr(peaks.Min()->When) + "\rMAX= 1.250 Lambda " +
                             TimeToStr(peaks.Max()->When);
    EXPECT_EQ(Readout(0).Hint(), hint);
    QHelpEvent hover(QEvent::ToolTip, QPoint(10, 10), Readout(0).mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&Readout(0), &hover);
    EXPECT_EQ(Readout(0).toolTip().toStdString(), QString::fromStdString(hint).replace('\r', '\n').toStdString());

    QTest::mouseDClick(&m, Qt::LeftButton);
    EXPECT_EQ(m.MinMax().Min(), 0.95f);
    EXPECT_EQ(m.MinMax().Max(), 0.95f);
    EXPECT_EQ(m.MinPPT(), m.PPT());
    EXPECT_TRUE(WaitUntil([&] { return MarkerPixel(m, m.SignalSettings().GetPPT(0.82f), false) != kMarker; }));

    // Warm-up shows 1.0 on every meter; it is no extreme once readings come again.
    Command("warmup on");
    ASSERT_TRUE(WaitUntil([&] { return Form().LED2->Checked() && m.Value() == 1.0f; }));
    Command("warmup off");
    ASSERT_TRUE(WaitUntil([&] { return m.Value() == 0.95f; }));
    EXPECT_EQ(m.MinMax().Max(), 0.95f);

    ASSERT_TRUE(Reads(2, 1.1f, "1.100"));
    ASSERT_TRUE(Reads(2, 1.0f, "1.000"));
    EXPECT_EQ(Meter(1).MinMax().Max(), 1.1f);
    ClickMenu(Form(), Form().ResetPeaks1);
    EXPECT_EQ(Meter(1).MinMax().Max(), 1.0f);
    EXPECT_EQ(Meter(1).MinMax().Min(), 1.0f);
    EXPECT_TRUE(rig->Messages().empty()) << rig->Messages().front();
}

// AFR for gasoline, limits on every channel, extremes and one channel in alarm, for the
// eye: main-aids.png.
TEST_F(AidsTest, PictureWithZonesPeaksAndAnAlarm)
{
    TInstrumentSettings settings;
    settings.Unit = TValueUnit::Afr(14.7);
    settings.PeakHold = true;
    settings.AlarmDelay = 0;
    for (auto& limits : settings.Channels)
        limits = {.Rich = 0.85, .Lean = 1.10};
    Start({"--lambda", "1=0.900", "--lambda", "2=1.000", "--lambda", "3=1.020", "--lambda", "4=0.950"}, settings);
    ASSERT_TRUE(WaitUntil([&] { return Newest(4) == 0.95f; }));
    ASSERT_TRUE(Reads(1, 0.8f, "0.800"));
    ASSERT_TRUE(Reads(1, 0.92f, "0.920"));
    ASSERT_TRUE(Reads(3, 1.06f, "1.060"));
    ASSERT_TRUE(Reads(3, 0.97f, "0.970"));
    ASSERT_TRUE(Reads(2, 1.18f, "1.180"));
    ASSERT_TRUE(WaitUntil([&] { return Form().Aids().Alarm(1).Active(); }));
    ASSERT_TRUE(WaitUntil([&] { return PointerFill(Meter(1)) == clRed && HasRedDigits(Readout(1)); }));
    QDir().mkpath(KORVANT_SCREENSHOT_DIR);
    EXPECT_TRUE(Form().grab().save(QString(KORVANT_SCREENSHOT_DIR) + "/main-aids.png"));
}

}  // namespace
