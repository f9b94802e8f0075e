// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

#include <QString>

class TControllerLink;

// Writes one changed setting to the controller at once, as one write-memory frame, and has
// the link read it back; silent while the read sequence fills the fields, and while the
// port is closed. Channels count from 1.
class TConfigWriter {
public:
    explicit TConfigWriter(TControllerLink& link);

    // A numeric field: its whole value, high byte first. The controller's answer is read
    // and dropped; the value is read back on the next tick but one.
    void WriteValue(std::uint8_t address, std::int32_t valueAsInt);
    void CalibrationChanged(int channel, std::int32_t valueAsInt);
    void CanAddressChanged(std::int32_t valueAsInt);
    void SlaveCanAddressChanged(std::int32_t valueAsInt);
    // A serial-number field: its text as five bytes, one frame per change; read back once
    // the typing has paused for kSerialSettleTicks.
    void SerialNumberChanged(int channel, const QString& text);

    static constexpr int kValueSettleTicks = 2;
    static constexpr int kSerialSettleTicks = 5;

private:
    bool MayWrite() const;

    TControllerLink& FLink;
};
