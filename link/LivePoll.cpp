// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/LivePoll.h"

#include <algorithm>
#include <array>
#include <span>

#include "link/Protocol.h"
#include "serial/LinkPort.h"

namespace {

// More than a terminal driver holds at once: one read takes all that waits.
constexpr size_t kReadSize = 4096;

}  // namespace

TLivePoll::TLivePoll(ILinkPort& port, TReceiveBuffers& buffers, ILinkView& view, const TReadingOutlets& outlets)
    : FPort(port), FBuffers(buffers), FView(view), FOutlets(outlets)
{
}

void TLivePoll::VaComm1RxChar()
{
    std::array<std::uint8_t, kReadSize> bytes;
    const std::int32_t got = FPort.ReadWaiting(bytes);
    // Whatever a full read left behind belongs to this delivery too, and is dropped with the
    // rest beyond kMaxChunk.
    for (std::int32_t more = got; more == static_cast<std::int32_t>(kReadSize);) {
        std::array<std::uint8_t, kReadSize> rest;
        more = FPort.ReadWaiting(rest);
    }
    FBuffers.Store(std::span(bytes).first(static_cast<size_t>(std::clamp(got, 0, kMaxChunk))), FBuffers.Live);
    FView.SetOnlineLed(true);
    FBuffers.NoDataCount = 1;
}

void TLivePoll::Timer2Timer()
{
    if (!FBuffers.Live) {
        FView.SetOnlineLed(false);
        return;
    }
    if (!FPort.Active())
        return;

    // An answer still waiting for its delivery belongs to the previous request: take it in
    // before the index starts over, or it and the next answer would both be lost.
    TakeInWaiting();

    FBuffers.RxIndex = 1;
    if (++FBuffers.NoDataCount > kNoDataTicks) {
        FBuffers.NoDataCount = 2;
        FView.SetOnlineLed(false);
    }
    FPort.WriteFrame(protocol::LiveRequest);

    // LiveArray holds what came since the previous tick: the answer to its request. Only a
    // whole new reply counts; an old one is never shown (or logged) again.
    const auto received = std::span(FBuffers.LiveArray)
                              .first(static_cast<size_t>(std::clamp(FBuffers.LiveReceived, 0, TReceiveBuffers::kLiveSize)));
    FBuffers.LiveReceived = 0;
    const auto decoded = DecodeLiveReply(received);
    const LiveReading* reading = std::get_if<LiveReading>(&decoded);
    if (!reading)
        return;
    if (reading->Warmup)
        FView.ShowWarmup(reading->Volts);
    else
        FOutlets.Hand(*reading);
}

void TLivePoll::TakeInWaiting()
{
    // The delivery of these bytes then finds nothing left.
    if (FPort.Waiting() > 0)
        VaComm1RxChar();
}

void TLivePoll::StartOver()
{
    FBuffers.RxIndex = 0;
    FBuffers.LiveReceived = 0;
}
