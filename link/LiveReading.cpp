// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/LiveReading.h"

#include "link/Protocol.h"

namespace {

// Offsets in the reply.
constexpr size_t kLambdaOffset = 3;  // four big-endian words from here on
constexpr size_t kWarmupOffset = 12;
constexpr size_t kVoltsOffset = 15;

}  // namespace

std::variant<LiveReading, LiveReplyFault> DecodeLiveReply(std::span<const std::uint8_t> received)
{
    if (received.size() < kLiveReplySize)
        return LiveReplyFault::Short;
    const auto reply = received.first(kLiveReplySize);
    // A plain sum cannot tell a whole reply from the pieces of two replies that a tick fell
    // between (the end of one, then the start of the next, pass it together): the reply must
    // also begin the bytes.
    if (reply[0] != protocol::kStartByte || reply[1] != kLiveReplySize || reply[2] != protocol::kCmdLiveData)
        return LiveReplyFault::NotLive;
    if (protocol::Checksum(reply.first(kLiveReplySize - 1)) != reply.back())
        return LiveReplyFault::Checksum;
    LiveReading reading;
    for (size_t channel = 0; channel < reading.Lambda.size(); ++channel) {
        const size_t high = kLambdaOffset + 2 * channel;
        reading.Lambda[channel] = protocol::Lambda(protocol::BigEndian(reply[high], reply[high + 1]));
    }
    reading.Volts = protocol::SupplyVoltage(reply[kVoltsOffset]);
    reading.Warmup = reply[kWarmupOffset] == 1;
    return reading;
}
