// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/InstrumentLabels.h"

#include <cmath>

#include "app/DesignSettings.h"
#include "platform/framework/FormatFloat.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

namespace {

constexpr float kLambdaFrom = 0.65f;
constexpr float kLambdaTo = 1.35f;
constexpr int kMaxSteps = 14;
// The meters' alarm limits of the design, in lambda.
constexpr double kLimitLower = 0.5;
constexpr double kLimitUpper = 2.0;
// Caption heights of a readout: the design's, and one that holds an averaged caption.
constexpr int kReadoutCaptionHeight = 20;
constexpr int kAveragedCaptionHeight = 13;

std::string Averaged(double Smoothing)
{
    return Smoothing > 0 ? " avg " + FormatFloat("0.#", Smoothing) + " s" : std::string();
}

std::string UnitName(const TValueUnit& Unit)
{
    return Unit.IsAfr() ? "AFR" : "LAMBDA";
}

// Sets both ends, in the order that never writes one end onto the other (a writer that
// gets the other end's value ignores it).
void SetRange(TSignalSettings& S, float From, float To)
{
    if (From >= S.ValueTo()) {
        S.SetValueTo(To);
        S.SetValueFrom(From);
    } else {
        S.SetValueFrom(From);
        S.SetValueTo(To);
    }
}

}  // namespace

TMeterScale MeterScale(const TValueUnit& Unit)
{
    if (!Unit.IsAfr())
        return {kLambdaFrom, kLambdaTo, kMaxSteps, "#0.00"};
    const double low = Unit.FromLambda(kLambdaFrom);
    const double high = Unit.FromLambda(kLambdaTo);
    for (int decade = -2;; ++decade) {
        const double power = std::pow(10.0, decade);
        for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            const double step = mantissa * power;
            const double first = std::round(low / step);
            const double last = std::round(high / step);
            if (last - first > kMaxSteps)
                continue;
            // Decimals of the step: 0.25 has two, 0.5 one, 5 none.
            const int decimals = std::max(0, -decade + (mantissa == 2.5 ? 1 : 0));
            const std::string format = decimals == 0 ? "#0" : "#0." + std::string(static_cast<size_t>(decimals), '0');
            return {static_cast<float>(first * step), static_cast<float>(last * step),
                    static_cast<int>(last - first), format};
        }
    }
}

std::string MeterCaption(size_t Channel, const TValueUnit& Unit, double Smoothing)
{
    return UnitName(Unit) + " CH" + std::to_string(Channel + 1) + Averaged(Smoothing);
}

std::string ReadoutCaption(size_t Channel, const TValueUnit& Unit, double Smoothing)
{
    return "CH" + std::to_string(Channel + 1) + " " + UnitName(Unit) + Averaged(Smoothing);
}

void DressMeter(TAb270Meter& Meter, size_t Channel, const TValueUnit& Unit, double Smoothing)
{
    const TMeterScale scale = MeterScale(Unit);
    Meter.BeginUpdate();
    TSignalSettings& s = Meter.SignalSettings();
    s.SetName1(MeterCaption(Channel, Unit, Smoothing));
    // The pattern of the hint: channel 1 with three decimals of lambda or two of AFR.
    s.SetValueFormat(Channel != 0 ? "#0.0" : Unit.IsAfr() ? "#0.00" : "#0.000");
    SetRange(s, scale.From, scale.To);
    Meter.ScaleSettings().SetSteps(scale.Steps);
    Meter.ScaleSettings().SetValueFormat(scale.Format);
    Meter.SetLimitLower(static_cast<float>(Unit.FromLambda(kLimitLower)));
    Meter.SetLimitUpper(static_cast<float>(Unit.FromLambda(kLimitUpper)));
    Meter.EndUpdate();
}

void DressReadout(TAbValueInd& Readout, size_t Channel, const TValueUnit& Unit, double Smoothing)
{
    Readout.BeginUpdate();
    Readout.SignalSettings().SetName1(ReadoutCaption(Channel, Unit, Smoothing));
    // '#' is as wide as a digit: "#0.00" makes the box of "0.000".
    Readout.SignalSettings().SetValueFormat(Unit.IsAfr() ? "#0.00" : "0.000");
    SetFont(Readout.Font(), "Arial", Smoothing > 0 ? kAveragedCaptionHeight : kReadoutCaptionHeight, false);
    Readout.EndUpdate();
}
