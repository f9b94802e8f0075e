// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/ControllerLink.h"

#include "serial/LinkPort.h"

TControllerLink::TControllerLink(ILinkPort& port, ILinkView& view)
    : FPort(port), FView(view), FPoll(port, FBuffers, view, FOutlets), FConfig(port, FBuffers, *this)
{
}

TControllerLink::~TControllerLink() = default;

void TControllerLink::SetLive(bool live)
{
    if (live && !FBuffers.Live)
        FPoll.StartOver();
    FBuffers.Live = live;
}

void TControllerLink::PortClosed()
{
    if (!FPort.Active())
        FView.SetOnlineLed(false);
}
