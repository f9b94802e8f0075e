// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ChannelAlarm.h"

void TChannelAlarm::SetLimits(std::optional<double> rich, std::optional<double> lean, double delay)
{
    FRich = rich;
    FLean = lean;
    FDelay = delay;
    FBeyondSince.reset();
    FActive = false;
    FAcknowledged = false;
}

bool TChannelAlarm::Beyond(double lambda) const
{
    return (FRich && lambda < *FRich) || (FLean && lambda > *FLean);
}

TChannelAlarm::TChange TChannelAlarm::Reading(double lambda, double now)
{
    if (!Beyond(lambda))
        return End();
    // Only the first reading beyond the limits sets the start; later ones keep it. With a delay of
    // 2, readings beyond at 10 and 11.5 return None, and one at 12 returns Started.
    if (!FBeyondSince)
        FBeyondSince = now;
    // An active alarm reports Started only once, until End clears it.
    if (FActive || now - *FBeyondSince < FDelay)
        return TChange::None;
    FActive = true;
    FAcknowledged = false;
    return TChange::Started;
}

TChannelAlarm::TChange TChannelAlarm::NoReadings()
{
    return End();
}

TChannelAlarm::TChange TChannelAlarm::End()
{
    FBeyondSince.reset();
    // The start time is cleared even when no alarm was active, so a later crossing waits the full
    // delay again.
    if (!FActive)
        return TChange::None;
    FActive = false;
    FAcknowledged = false;
    return TChange::Ended;
}

bool TChannelAlarm::Acknowledge()
{
    if (!Sounding())
        return false;
    FAcknowledged = true;
    return true;
}
