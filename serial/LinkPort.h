// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <string>

// What the instrument link needs of a serial port, and no more. The serial component
// implements it; its events reach the link through the owner's handlers of that component:
// bytes arrived (OnRxChar), opened (OnOpen) and closed (OnClose). A failure is raised as an
// EVaCommError, EVaCommDeviceGone when the device has vanished.
//
// Every call is made on the user-interface thread.
class ILinkPort {
public:
    virtual ~ILinkPort() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
    // The device the port opens, as a message names it.
    virtual std::string DevicePath() const = 0;
    // The frame leaves whole, in order, with nothing in between.
    virtual void WriteFrame(std::span<const std::uint8_t> frame) = 0;
    // Reads what waits, at most buffer's size; the count read.
    virtual std::int32_t ReadWaiting(std::span<std::uint8_t> buffer) = 0;
    // How many received bytes wait; asking changes nothing.
    virtual std::int32_t Waiting() = 0;
    // Drops what was received and not read yet.
    virtual void DiscardWaiting() = 0;
};
