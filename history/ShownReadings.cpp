// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "history/ShownReadings.h"

TShownReadings::TValues TShownReadings::Add(const TValues& Lambda, double Time)
{
    // A new reading ends any held value, so Shown averages readings again.
    FHeld.reset();
    // The first sample lands at index 1, and index 31 wraps to 0; past 32 samples the oldest is
    // overwritten.
    FNewest = (FNewest + 1) % kCapacity;
    FSamples[FNewest] = {Time, Lambda};
    if (FSize < kCapacity)
        ++FSize;
    return *Shown();
}

TShownReadings::TValues TShownReadings::Hold(float Lambda)
{
    // Dropping every sample makes the average restart from the next Add.
    FSize = 0;
    FHeld = Lambda;
    return *Shown();
}

std::optional<TShownReadings::TValues> TShownReadings::Shown() const
{
    TValues shown{};
    if (FHeld) {
        shown.fill(FromLambda(*FHeld));
        return shown;
    }
    if (FSize == 0)
        return std::nullopt;
    const TValues lambda = Average();
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = FromLambda(lambda[i]);
    return shown;
}

TShownReadings::TValues TShownReadings::Average() const
{
    const TSample& newest = FSamples[FNewest];
    if (FSmoothing <= 0)
        return newest.Lambda;
    std::array<double, 4> sum{};
    size_t count = 0;
    for (size_t k = 0; k < FSize; ++k) {
        // This walks back from the newest sample. With smoothing 0.3 the cutoff is 0.25 s, so
        // samples 0, 0.1 and 0.2 s old count and the one 0.3 s old stops the walk.
        const TSample& s = FSamples[(FNewest + kCapacity - k) % kCapacity];
        if (newest.Time - s.Time >= FSmoothing - kHalfTick)
            break;
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += s.Lambda[i];
        ++count;
    }
    TValues mean{};
    for (size_t i = 0; i < mean.size(); ++i)
        mean[i] = static_cast<float>(sum[i] / static_cast<double>(count));
    return mean;
}
