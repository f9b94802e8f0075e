// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

#include "history/ValueUnit.h"

class TAb270Meter;
class TAbValueInd;

// The main window's meters and readouts dressed for what they show: lambda or AFR, as
// received or averaged. Lambda as received is the window's design.

// A meter's scale: From to To in Steps labelled steps of a round size.
struct TMeterScale {
    float From = 0;
    float To = 0;
    int Steps = 0;
    std::string Format;  // of the labels
    bool operator==(const TMeterScale&) const = default;
};

// Lambda: the design's 0.65 to 1.35 in 14 steps. AFR: the same stretch of lambda in round
// AFR, the smallest round step (1, 2 or 5 times a power of ten, or 2.5 of it) with at most
// 14 steps between the nearest multiples: 10 to 20 in steps of 1 for gasoline's 14.7.
TMeterScale MeterScale(const TValueUnit& Unit);

// "LAMBDA CH1" or "AFR CH1", and " avg 0.3 s" with smoothing; Channel counts from 0.
std::string MeterCaption(size_t Channel, const TValueUnit& Unit, double Smoothing);
// "CH1 LAMBDA" or "CH1 AFR", and " avg 0.3 s" with smoothing.
std::string ReadoutCaption(size_t Channel, const TValueUnit& Unit, double Smoothing);

// Scale, captions, pattern and limits of a meter or readout for the unit and smoothing. The
// value shown is the caller's to set anew.
void DressMeter(TAb270Meter& Meter, size_t Channel, const TValueUnit& Unit, double Smoothing);
// A readout keeps its size: AFR has two decimals in a pattern as wide as lambda's three,
// and an averaged caption is set smaller so that it fits the width of the digits.
void DressReadout(TAbValueInd& Readout, size_t Channel, const TValueUnit& Unit, double Smoothing);
