// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>

#include "history/ValueUnit.h"

// The tuner's aids on the main window's instruments, as the Instruments window sets them and
// the [display], [alarm] and [channel1] to [channel4] groups of the program's settings file
// keep them. Everything is off by default, so without a settings file the main window is
// the plain one.
struct TInstrumentSettings {
    // Lambda or the air-fuel ratio of a fuel, for the meters, readouts and the trend.
    TValueUnit Unit;
    // Minimum and maximum markers on the meters.
    bool PeakHold = false;
    // Seconds of moving average for what the meters and readouts show: 0, 0.3 or 1.
    double Smoothing = 0;
    // Seconds a limit must be crossed before a channel's alarm starts.
    double AlarmDelay = 0.3;
    // An alarm tone while a channel is in alarm.
    bool Sound = false;

    // Limits of one channel, in lambda; none where not set.
    struct TLimits {
        std::optional<double> Rich;
        std::optional<double> Lean;
        bool operator==(const TLimits&) const = default;
    };
    std::array<TLimits, 4> Channels{};

    bool operator==(const TInstrumentSettings&) const = default;
};
