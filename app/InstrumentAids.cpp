// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/InstrumentAids.h"

#include <algorithm>
#include <limits>

#include "app/AlarmSound.h"
#include "history/ReadingRing.h"
#include "link/LiveReading.h"
#include "widgets/AbVInd.h"

namespace {

// A limit that no reading crosses: the meter's side without an alarm.
constexpr float kNoLower = std::numeric_limits<float>::lowest();
constexpr float kNoUpper = std::numeric_limits<float>::max();

constexpr TColor kAlarmDigits = clRed;

// The extremes of the readings on a control whose own tracking follows what it shows (and
// so always takes in the value it shows, such as a warm-up's 1.0, until the next reading).
// Markers rest at the scale's ends, low to high, as the control's own tracking puts them; a
// control that already has its extreme there is left alone, so that a reading off the scale
// does not move the extreme back and forth each tick.
void ImposeExtremes(TAbAnalogGControl& control, const TPeakTracker& peaks, float min, float max, float low,
                    float high)
{
    const float haveMin = control.MinMax().Min();
    if (haveMin != min && !(min <= low && haveMin <= low))
        control.SetMin(std::clamp(min, low, high), peaks.Min()->When);
    const float haveMax = control.MinMax().Max();
    if (haveMax != max && !(max >= high && haveMax >= high))
        control.SetMax(std::clamp(max, low, high), peaks.Max()->When);
}

}  // namespace

TInstrumentAids::TInstrumentAids(const std::array<TAb270Meter*, 4>& meters, const std::array<TAbValueInd*, 4>& readouts)
    : Clock(SteadySeconds)
{
    for (size_t i = 0; i < FChannels.size(); ++i) {
        TChannel& c = FChannels[i];
        c.Meter = meters[i];
        c.Readout = readouts[i];
        c.Design = {.LimitLower = c.Meter->LimitLower(),
                    .LimitUpper = c.Meter->LimitUpper(),
                    .Options = c.Meter->Options(),
                    .Sectors = SectorsOf(c.Meter->SectorSettings()),
                    .Digits = c.Readout->FontValue().Color(),
                    .Hints = c.Readout->HintOptions(),
                    .Unit = c.Readout->SignalSettings().ValueUnit()};
        c.Meter->OnClick = [this, i](TObject*) { Acknowledge(i); };
        c.Meter->OnDblClick = [this, i](TObject*) { ResetPeaks(i); };
    }
}

TInstrumentAids::~TInstrumentAids()
{
    for (TChannel& c : FChannels) {
        c.Meter->OnClick = nullptr;
        c.Meter->OnDblClick = nullptr;
    }
}

void TInstrumentAids::SetSound(std::unique_ptr<IAlarmSound> sound)
{
    if (FSound && FToneOn)
        FSound->Stop();
    FToneOn = false;
    FSound = std::move(sound);
}

IAlarmSound& TInstrumentAids::Sound()
{
    if (!FSound)
        FSound = std::make_unique<TAlarmTone>();
    return *FSound;
}

bool TInstrumentAids::HasLimits(size_t channel) const
{
    const TInstrumentSettings::TLimits& limits = FSettings.Channels.at(channel);
    return limits.Rich || limits.Lean;
}

void TInstrumentAids::Apply(const TInstrumentSettings& settings)
{
    FSettings = settings;
    for (size_t i = 0; i < FChannels.size(); ++i) {
        TChannel& c = FChannels[i];
        const TInstrumentSettings::TLimits& limits = settings.Channels[i];
        c.Alarm.SetLimits(limits.Rich, limits.Lean, settings.AlarmDelay);
        ShowZones(i);
        ShowAlarm(i);
        // The readout's hint tells the extremes, in the unit shown.
        TAbValueInd& r = *c.Readout;
        r.SetHintOptions(settings.PeakHold ? THintOptions{hoAutoHint, hoMin, hoMax, hoMinMaxTime} : c.Design.Hints);
        r.SignalSettings().SetValueUnit(settings.PeakHold ? settings.Unit.Name() : c.Design.Unit);
        ShowPeaks(i);
    }
    UpdateTone();
}

void TInstrumentAids::ShowZones(size_t channel)
{
    using enum TRMeterOption;
    TChannel& c = FChannels[channel];
    TAb270Meter& m = *c.Meter;
    TRMeterOptions options = c.Design.Options;
    TSectorPlan sectors = c.Design.Sectors;
    if (HasLimits(channel)) {
        options.Include(opSector).Include(opLimit);
        const auto position = [&](const std::optional<double>& limit) -> std::optional<int> {
            if (!limit)
                return std::nullopt;
            return m.SignalSettings().GetPPT(Shown(*limit));
        };
        const TInstrumentSettings::TLimits& limits = FSettings.Channels[channel];
        sectors = ZoneSectors(position(limits.Rich), position(limits.Lean));
    }
    if (m.Options() != options)
        m.SetOptions(options);
    SetSectors(m.SectorSettings(), sectors);
}

void TInstrumentAids::ShowAlarm(size_t channel)
{
    TChannel& c = FChannels[channel];
    TAb270Meter& m = *c.Meter;
    // The meter flashes by its own limits: they are the channel's while its alarm lasts, and
    // out of every reading's reach otherwise, so a short crossing does not flash. Without
    // limits the meter has the design's, in the unit shown.
    float lower = Shown(c.Design.LimitLower);
    float upper = Shown(c.Design.LimitUpper);
    if (HasLimits(channel)) {
        const TInstrumentSettings::TLimits& limits = FSettings.Channels[channel];
        const bool on = c.Alarm.Active();
        lower = on && limits.Rich ? Shown(*limits.Rich) : kNoLower;
        upper = on && limits.Lean ? Shown(*limits.Lean) : kNoUpper;
    }
    m.SetLimitLower(lower);
    m.SetLimitUpper(upper);
    const TColor digits = c.Alarm.Active() ? kAlarmDigits : c.Design.Digits;
    if (c.Readout->FontValue().Color() != digits)
        c.Readout->FontValue().SetColor(digits);
}

void TInstrumentAids::ShowPeaks(size_t channel)
{
    TChannel& c = FChannels[channel];
    TAb270Meter& m = *c.Meter;
    TAbValueInd& r = *c.Readout;
    const bool shown = FSettings.PeakHold && c.Peaks.Min();
    m.MinMax().SetMinVisible(shown);
    m.MinMax().SetMaxVisible(shown);
    if (r.ShowHint() != shown)
        r.SetShowHint(shown);
    if (!shown)
        return;
    const float min = Shown(c.Peaks.Min()->Value);
    const float max = Shown(c.Peaks.Max()->Value);
    ImposeExtremes(m, c.Peaks, min, max, m.SignalSettings().ValueFrom(), m.SignalSettings().ValueTo());
    ImposeExtremes(r, c.Peaks, min, max, kNoLower, kNoUpper);
}

void TInstrumentAids::Reading(const LiveReading& reading)
{
    const double now = Clock();
    for (size_t i = 0; i < FChannels.size(); ++i) {
        TChannel& c = FChannels[i];
        const double lambda = reading.Lambda[i];
        c.Last = lambda;
        // The wall clock is read only for a new extreme.
        const auto& min = c.Peaks.Min();
        if (!min || lambda < min->Value || lambda > c.Peaks.Max()->Value)
            c.Peaks.Add(lambda, Now());
        AlarmChanged(i, c.Alarm.Reading(lambda, now));
        if (FSettings.PeakHold)
            ShowPeaks(i);
    }
}

void TInstrumentAids::NoReadings()
{
    for (size_t i = 0; i < FChannels.size(); ++i) {
        FChannels[i].Last.reset();
        AlarmChanged(i, FChannels[i].Alarm.NoReadings());
    }
}

void TInstrumentAids::AlarmChanged(size_t channel, TChannelAlarm::TChange change)
{
    if (change == TChannelAlarm::TChange::None)
        return;
    ShowAlarm(channel);
    if (change == TChannelAlarm::TChange::Started && FSettings.Sound) {
        Sound().Play();
        FToneOn = true;
    }
    UpdateTone();
}

void TInstrumentAids::Acknowledge(size_t channel)
{
    if (FChannels.at(channel).Alarm.Acknowledge())
        UpdateTone();
}

void TInstrumentAids::AcknowledgeAll()
{
    for (TChannel& c : FChannels)
        c.Alarm.Acknowledge();
    UpdateTone();
}

void TInstrumentAids::UpdateTone()
{
    const bool wanted =
        FSettings.Sound && std::any_of(FChannels.begin(), FChannels.end(), [](const TChannel& c) { return c.Alarm.Sounding(); });
    if (FToneOn && !wanted) {
        Sound().Stop();
        FToneOn = false;
    }
}

void TInstrumentAids::ResetPeaks(size_t channel)
{
    TChannel& c = FChannels.at(channel);
    c.Peaks.Restart(c.Last, Now());
    c.Meter->ResetMinMax();
    c.Readout->ResetMinMax();
    ShowPeaks(channel);
}

void TInstrumentAids::ResetAllPeaks()
{
    for (size_t i = 0; i < FChannels.size(); ++i)
        ResetPeaks(i);
}
