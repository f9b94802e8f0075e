// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <variant>

// One reading of the controller, as a value: what its live reply says.
struct LiveReading {
    std::array<float, 4> Lambda{};  // channels 1 to 4, as stored in single precision
    float Volts = 0;                // the supply voltage
    bool Warmup = false;            // the sensors are still warming up
    bool operator==(const LiveReading&) const = default;
};

// Why the bytes of a tick are no reading.
enum class LiveReplyFault {
    Short,     // fewer bytes than a whole reply
    NotLive,   // they do not begin with a live reply's start byte, length and command
    Checksum,  // the checksum does not match
};

// The live reply's size in bytes.
inline constexpr int kLiveReplySize = 17;

// Decodes the bytes received since the previous request: a whole live reply at their start
// (bytes past it are ignored), or why not. Warm-up is the warm-up byte at 1 exactly; the
// lambdas are then as sent, and whoever shows them decides what a warming sensor shows.
std::variant<LiveReading, LiveReplyFault> DecodeLiveReply(std::span<const std::uint8_t> received);
