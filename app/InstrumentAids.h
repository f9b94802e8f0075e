// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ChannelAlarm.h"
#include "app/InstrumentSettings.h"
#include "app/MeterZones.h"
#include "app/PeakTracker.h"
#include "widgets/AbRMeter.h"

class IAlarmSound;
class TAbValueInd;
struct LiveReading;

// The tuner's aids on the main window's four meters and readouts: each channel's lean and
// rich alarm (the meter's own limit flashing, red digits, the tone), the zones as the
// meter's sector ring, and the extremes of the readings as the meter's minimum and maximum
// markers and the readout's hint. Without limits and peak hold the instruments are exactly
// as designed. The alarms and extremes follow the readings as received; what the meters
// show may be smoothed or in AFR, so limits and extremes are converted to the shown unit
// where they are put on an instrument.
//
// Everything runs on the user-interface thread.
class TInstrumentAids {
public:
    TInstrumentAids(const std::array<TAb270Meter*, 4>& meters, const std::array<TAbValueInd*, 4>& readouts);
    ~TInstrumentAids();
    TInstrumentAids(const TInstrumentAids&) = delete;
    TInstrumentAids& operator=(const TInstrumentAids&) = delete;

    // Puts the settings on the instruments, after their scales are set for its unit. Alarms
    // under way end; the extremes stay.
    void Apply(const TInstrumentSettings& settings);

    // A valid reading, after the displays have taken it.
    void Reading(const LiveReading& reading);
    // No readings for now (a poll gone silent, a closed port, a warm-up): alarms end.
    void NoReadings();

    // The user has seen the alarm of one channel (a click on its meter), or of all (Escape):
    // the tone stops, the alarm shows on while it lasts.
    void Acknowledge(size_t channel);
    void AcknowledgeAll();
    // The extremes start again at the channel's present reading (a double click on its
    // meter), or of all four (the menu).
    void ResetPeaks(size_t channel);
    void ResetAllPeaks();

    const TChannelAlarm& Alarm(size_t channel) const { return FChannels.at(channel).Alarm; }
    const TPeakTracker& Peaks(size_t channel) const { return FChannels.at(channel).Peaks; }

    // Where the tone goes: the desktop's sound output unless replaced (tests see the requests).
    void SetSound(std::unique_ptr<IAlarmSound> sound);
    // Seconds of a steady clock, for the alarm delay; tests set their own.
    std::function<double()> Clock;

private:
    // What the window's design gives an instrument, put back when an aid is off; limits in
    // lambda.
    struct TDesign {
        float LimitLower = 0, LimitUpper = 0;
        TRMeterOptions Options;
        TSectorPlan Sectors;
        TColor Digits = 0;
        THintOptions Hints;
        std::string Unit;
    };
    struct TChannel {
        TAb270Meter* Meter = nullptr;
        TAbValueInd* Readout = nullptr;
        TDesign Design;
        TChannelAlarm Alarm;
        TPeakTracker Peaks;
        std::optional<double> Last;  // the latest reading, while readings come
    };

    bool HasLimits(size_t channel) const;
    void ShowZones(size_t channel);
    void ShowAlarm(size_t channel);
    void ShowPeaks(size_t channel);
    void AlarmChanged(size_t channel, TChannelAlarm::TChange change);
    // Stops the tone once no alarm wants it.
    void UpdateTone();
    IAlarmSound& Sound();
    float Shown(double lambda) const { return static_cast<float>(FSettings.Unit.FromLambda(lambda)); }

    std::array<TChannel, 4> FChannels;
    TInstrumentSettings FSettings;
    std::unique_ptr<IAlarmSound> FSound;
    bool FToneOn = false;
};
