// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "Pixels.h"
#include "tests/support/GuiDriver.h"
#include "widgets/AbFlashT.h"
#include "widgets/AbLED.h"

namespace {

// One row of the layout table, in the order its rows are written: the control's width and height,
// the requested lamp size, shape and position, then the expected lamp rectangle, caption point and
// anchor.
struct LayoutCase {
    int width, height, lampW, lampH;
    TLEDShape shape;
    TLEDPos pos;
    TRect lamp;
    TPoint caption;
    int anchor;
};

class LEDLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(LEDLayoutTable, PlacesLampAndCaption)
{
    const LayoutCase& c = GetParam();
    // Every row uses a spacing of 5; in the first row the caption's x is the lamp's right edge 18
    // plus 5, which gives 23, and on the right side it is 60 minus 5, which gives 55.
    const TLEDLayout l = LEDLayout(c.width, c.height, c.lampW, c.lampH, c.shape, c.pos, 5);
    EXPECT_EQ(l.Lamp, c.lamp);
    EXPECT_EQ(l.Caption, c.caption);
    EXPECT_EQ(l.Anchor, c.anchor);
}

// The rows follow from the spacing: round 13 × 15 is drawn 15 × 15 at top 9 (9 + 15 = 24), top
// places the lamp at x 30 ((73 − 13) / 2) with the caption at y 13 + 5 = 18, and bottom places it
// at y 33 − 13 = 20 with the caption at 20 − 5 = 15.
INSTANTIATE_TEST_SUITE_P(
    Positions, LEDLayoutTable,
    testing::Values(
        // width, height, lamp w × h, shape, position, lamp rectangle, caption point, anchor
        LayoutCase{217, 33, 18, 18, sRound, lpLeft, {0, 7, 18, 25}, {23, 16}, 3},       // the online lamp
        LayoutCase{73, 33, 13, 15, sRound, lpLeft, {0, 9, 15, 24}, {20, 16}, 3},        // round: 15 × 15
        LayoutCase{73, 33, 20, 10, sRectangle, lpLeft, {0, 11, 20, 21}, {25, 16}, 3},  // not squared
        LayoutCase{73, 33, 13, 13, sRound, lpRight, {60, 10, 73, 23}, {55, 16}, 5},
        LayoutCase{73, 33, 13, 13, sRound, lpTop, {30, 0, 43, 13}, {36, 18}, 1},
        LayoutCase{73, 33, 13, 13, sRound, lpBottom, {30, 20, 43, 33}, {36, 15}, 7}));

// A new lamp is 13 × 13, and the accepted range is 4 to 80 inclusive; a rejected value leaves the
// size alone and fires no OnChange, while each accepted one fires exactly one.
TEST(LEDSettings, SizesOutsideFourToEightyAreIgnored)
{
    TLED led;
    int changes = 0;
    led.OnChange = [&](TObject*) { ++changes; };
    led.SetWidth(3);
    led.SetWidth(81);
    led.SetHeight(0);
    EXPECT_EQ(led.Width(), 13);
    EXPECT_EQ(led.Height(), 13);
    EXPECT_EQ(changes, 0);
    led.SetWidth(4);
    led.SetHeight(80);
    EXPECT_EQ(led.Width(), 4);
    EXPECT_EQ(led.Height(), 80);
    EXPECT_EQ(changes, 2);
}

// The main window's online lamp: 217 × 33, an 18-pixel lamp, red on, workspace grey off.
class OnlineLamp : public testing::Test {
protected:
    // Builds the same control for every test and sets the shared flash counter to 0, as the timer
    // test also does before it starts.
    OnlineLamp()
    {
        led.SetBounds(0, 0, 217, 33);
        led.SetCaption("LAMBDA DATA ONLINE");
        led.Font().SetHeight(16);
        led.Font().SetStyle({fsBold});
        led.LED().SetWidth(18);
        led.LED().SetHeight(18);
        led.LED().SetColorOn(clRed);
        led.LED().SetColorOff(clAppWorkSpace);
        SetFlashTick(0);
    }
    // Stops the flash timer after each test, so that no test leaves it running for the next.
    ~OnlineLamp() override { ShutdownFlashTimer(); }

    // (9, 16) is the middle of the lamp rectangle {0, 7, 18, 25}: (0 + 18) / 2 = 9 and (7 + 25) /
    // 2 = 16.
    TColor LampCentre() { return pixels::At(led.Image(), 9, 16); }

    // The control has no parent here; only the last test puts it into a real window.
    TAbLED led{nullptr};
};

TEST_F(OnlineLamp, PaintsLampAndCaptionWhereTheLayoutSays)
{
    led.Repaint();
    EXPECT_EQ(led.LED().Rect, Rect(0, 7, 18, 25));
    // The off colour is resolved through ColorToRGB before the comparison, while clRed is compared
    // as it stands.
    EXPECT_EQ(LampCentre(), ColorToRGB(clAppWorkSpace));
    // Round: the lamp's corner stays unpainted while its edge midpoints are outlined.
    EXPECT_EQ(qAlpha(led.Image().pixel(0, 7)), 0);
    // (0, 16) is the middle of the lamp's left edge, so on a round lamp it falls on the outline,
    // whereas the corner (0, 7) stays transparent.
    EXPECT_EQ(pixels::At(led.Image(), 0, 16), ColorToRGB(clBtnShadow));

    // The dark pixels are searched only to the right of the lamp's right edge at 18; the tolerance
    // 23 to 25 allows for the glyphs' side bearing after the caption point 23.
    const TRect text = pixels::BoundsWhere(led.Image(), {19, 0, 217, 33}, pixels::Dark);
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_GE(text.Left, 23);
    EXPECT_LE(text.Left, 25);
    EXPECT_NEAR((text.Top + text.Bottom) / 2.0, 16.0, 2.5);
}

// A change of the checked state repaints the lamp on its own: PaintCount stays unchanged, and the
// strip from x 30 to 217 (30 + 187) keeps its pixels.
TEST_F(OnlineLamp, CheckedRedrawsOnlyTheLamp)
{
    led.Repaint();
    const int paints = led.PaintCount();
    const QImage before = led.Image().copy();
    led.SetChecked(true);
    EXPECT_EQ(LampCentre(), clRed);
    EXPECT_EQ(led.PaintCount(), paints);
    EXPECT_EQ(led.Image().copy(30, 0, 187, 33), before.copy(30, 0, 187, 33));  // caption untouched
    led.SetChecked(false);
    EXPECT_EQ(LampCentre(), ColorToRGB(clAppWorkSpace));
}

// While the control is hidden, its state changes but no pixel does; after it is shown again, a
// repaint draws the state that was stored.
TEST_F(OnlineLamp, HiddenLampChangesStateButDrawsNothing)
{
    led.Repaint();
    led.SetVisible(false);
    led.SetChecked(true);
    EXPECT_TRUE(led.Checked());
    EXPECT_EQ(LampCentre(), ColorToRGB(clAppWorkSpace));
    led.SetVisible(true);
    led.Repaint();
    EXPECT_EQ(LampCentre(), clRed);
}

// The lamp registers with the flash timer only while it is both flashing and checked, and
// unchecking it unregisters it again.
TEST_F(OnlineLamp, BlinksThroughFlashMessagesAndRepaintsInTheCheckedColour)
{
    led.Repaint();
    led.SetFlashing(true);
    led.SetChecked(true);
    EXPECT_TRUE(FlashClientRegistered(&led));
    // A flash message with LParam 0 shows the off colour, and a repaint brings back the checked
    // colour; the pair with LParam 0 and then 1 leaves the lamp red.
    led.Perform(WM_FLASH, 0, 0);
    EXPECT_EQ(LampCentre(), ColorToRGB(clAppWorkSpace));
    led.Repaint();
    EXPECT_EQ(LampCentre(), clRed);
    led.Perform(WM_FLASH, 0, 0);
    led.Perform(WM_FLASH, 0, 1);
    EXPECT_EQ(LampCentre(), clRed);
    led.SetChecked(false);
    EXPECT_FALSE(FlashClientRegistered(&led));
}

// A lamp that notes the ticks its flash messages carry.
class RecordingLamp : public TAbLED {
public:
    using TAbLED::TAbLED;
    // The WParam of each WM_FLASH message, in the order the messages arrive.
    std::vector<std::intptr_t> ticks;

protected:
    // Records the tick and then passes the message on, so the lamp still blinks as usual.
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_FLASH)
            ticks.push_back(Message.WParam);
        TAbLED::WndProc(Message);
    }
};

// The flash timer's thread hands over only the ticks that flip a bit some control follows:
// the counter the user-interface thread sees moves in steps of the blinking's half period,
// and the messages come at exactly those ticks.
TEST(FlashTimer, HandsOverOnlyTheTicksThatFlipAFollowedBit)
{
    // The counter is reset first, so every tick is counted from 0; seen keeps the counter's value
    // at each poll WaitUntil makes.
    SetFlashTick(0);
    RecordingLamp lamp(nullptr);
    lamp.SetFrequency(ff2Hz);  // bit 4: a flip every 16 ticks
    lamp.SetFlashing(true);
    lamp.SetChecked(true);
    std::vector<std::uint32_t> seen;
    ASSERT_TRUE(WaitUntil([&] {
        seen.push_back(FlashTick());
        return lamp.ticks.size() >= 4;
    }));
    // For example, the polls may see 0, 16 and 32, but never 5.
    for (const std::uint32_t tick : seen)
        EXPECT_EQ(tick % 16, 0u) << tick;
    for (size_t i = 1; i < lamp.ticks.size(); ++i)
        EXPECT_EQ(lamp.ticks[i] - lamp.ticks[i - 1], 16) << i;
    // There is no fixture here, so this test unregisters the lamp and stops the timer itself.
    lamp.SetChecked(false);
    ShutdownFlashTimer();
}

// At a height of 61 the middle row is 30; the "|" in the caption splits it into two lines, which
// the gap check below confirms.
TEST_F(OnlineLamp, TwoLineCaptionIsCentredOnTheMiddleLine)
{
    led.SetBounds(0, 0, 217, 61);
    led.SetCaption("LAMBDA|ONLINE");
    led.Repaint();
    const QImage img = led.Image();
    const TRect text = pixels::BoundsWhere(img, {19, 0, 217, 61}, pixels::Dark);
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_NEAR((text.Top + text.Bottom) / 2.0, 30.0, 2.5);
    // Two lines: a blank row separates them near the middle.
    bool gap = false;
    // Scans rows 27 to 33 and stops at the first one with no dark pixel.
    for (int y = 27; y <= 33 && !gap; ++y)
        gap = pixels::BoundsWhere(img, {19, y, 217, y + 1}, pixels::Dark).IsEmpty();
    EXPECT_TRUE(gap);
}

// Inside a shown window, PaintCount counts real paint events; a spacing of 9 moves the caption to
// 18 + 9 = 27, and the test waits for that repaint.
TEST_F(OnlineLamp, LayoutChangesRepaintTheWholeControl)
{
    QWidget form;
    form.resize(250, 60);
    led.setParent(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return led.PaintCount() >= 1; }, 5000));
    const int paints = led.PaintCount();
    led.SetChecked(true);
    led.SetSpacing(9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return led.PaintCount() > paints; }, 5000));
    EXPECT_EQ(LampCentre(), clRed);
    const TRect text = pixels::BoundsWhere(led.Image(), {19, 0, 217, 33}, pixels::Dark);
    EXPECT_GE(text.Left, 27);
    // Detaches the control before the local form is destroyed, because a Qt parent deletes its
    // children and the control belongs to the fixture.
    led.setParent(nullptr);
}

}  // namespace
