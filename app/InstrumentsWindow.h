// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "app/InstrumentSettings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class TUnitChooser;

// "Instruments": the tuner's aids on the main window's meters and readouts. Every change
// the user makes applies at once through OnChange; a value that cannot be used (a rich
// limit not below the lean one, text that is no lambda) is named in the window, without a
// box, and the channel keeps its limits. The window is made once and hidden, not
// destroyed, when closed.
//
// Everything runs on the user-interface thread.
class TInstrumentsWindow : public QWidget {
public:
    explicit TInstrumentsWindow(QWidget* parent);

    TUnitChooser* Units = nullptr;           // "Lambda", "AFR gasoline 14.7", ..., "AFR custom"
    QComboBox* SmoothingBox = nullptr;       // "none", "0.3 s", "1 s"
    QCheckBox* PeakHoldBox = nullptr;        // "Peak hold: minimum and maximum on the meters"
    QDoubleSpinBox* DelayBox = nullptr;      // alarm delay, seconds
    QCheckBox* SoundBox = nullptr;           // "Alarm tone"
    QLabel* NoSoundText = nullptr;           // shown where the desktop has no sound output
    std::array<QLineEdit*, 4> RichBoxes{};   // rich limit of each channel, lambda; empty: none
    std::array<QLineEdit*, 4> LeanBoxes{};
    QLabel* Problem = nullptr;               // why the last entry was not taken

    // Called with the settings after each change the user makes.
    std::function<void(const TInstrumentSettings&)> OnChange;

    const TInstrumentSettings& Settings() const { return FSettings; }
    // Shows settings (read at start-up) without calling OnChange.
    void ShowSettings(const TInstrumentSettings& Settings);
    // Shows the window (or brings it forward).
    void ShowWindow();

private:
    void Apply(const TInstrumentSettings& Settings);
    // One setting changed by its control, applied unless the controls are being shown.
    void Change(const std::function<void(TInstrumentSettings&)>& Edit);
    void LimitsChanged(size_t Channel);
    void ShowLimits(size_t Channel);

    TInstrumentSettings FSettings;
    bool FShowing = false;  // controls set from settings, not by the user
};
