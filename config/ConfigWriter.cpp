// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "config/ConfigWriter.h"

#include <array>

#include "link/ControllerLink.h"
#include "link/Protocol.h"
#include "serial/LinkPort.h"

TConfigWriter::TConfigWriter(TControllerLink& link) : FLink(link)
{
}

// LoadingConfig is true while the read sequence fills the fields; writing then would send the
// controller back its own values.
bool TConfigWriter::MayWrite() const
{
    // A closed port would drop the frame without a word.
    return !FLink.ConfigRead().LoadingConfig() && FLink.Port().Active();
}

void TConfigWriter::WriteValue(std::uint8_t address, std::int32_t valueAsInt)
{
    if (!MayWrite())
        return;
    // Only the low 16 bits are sent: 70000 (0x11170) goes out as 0x1170, i.e. 4464, and -1 as
    // 0xFFFF.
    const auto value = static_cast<std::uint16_t>(valueAsInt & 0xFFFF);
    FLink.Port().WriteFrame(protocol::Write16Frame(address, value));
    // The receive array is cleared and given no target so that the controller's answer to this
    // frame is dropped, not parsed as a reply.
    FLink.Buffers().ClearArray();
    FLink.Buffers().RxTarget = TReceiveBuffers::rtNone;
    // The expected read-back bytes are high byte first, as in the frame: 0x1170 becomes {0x11,
    // 0x70}.
    const std::array<std::uint8_t, 2> data{static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
    FLink.ReadBack(address, data, kValueSettleTicks);
}

void TConfigWriter::CalibrationChanged(int channel, std::int32_t valueAsInt)
{
    WriteValue(protocol::CalibrationAddress(channel), valueAsInt);
}

void TConfigWriter::CanAddressChanged(std::int32_t valueAsInt)
{
    WriteValue(protocol::kCanAddress, valueAsInt);
}

void TConfigWriter::SlaveCanAddressChanged(std::int32_t valueAsInt)
{
    WriteValue(protocol::kSlaveCanAddress, valueAsInt);
}

void TConfigWriter::SerialNumberChanged(int channel, const QString& text)
{
    if (!MayWrite())
        return;
    FLink.Port().WriteFrame(protocol::SerialNumberFrame(channel, text));
    // The read-back waits the longer kSerialSettleTicks, since each typed character sends its own
    // frame.
    FLink.ReadBack(protocol::SerialNumberAddress(channel), protocol::SerialNumberBytes(text), kSerialSettleTicks);
}
