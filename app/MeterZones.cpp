// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MeterZones.h"

#include <algorithm>

#include "widgets/_GClassAnalog.h"

// Limits are given in parts per thousand of the scale and clamped to 0..1000, with lean never
// below rich. Rich 250 and lean 700 give sectors 0–250, 250–700 and 700–1000. Lean 200 with rich
// 300 becomes 300, leaving the good sector empty. With no rich limit, the rich sector runs from 0
// to 0.
TSectorPlan ZoneSectors(std::optional<int> richPPT, std::optional<int> leanPPT)
{
    const int rich = richPPT ? std::clamp(*richPPT, 0, 1000) : 0;
    const int lean = leanPPT ? std::clamp(*leanPPT, rich, 1000) : 1000;
    return {.Colors = {kRichZoneColor, kGoodZoneColor, kLeanZoneColor},
            .From = {0, rich, lean},
            .To = {rich, lean, 1000}};
}

TSectorPlan SectorsOf(const TSectorSettings& Sectors)
{
    TSectorPlan plan;
    // The sectors are numbered 1 to 3 here and stored at indexes 0 to 2.
    for (int k = 1; k <= 3; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        plan.Colors[i] = Sectors.SectorColor(k);
        plan.From[i] = Sectors.SectorFrom(k);
        plan.To[i] = Sectors.SectorTo(k);
    }
    return plan;
}

void SetSectors(TSectorSettings& Sectors, const TSectorPlan& Plan)
{
    // Writes colour, start and end for each sector in turn, in the same order SectorsOf reads
    // them, so the two functions round-trip a plan.
    Sectors.SetSector1Color(Plan.Colors[0]);
    Sectors.SetSector1From(Plan.From[0]);
    Sectors.SetSector1To(Plan.To[0]);
    Sectors.SetSector2Color(Plan.Colors[1]);
    Sectors.SetSector2From(Plan.From[1]);
    Sectors.SetSector2To(Plan.To[1]);
    Sectors.SetSector3Color(Plan.Colors[2]);
    Sectors.SetSector3From(Plan.From[2]);
    Sectors.SetSector3To(Plan.To[2]);
}
