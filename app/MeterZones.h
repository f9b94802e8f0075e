// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>

#include "platform/framework/Color.h"

class TSectorSettings;

// The three sectors of a meter's ring: colours and limits in thousandths of the scale.
struct TSectorPlan {
    std::array<TColor, 3> Colors{};
    std::array<int, 3> From{};
    std::array<int, 3> To{};
    bool operator==(const TSectorPlan&) const = default;
};

// The zones' colours: rich cool, good green, lean hot.
inline constexpr TColor kRichZoneColor = RGB(40, 110, 230);
inline constexpr TColor kGoodZoneColor = RGB(0, 170, 0);
inline constexpr TColor kLeanZoneColor = RGB(230, 30, 30);

// The rich, good and lean zones for limits at these scale positions (none where a limit is
// not set): rich from the scale's start to the rich limit, good between the limits, lean
// from the lean limit to the end. A zone without its limit is empty, so the ring leaves it
// out; positions off the scale are taken at its ends.
TSectorPlan ZoneSectors(std::optional<int> richPPT, std::optional<int> leanPPT);

TSectorPlan SectorsOf(const TSectorSettings& Sectors);
void SetSectors(TSectorSettings& Sectors, const TSectorPlan& Plan);
