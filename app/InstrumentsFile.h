// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

#include "app/InstrumentSettings.h"

// The instruments' settings in the program's settings file, the groups [display], [alarm]
// and [channel1] to [channel4]; the file's other groups belong to other windows.

// What the Instruments window offers and the file accepts.
inline constexpr std::array<double, 3> kSmoothingChoices{0, 0.3, 1};
inline constexpr double kMinStoich = 1;
inline constexpr double kMaxStoich = 30;
inline constexpr double kDefaultStoich = 14.7;
inline constexpr double kMaxAlarmDelay = 10;
inline constexpr double kMinLimit = 0.1;  // lambda
inline constexpr double kMaxLimit = 10;

// What a file gave: the settings, each key that is missing or cannot be used at its
// default, and one line for each value that cannot be used, naming its key.
struct TInstrumentsRead {
    TInstrumentSettings Settings;
    std::vector<std::string> Problems;
};

// Reads without ever writing the file. A missing file gives the defaults and no problems.
TInstrumentsRead ReadInstruments(const QString& Path);

// Writes every key of the settings (a limit that is not set as an empty value), keeping the
// file's other groups and keys. A stoich is written only with the AFR unit, so a file shared
// with AFR users keeps its fuel for them. Throws EInOutError naming the file.
void WriteInstruments(const TInstrumentSettings& Settings, const QString& Path);

// The problems of a read as one message, for one box.
std::string InstrumentProblemsMessage(const QString& Path, const std::vector<std::string>& Problems);
