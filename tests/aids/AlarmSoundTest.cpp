// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The alarm tone the program makes, and what it does where there is no sound output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/AlarmSound.h"

namespace {

// A quarter second of tone, then as much silence; it starts and ends near zero, so that
// neither the beep nor the loop clicks, and it stays below half of full scale.
TEST(AlarmTone, BeepsForAQuarterSecondWithoutClicks)
{
    for (const int rate : {22050, 44100, 48000}) {
        const std::vector<std::int16_t> period = AlarmTonePeriod(rate);
        ASSERT_EQ(period.size(), static_cast<size_t>(rate / 4 * 2)) << rate;
        const auto tone = period.begin() + rate / 4;
        const auto loudest = [](auto from, auto to) {
            int most = 0;
            for (auto i = from; i != to; ++i)
                most = std::max(most, std::abs(static_cast<int>(*i)));
            return most;
        };
        EXPECT_GT(loudest(period.begin(), tone), 32767 / 4) << rate;
        EXPECT_LE(loudest(period.begin(), tone), 32767 / 2) << rate;
        EXPECT_EQ(loudest(tone, period.end()), 0) << rate;
        EXPECT_LT(loudest(period.begin(), period.begin() + 10), 32767 / 20) << rate << ": fades in";
        EXPECT_LT(loudest(tone - 10, tone), 32767 / 20) << rate << ": fades out";
    }
}

TEST(AlarmTone, WithoutASoundOutputPlaysNothing)
{
    if (AlarmToneAvailable())
        GTEST_SKIP() << "this machine has a sound output";
    TAlarmTone tone;
    tone.Play();
    EXPECT_FALSE(tone.Playing());
    tone.Stop();
}

}  // namespace
