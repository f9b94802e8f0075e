// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

// One channel's lean and rich alarm, judged on the readings as received: a reading beyond
// the rich limit (below it) or the lean limit (above it) starts the alarm once readings have
// stayed beyond for the delay; a reading back inside ends it, and so does the end of
// readings (a poll gone silent, a warm-up). Times are seconds of a steady clock. It only
// says what changed; whoever owns it shows the alarm.
class TChannelAlarm {
public:
    enum class TChange { None, Started, Ended };

    // Limits in lambda; none where not set. Whatever was under way is forgotten.
    void SetLimits(std::optional<double> rich, std::optional<double> lean, double delay);

    // A valid reading at the time now.
    TChange Reading(double lambda, double now);
    // No readings for now: nothing is beyond any more.
    TChange NoReadings();
    // The user has seen the alarm: it goes on until the readings are back inside, but asks
    // for no tone. True when there was an unacknowledged alarm.
    bool Acknowledge();

    bool Active() const { return FActive; }
    bool Acknowledged() const { return FAcknowledged; }
    // Active and not yet acknowledged: what the tone is for.
    bool Sounding() const { return FActive && !FAcknowledged; }

private:
    bool Beyond(double lambda) const;
    TChange End();

    std::optional<double> FRich;
    std::optional<double> FLean;
    double FDelay = 0;
    std::optional<double> FBeyondSince;
    bool FActive = false;
    bool FAcknowledged = false;
};
