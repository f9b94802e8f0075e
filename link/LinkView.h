// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the link reports beside its readings (those go to TReadingOutlets), as the main
// window or the headless logger shows it.
class ILinkView {
public:
    virtual ~ILinkView() = default;

    // "LAMBDA DATA ONLINE"
    virtual void SetOnlineLed(bool checked) = 0;
    // A reply says the sensors warm up: every lambda shows 1.0, the supply voltage as sent,
    // and the "SENSOR WARMUP" lamp lights. Nothing is kept or logged.
    virtual void ShowWarmup(float volts) = 0;
    // Timer1, the 100 ms timer of the configuration read.
    virtual void SetTimer1Enabled(bool enabled) = 0;
};
