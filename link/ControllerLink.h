// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

#include "link/ConfigFields.h"
#include "link/ConfigSequence.h"
#include "link/LinkView.h"
#include "link/LivePoll.h"
#include "link/ReadBack.h"
#include "link/ReadingOutlets.h"
#include "link/ReceiveBuffers.h"

class ILinkPort;

// The link to the controller: it owns the receive buffers, the mode switch (live polling or
// configuration mode), the live poll, the configuration read and the read-backs of written
// settings (which pause the live poll while they run), and talks to the serial
// port through ILinkPort. Whoever owns it (the main window, the headless logger) feeds it
// the port's events and its timers' ticks, shows what it reports through ILinkView, and
// takes its valid readings through Outlets().
//
// Everything runs on the user-interface thread.
class TControllerLink : private IConfigHost {
public:
    TControllerLink(ILinkPort& port, ILinkView& view);
    ~TControllerLink() override;
    TControllerLink(const TControllerLink&) = delete;
    TControllerLink& operator=(const TControllerLink&) = delete;

    ILinkPort& Port() { return FPort; }
    TReceiveBuffers& Buffers() { return FBuffers; }
    // Where each valid reading goes; set them before the first tick.
    TReadingOutlets& Outlets() { return FOutlets; }
    TConfigSequence& ConfigRead() { return FConfig; }
    const TConfigSequence& ConfigRead() const { return FConfig; }
    // The configuration window's fields, which the configuration read fills and where the
    // read-backs of written settings show; null for none. Not owned.
    void SetConfigFields(IConfigFields* fields);

    // The mode switch: true means live polling. Live polling that resumes starts with nothing
    // received. While written settings are read back, the live poll pauses; the switch then
    // says what follows once they are done.
    bool Live() const { return FReadBack.Busy() ? FLiveAfterReadBack : FBuffers.Live; }
    void SetLive(bool live);

    // A setting was written: it is read back once `settleTicks` ticks have passed (see
    // TReadBack). Live polling pauses until every read-back is done.
    void ReadBack(std::uint8_t address, std::span<const std::uint8_t> data, int settleTicks);
    bool ReadingBack() const { return FReadBack.Busy(); }

    // The port's events.
    void BytesArrived() { FPoll.VaComm1RxChar(); }
    // A port opened again knows nothing of what came before it closed.
    void PortOpened() { FPoll.StartOver(); }
    // The online lamp goes dark with the port; read-backs still to come end unanswered.
    void PortClosed();

    // The 100 ms live tick, which also steps the read-backs; and the configuration read's tick.
    void LiveTick();
    void ConfigTick() { FConfig.Timer1Timer(); }

private:
    // IConfigHost: the configuration read switches the link's own parts.
    void SetOnlineButtonChecked(bool checked) override { SetLive(checked); }
    void SetOnlineLed(bool checked) override { FView.SetOnlineLed(checked); }
    void SetTimer1Enabled(bool enabled) override { FView.SetTimer1Enabled(enabled); }
    void TakeInWaiting() override { FPoll.TakeInWaiting(); }
    void ConfigReadStarts() override { EndReadBacks(TWriteCheck::wcDropped); }

    // Ends the read-backs still to come with this outcome; the mode switch takes the state
    // it was meant to have.
    void EndReadBacks(TWriteCheck::TOutcome outcome);

    ILinkPort& FPort;
    ILinkView& FView;
    TReceiveBuffers FBuffers;
    TReadingOutlets FOutlets;
    TLivePoll FPoll;
    TConfigSequence FConfig;
    TReadBack FReadBack;
    bool FLiveAfterReadBack = false;  // the mode switch once the read-backs are done
};
