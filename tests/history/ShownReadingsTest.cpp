// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <vector>

#include "history/ShownReadings.h"

namespace {

using TValues = TShownReadings::TValues;

TValues All(float lambda)
{
    return {lambda, lambda, lambda, lambda};
}

}  // namespace

// Lambda as received is what the window always showed: the very same floats.
TEST(ShownReadings, WithoutSmoothingShowsEachReadingInTheUnit)
{
    TShownReadings shown;
    EXPECT_FALSE(shown.Shown());
    const TValues reading{0.987f, 1.234f, 0.65f, 12.345f};
    EXPECT_EQ(shown.Add(reading, 1.0), reading);
    shown.SetUnit(TValueUnit::Afr(14.7));
    EXPECT_EQ(shown.Shown()->at(0), static_cast<float>(0.987f * 14.7));
    EXPECT_EQ(shown.Add(All(1.0f), 1.1), All(14.7f));
}

// column: smoothing, reading times, lambda of channel 1 at each, the mean shown after the last
struct SmoothingCase {
    const char* name;
    double smoothing;
    std::vector<double> times;
    std::vector<float> lambda;
    float shown;
};

class ShownReadingsSmoothing : public testing::TestWithParam<SmoothingCase> {};

TEST_P(ShownReadingsSmoothing, AveragesTheReadingsOfTheLastSeconds)
{
    const SmoothingCase& c = GetParam();
    TShownReadings shown;
    shown.SetSmoothing(c.smoothing);
    TValues last{};
    for (size_t i = 0; i < c.times.size(); ++i)
        last = shown.Add({c.lambda[i], 1.0f, 1.0f, 1.0f}, c.times[i]);
    EXPECT_FLOAT_EQ(last[0], c.shown);
    EXPECT_EQ(last[1], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Smoothing, ShownReadingsSmoothing,
    testing::Values(
        SmoothingCase{"NoneTakesTheNewest", 0, {0, 0.1, 0.2}, {0.8f, 0.9f, 1.3f}, 1.3f},
        SmoothingCase{"ThirdOfASecondTakesThreeTicks", 0.3, {0, 0.1, 0.2, 0.3}, {2.0f, 0.9f, 1.0f, 1.1f}, 1.0f},
        SmoothingCase{"ThreeTicksHoweverTheyJitter", 0.3, {0, 0.13, 0.21, 0.28}, {2.0f, 0.9f, 1.0f, 1.1f}, 1.0f},
        SmoothingCase{"ASecondTakesTenTicks", 1,
                      {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0},
                      {3.0f, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, 1.5f},
        SmoothingCase{"NothingOfTheReadingsBeforeAGap", 1, {0, 0.1, 5.0}, {0.8f, 0.8f, 1.2f}, 1.2f},
        SmoothingCase{"AFirstReadingAlone", 1, {7.0}, {0.9f}, 0.9f}),
    [](const testing::TestParamInfo<SmoothingCase>& info) { return info.param.name; });

// Warm-up shows lambda 1 in the unit, and the average starts again after it.
TEST(ShownReadings, AHeldValueEndsTheAverage)
{
    TShownReadings shown;
    shown.SetUnit(TValueUnit::Afr(10));
    shown.SetSmoothing(1);
    shown.Add(All(0.5f), 0.0);
    EXPECT_EQ(shown.Hold(1.0f), All(10.0f));
    EXPECT_EQ(shown.Shown(), All(10.0f));
    EXPECT_EQ(shown.Add(All(1.2f), 0.1), All(12.0f));
}

// A unit or smoothing chosen later shows the same readings anew at once.
TEST(ShownReadings, ChangesApplyToTheReadingsAlreadyThere)
{
    TShownReadings shown;
    shown.Add(All(1.0f), 0.0);
    shown.Add(All(0.8f), 0.1);
    EXPECT_EQ(shown.Shown(), All(0.8f));
    shown.SetSmoothing(0.3);
    EXPECT_EQ(shown.Shown(), All(0.9f));
    shown.SetUnit(TValueUnit::Afr(10));
    EXPECT_EQ(shown.Shown(), All(9.0f));
}

// More readings within a second than there is room for: the oldest leave the average.
TEST(ShownReadings, ATimerRunningFastKeepsTheNewestReadings)
{
    TShownReadings shown;
    shown.SetSmoothing(1);
    shown.Add(All(100.0f), 0.0);
    TValues last{};
    for (size_t i = 1; i <= TShownReadings::kCapacity; ++i)
        last = shown.Add(All(1.0f), 0.01 * static_cast<double>(i));
    EXPECT_EQ(last, All(1.0f));
}
