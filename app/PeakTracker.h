// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include "platform/framework/DateTime.h"

// The richest and leanest reading of one channel since the last restart, with their times:
// the readings as received, so warm-up and the design-time value never count.
class TPeakTracker {
public:
    struct TPeak {
        double Value = 0;
        TDateTime When = 0;
    };

    void Add(double value, TDateTime when)
    {
        if (!FMin || value < FMin->Value)
            FMin = TPeak{value, when};
        if (!FMax || value > FMax->Value)
            FMax = TPeak{value, when};
    }
    // Nothing recorded; with a value, that value alone.
    void Restart(std::optional<double> value = std::nullopt, TDateTime when = 0)
    {
        FMin.reset();
        FMax.reset();
        if (value)
            Add(*value, when);
    }

    const std::optional<TPeak>& Min() const { return FMin; }
    const std::optional<TPeak>& Max() const { return FMax; }

private:
    std::optional<TPeak> FMin;
    std::optional<TPeak> FMax;
};
