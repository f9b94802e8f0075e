// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/ControllerLink.h"

#include "serial/LinkPort.h"

// FBuffers and FOutlets are declared before FPoll, FConfig and FReadBack, so the references those
// members take point at objects already built; FConfig gets this object as its IConfigHost.
TControllerLink::TControllerLink(ILinkPort& port, ILinkView& view)
    : FPort(port), FView(view), FPoll(port, FBuffers, view, FOutlets), FConfig(port, FBuffers, *this),
      FReadBack(port, FBuffers)
{
}

TControllerLink::~TControllerLink() = default;

void TControllerLink::SetConfigFields(IConfigFields* fields)
{
    FConfig.SetFields(fields);
    FReadBack.SetFields(fields);
}

void TControllerLink::SetLive(bool live)
{
    // While read-backs run, the switch is only remembered; it is applied once the last read-back
    // ends.
    if (FReadBack.Busy()) {
        FLiveAfterReadBack = live;
        return;
    }
    // Only a change from paused to live starts over, so a repeated SetLive(true) keeps a reply
    // already half received.
    if (live && !FBuffers.Live)
        FPoll.StartOver();
    FBuffers.Live = live;
}

void TControllerLink::PortClosed()
{
    if (FPort.Active())
        return;
    FView.SetOnlineLed(false);
    EndReadBacks(TWriteCheck::wcNoAnswer);
}

void TControllerLink::ReadBack(std::uint8_t address, std::span<const std::uint8_t> data, int settleTicks)
{
    // Only the first of overlapping read-backs saves the switch, so a later one does not save the
    // paused state the first one set.
    if (!FReadBack.Busy()) {
        // The live poll pauses: what comes now answers the write or the read-back.
        FLiveAfterReadBack = FBuffers.Live;
        FBuffers.Live = false;
    }
    FReadBack.Written(address, data, settleTicks);
}

void TControllerLink::LiveTick()
{
    if (!FReadBack.Busy()) {
        FPoll.Timer2Timer();
        return;
    }
    if (!FPort.Active()) {
        EndReadBacks(TWriteCheck::wcNoAnswer);
        return;
    }
    FPoll.TakeInWaiting();
    FReadBack.Tick();
    // Busy() is now false, so SetLive applies the remembered switch at once instead of storing it
    // again.
    if (!FReadBack.Busy())
        SetLive(FLiveAfterReadBack);
}

void TControllerLink::EndReadBacks(TWriteCheck::TOutcome outcome)
{
    if (!FReadBack.Busy())
        return;
    // Cancel must come first: while a read-back is busy, SetLive would only store the value.
    FReadBack.Cancel(outcome);
    SetLive(FLiveAfterReadBack);
}
