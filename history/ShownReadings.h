// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "history/ValueUnit.h"

// What the meters and readouts show of the readings: lambda or AFR, as received or averaged
// over the last 0.3 or 1 s. Only the displays go through it; the history, the log and the
// alarms take the readings as received.
//
// A reading belongs to the average while it is younger than the smoothing time less half a
// tick of the 10 Hz poll, so 0.3 s averages three readings however the ticks jitter. A gap
// longer than the smoothing time leaves nothing of the readings before it. The readings
// kept are part of the object: adding one never allocates.
class TShownReadings {
public:
    using TValues = std::array<float, 4>;

    static constexpr double kHalfTick = 0.05;
    static constexpr size_t kCapacity = 32;  // 1 s of the poll, and room for a fast timer

    const TValueUnit& Unit() const { return FUnit; }
    void SetUnit(const TValueUnit& Unit) { FUnit = Unit; }
    double Smoothing() const { return FSmoothing; }
    // Seconds, 0 for none.
    void SetSmoothing(double Seconds) { FSmoothing = Seconds; }

    // A reading in lambda at Time (seconds, steady clock); what the displays show now.
    TValues Add(const TValues& Lambda, double Time);
    // A value the controller shows instead of readings (lambda 1 while the sensors warm
    // up): the average starts again after it.
    TValues Hold(float Lambda);
    // What the displays show now in the unit and smoothing in force: after a change of
    // either, the same readings anew. None before the first reading or held value.
    std::optional<TValues> Shown() const;

    // Lambda in the unit shown, rounded to single precision as the displays keep it.
    float FromLambda(double Lambda) const { return static_cast<float>(FUnit.FromLambda(Lambda)); }

private:
    struct TSample {
        double Time = 0;
        TValues Lambda{};
    };
    TValues Average() const;

    TValueUnit FUnit;
    double FSmoothing = 0;
    std::array<TSample, kCapacity> FSamples{};
    size_t FNewest = 0;  // index of the newest sample
    size_t FSize = 0;
    std::optional<float> FHeld;
};
