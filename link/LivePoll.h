// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

#include "link/LinkView.h"
#include "link/ReadingOutlets.h"
#include "link/ReceiveBuffers.h"

class ILinkPort;

// The acquisition cycle: the received-characters handler that fills the receive buffers
// and the 100 ms live tick that requests a reading, decodes what came since the previous
// tick and hands a valid reading to its outlets.
//
// Threads: both handlers run on the user-interface thread (the tick from a timer, the
// handler from the serial component's delivery), one after the other.
class TLivePoll {
public:
    TLivePoll(ILinkPort& port, TReceiveBuffers& buffers, ILinkView& view, const TReadingOutlets& outlets);

    // Bytes arrived: every waiting byte is read, at most kMaxChunk of them kept.
    void VaComm1RxChar();
    // The 100 ms live tick.
    void Timer2Timer();

    // Bytes that have arrived but whose delivery has not run yet (a busy moment of this
    // thread) are taken in now, into the buffer they were meant for, so that the caller can
    // point the receive path elsewhere without them landing there later.
    void TakeInWaiting();
    // Live polling starts again (the port was opened, configuration mode ended): nothing
    // received before counts. Bytes arriving before the next tick are dropped, and that tick
    // shows nothing, so no old reply is ever shown or logged under a new time.
    void StartOver();

    // At most this many bytes of one delivery are kept.
    static constexpr int kMaxChunk = 100;
    // Ticks without bytes after which the online lamp goes dark.
    static constexpr int kNoDataTicks = 10;

private:
    ILinkPort& FPort;
    TReceiveBuffers& FBuffers;
    ILinkView& FView;
    const TReadingOutlets& FOutlets;
};
