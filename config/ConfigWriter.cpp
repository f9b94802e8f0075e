// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "config/ConfigWriter.h"

#include "link/ConfigSequence.h"
#include "link/Protocol.h"
#include "serial/LinkPort.h"

TConfigWriter::TConfigWriter(ILinkPort& port, TReceiveBuffers& buffers, const TConfigSequence& sequence)
    : FPort(port), FBuffers(buffers), FSequence(sequence)
{
}

void TConfigWriter::WriteValue(std::uint8_t address, std::int32_t valueAsInt)
{
    if (FSequence.LoadingConfig())
        return;
    FPort.WriteFrame(protocol::Write16Frame(address, static_cast<std::uint16_t>(valueAsInt & 0xFFFF)));
    FBuffers.ClearArray();
    FBuffers.RxTarget = TReceiveBuffers::rtNone;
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
    if (FSequence.LoadingConfig())
        return;
    FPort.WriteFrame(protocol::SerialNumberFrame(channel, text));
}
